// The display tests' fixture of the text screens (local update, local
// forecast, almanac, outlook): the screens' display test base with the
// archive's time-zone rules, a locale in Chicago time whose wall clock a
// test may fix, the log kept in memory, and pixel measures of where text
// and pictures show.
#pragma once

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/DataManager.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "presentation/LocaleClock.h"
#include "support/ScreenGLTest.h"

namespace TextScreenTest
{

using EngineTest::Shot;

class TextScreenGLTest : public ScreenTest::ScreenGLTest
{
protected:
    void SetUp() override
    {
        ScreenGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetTZDBStreamProvider(&DataManager::GetDBStream);
        SetLocalZoneNameForTesting("America/Chicago");
        m_config.m_timeZone = "Chicago";
        LogToMemory() = true;
        LogClearMemory();
    }

    void ReleaseStatics() override
    {
        ScreenGLTest::ReleaseStatics();
        SetLocalZoneNameForTesting("");
        LogToMemory() = false;
    }

    // The locale's wall clock stands at this time.
    static void FixWallClock(const DateTime& wallClock)
    {
        SetLocaleNowSource([wallClock] { return wallClock; });
    }

    // The share of the archive picture's opaque pixels that the frame shows
    // unchanged with the picture's top left at (x, y): 1 where it lies
    // uncovered, whatever shows through its translucent pixels. Only the
    // picture's columns [column0, column1) count (all when column1 is 0).
    static double PictureShown(const Shot& frame, const std::string& name, int x, int y, int column0 = 0,
                               int column1 = 0)
    {
        const Shot picture = ScreenTest::ArchivePicture(name);
        if (column1 == 0)
            column1 = picture.width;
        const auto [same, opaque] =
            ScreenTest::Matching(frame, x + column0, y, picture, column0, 0, column1 - column0, picture.height);
        return opaque > 0 ? static_cast<double>(same) / opaque : 0.0;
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
