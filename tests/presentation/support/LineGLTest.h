// The base of the display tests whose screens show the lower display line:
// the presentation's test window with a flavor that keeps the line on for
// the whole showing, without an ad crawl, and the line's statics released
// after each test so that the next test starts without them.
#pragma once

#include "presentation/Flavor.h"
#include "presentation/LDLSegment.h"
#include "presentation/LocaleClock.h"
#include "support/PresentationGLTest.h"

namespace PresentationTest
{

class LineGLTest : public PresentationGLTest
{
protected:
    void SetUp() override
    {
        PresentationGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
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
        constexpr double tick = 1.0 / 32.0;
        for (double t = 0.0; t < seconds; t += tick)
        {
            segment.Update(tick);
            segment.UpdateShared(tick);
        }
    }

    Flavor m_flavor{"Test flavor"};
};

} // namespace PresentationTest
