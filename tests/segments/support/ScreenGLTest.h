// The base of the screens' display tests: the presentation's test window
// with the packed Data.000 and a locale and profile behind Segment's
// pointers, the lower display line's statics released after each test, and
// frames written as segments_<name>.png into the test's working directory
// (the build tree) to be looked at.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <lodepng.h>

#include "presentation/Flavor.h"
#include "presentation/LDLSegment.h"
#include "presentation/LocaleClock.h"
#include "support/PresentationGLTest.h"

namespace ScreenTest
{

using EngineTest::Shot;
using PresentationTest::FrameClear;

constexpr double Tick = 1.0 / 32.0;

class ScreenGLTest : public PresentationTest::PresentationGLTest
{
protected:
    void SetUp() override
    {
        PresentationGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The line stays on for the whole showing, without a crawl.
        m_flavor.m_ldlTimesNoCrawl[0] = {0.0, 1000.0};
        m_flavor.m_ldlTimes[0] = {0.0, 1000.0};
        LDLSegment::SetFlavor(0, &m_flavor);
        m_profile.m_crawlSchedule.fill(-1);
    }

    void ReleaseStatics() override
    {
        PresentationGLTest::ReleaseStatics();
        LDLSegment::ReleaseStatics();
        LDLSegment::SetFlavor(0, nullptr);
        LDLSegment::LDL.m_currentSegment = nullptr;
        LDLSegment::LDL.m_city = nullptr;
        SetLocaleNowSource(nullptr);
    }

    // Ticks as the main loop runs a segment.
    static void Play(Segment& segment, double seconds)
    {
        for (double t = 0.0; t < seconds; t += Tick)
        {
            segment.Update(Tick);
            segment.UpdateShared(Tick);
        }
    }

    // One frame as the main loop draws it; with a name also written to
    // segments_<name>.png.
    Shot Frame(Segment& segment, const std::string& name = std::string(), double t = 0.0)
    {
        const Shot shot = RenderFrame(segment, t);
        if (!name.empty())
            Write(shot, name);
        return shot;
    }

    static void Write(const Shot& shot, const std::string& name)
    {
        const std::string file = "segments_" + name + ".png";
        EXPECT_EQ(lodepng::encode(file, shot.pixels, static_cast<unsigned>(shot.width),
                                  static_cast<unsigned>(shot.height)),
                  0u)
            << file;
        std::printf("wrote %s\n", file.c_str());
    }

    Flavor m_flavor{"Test flavor"};
};

} // namespace ScreenTest
