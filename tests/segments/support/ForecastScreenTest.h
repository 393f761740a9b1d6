// The base of the forecast screens' display tests: the screens' test window
// and statics, a fixed wall clock (Tuesday 5 March 2024, 10:15) and the log
// kept in memory, so that a test can count what a screen logged.
#pragma once

#include <string>

#include "foundation/Log.h"
#include "presentation/LocaleClock.h"
#include "support/ArchivePicture.h"
#include "support/ScreenGLTest.h"

namespace SegmentsTest
{

using EngineTest::ArchivePicture;
using EngineTest::Shot;
using ScreenTest::Tick;

class ForecastScreenTest : public ScreenTest::ScreenGLTest
{
protected:
    void SetUp() override
    {
        ScreenGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LogToMemory() = true;
        LogClearMemory();
        SetLocaleNowSource([] { return DateTime(2024, 3, 5, 10, 15, 0); });
    }

    void ReleaseStatics() override
    {
        ScreenGLTest::ReleaseStatics();
        LogToMemory() = false;
    }

    // Ticks until the segment has played that long since its Init.
    static void PlayUntil(Segment& segment, double elapsed)
    {
        while (segment.m_elapsed + 1e-9 < elapsed)
        {
            segment.Update(Tick);
            segment.UpdateShared(Tick);
        }
    }

    // Log lines that contain the text.
    static int LogCount(const std::string& text)
    {
        int n = 0;
        for (const std::string& line : LogMemoryLines())
            n += line.find(text) != std::string::npos;
        return n;
    }
};

} // namespace SegmentsTest
