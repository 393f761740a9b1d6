// The display tests' fixture of the text screens: the presentation's test
// window, archive, locale and profile (PresentationGLTest), with the
// archive's time-zone rules, a locale in Chicago time on a fixed wall clock
// of its own choosing, the lower display line released after each test,
// and frames written as segments_<name>.png into the test's working
// directory to be looked at.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <lodepng.h>

#include "foundation/DataManager.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "presentation/LDLSegment.h"
#include "presentation/LocaleClock.h"
#include "support/PresentationGLTest.h"
#include "support/Shot.h"

namespace TextScreenTest
{

using EngineTest::Shot;

class TextScreenGLTest : public PresentationTest::PresentationGLTest
{
protected:
    void SetUp() override
    {
        PresentationGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetTZDBStreamProvider(&DataManager::GetDBStream);
        SetLocalZoneNameForTesting("America/Chicago");
        m_config.m_timeZone = "Chicago";
        m_profile.m_crawlSchedule.fill(-1);
        LogToMemory() = true;
        LogClearMemory();
    }

    void ReleaseStatics() override
    {
        PresentationGLTest::ReleaseStatics();
        LDLSegment::ReleaseStatics();
        LDLSegment::LDL.m_currentSegment = nullptr;
        LDLSegment::LDL.m_city = nullptr;
        SetLocaleNowSource(nullptr);
        SetLocalZoneNameForTesting("");
        LogToMemory() = false;
    }

    // The locale's wall clock stands at this time.
    static void FixWallClock(const DateTime& wallClock)
    {
        SetLocaleNowSource([wallClock] { return wallClock; });
    }

    // Ticks of 1/32 s as the main loop runs a segment.
    static void Play(Segment& segment, double seconds)
    {
        constexpr double tick = 1.0 / 32.0;
        for (double t = 0.0; t < seconds; t += tick)
        {
            segment.Update(tick);
            segment.UpdateShared(tick);
        }
    }

    // One frame as the main loop draws it, written to segments_<name>.png.
    Shot Render(Segment& segment, const std::string& name)
    {
        Shot shot = RenderFrame(segment, 0.0);
        const std::string file = "segments_" + name + ".png";
        EXPECT_EQ(lodepng::encode(file, shot.pixels, static_cast<unsigned>(shot.width),
                                  static_cast<unsigned>(shot.height)),
                  0u)
            << file;
        std::printf("wrote %s\n", file.c_str());
        return shot;
    }

    // A picture of the archive, decoded, top row first.
    static Shot ArchivePicture(const std::string& name)
    {
        const SharedBytes bytes = DataManager::GetData(name);
        Shot picture;
        unsigned width = 0;
        unsigned height = 0;
        EXPECT_EQ(lodepng::decode(picture.pixels, width, height, *bytes), 0u) << name;
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        return picture;
    }

    // The share of the picture's opaque pixels that the frame shows
    // unchanged with the picture's top left at (x, y): 1 where it lies
    // uncovered, whatever shows through its translucent pixels. Only the
    // picture's columns [column0, column1) count (all when column1 is 0).
    static double PictureShown(const Shot& frame, const std::string& name, int x, int y, int column0 = 0,
                               int column1 = 0)
    {
        const Shot picture = ArchivePicture(name);
        if (column1 == 0)
            column1 = picture.width;
        int opaque = 0;
        int shown = 0;
        for (int py = 0; py < picture.height; ++py)
            for (int px = column0; px < column1; ++px)
            {
                const RGBAColor c = picture.At(px, py);
                if (c.a != 255)
                    continue;
                ++opaque;
                shown += frame.At(x + px, y + py) == c;
            }
        return opaque > 0 ? static_cast<double>(shown) / opaque : 0.0;
    }

    // True when a log line written since SetUp holds the text.
    static bool Logged(const std::string& text)
    {
        for (const std::string& line : LogMemoryLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The columns [x0, x1) in rows [y0, y1) that hold a pixel of the colour:
    // the leftmost and the rightmost, or (-1, -1) when there is none.
    static std::pair<int, int> Extent(const Shot& shot, const RGBAColor& color, int x0, int y0, int x1, int y1)
    {
        int left = -1;
        int right = -1;
        for (int x = x0; x < x1; ++x)
        {
            if (shot.Count(color, x, y0, x + 1, y1) == 0)
                continue;
            if (left < 0)
                left = x;
            right = x;
        }
        return {left, right};
    }
};

} // namespace TextScreenTest
