// The outlook screen under a real window: the six lines at their places in
// the preview and with a fixture outlook, the lines not doubled by a second
// showing, and the form with bad outlook data. Every frame is written as
// segments_outlook_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "feeds/OutlookData.h"
#include "foundation/Text.h"
#include "locations/ConfigData.h"
#include "segments/Outlook9209.h"
#include "support/TextScreenGLTest.h"

using namespace TextScreenTest;

namespace
{

constexpr int TextLeft = 70;
constexpr int FirstLineTop = 128;
constexpr int LineHeight = 40;

class OutlookScreen : public TextScreenGLTest
{
protected:
    void SetUp() override
    {
        TextScreenGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Des Moines, Iowa.
        m_config.m_home.m_longLat = glm::vec2(-93.61f, 41.60f);
    }

    static int LinePixels(const Shot& frame, int k)
    {
        const int top = FirstLineTop + LineHeight * k;
        return frame.Count(DefaultTextColor, 52, top, 588, top + LineHeight);
    }

    // A square of a degree either side of the position.
    static LongLatPoly Around(const glm::vec2& centre, const std::string& name)
    {
        LongLatPoly area;
        area.name = name;
        area.points = {centre + glm::vec2(-1, -1), centre + glm::vec2(1, -1), centre + glm::vec2(1, 1),
                       centre + glm::vec2(-1, 1), centre + glm::vec2(-1, -1)};
        return area;
    }

    // A good outlook from mid-September to mid-October: above normal
    // temperatures at the home city, no precipitation area that holds it.
    void GoodOutlook()
    {
        OutlookData& outlook = m_config.m_home.m_outlook;
        outlook.m_badData = false;
        outlook.m_expiresAt = std::chrono::system_clock::now() + std::chrono::hours(24);
        outlook.m_temperatureMonths[0] = 9;
        outlook.m_temperatureMonths[1] = 10;
        outlook.m_temperaturePolygons = {Around(glm::vec2(-120.0f, 40.0f), "40 Percent Chance of Below Normal"),
                                         Around(m_config.m_home.m_longLat, "50 Percent Chance of Above Normal")};
        outlook.m_precipitationPolygons = {Around(glm::vec2(-80.0f, 35.0f), "33 Percent Chance of EC Median")};
    }
};

} // namespace

TEST_F(OutlookScreen, PreviewShowsTheMonthAndNormalTwice)
{
    // The locale's month, one after the machine's own.
    const DateTime machineToday = DateTime::Now();
    FixWallClock(DateTime::FromCivil(machineToday.year, static_cast<uint8_t>(machineToday.month + 1), 15, 12));
    Outlook9209 screen;
    screen.Init(Renderer(), true);
    std::string month = LocaleNow().GetMonthName();
    ASSERT_NE(month, machineToday.GetMonthName());
    ToUpper(month);
    const std::vector<std::string> expected =
        Outlook9209::BuildLines(month, "Normal", "Normal");
    EXPECT_EQ(screen.m_lines, expected);

    const Shot frame = Frame(screen, "outlook_preview");
    // Lines 0, 1, 3 and 5 hold text, 2 and 4 are blank.
    for (int k : {0, 1, 3, 5})
        EXPECT_GT(LinePixels(frame, k), 100) << k;
    for (int k : {2, 4})
        EXPECT_EQ(LinePixels(frame, k), 0) << k;
    // The labels from x 70; the heading after its eight blanks.
    for (int k : {3, 5})
    {
        const int top = FirstLineTop + LineHeight * k;
        EXPECT_NEAR(Extent(frame, DefaultTextColor, 52, top, 588, top + LineHeight).first, TextLeft + 1, 2) << k;
    }
    EXPECT_GT(Extent(frame, DefaultTextColor, 52, FirstLineTop, 588, FirstLineTop + LineHeight).first, TextLeft + 80);
    // The title from (167,37).
    EXPECT_NEAR(Extent(frame, Segment::TitleColor, 100, 37, 640, 70).first, 168, 3);
}

TEST_F(OutlookScreen, TheHomeCitysCategories)
{
    GoodOutlook();
    Outlook9209 screen;
    screen.Init(Renderer(), false);
    ASSERT_EQ(screen.m_lines.size(), 6u);
    EXPECT_EQ(screen.m_lines[1], "      MID-SEPT TO MID-OCT");
    EXPECT_EQ(screen.m_lines[3], "Temperatures:  Above normal");
    EXPECT_EQ(screen.m_lines[5], "Precipitation: ");

    // Shown again: six lines, not twelve.
    screen.Init(Renderer(), false);
    EXPECT_EQ(screen.m_lines.size(), 6u);

    Play(screen, 1.0);
    const Shot frame = Frame(screen, "outlook_home");
    for (int k : {0, 1, 3, 5})
        EXPECT_GT(LinePixels(frame, k), 100) << k;
    // The temperature value runs on past the label; the precipitation
    // line holds its label only.
    const int valueTop = FirstLineTop + LineHeight * 3;
    const int labelTop = FirstLineTop + LineHeight * 5;
    EXPECT_GT(Extent(frame, DefaultTextColor, 52, valueTop, 588, valueTop + 40).second,
              Extent(frame, DefaultTextColor, 52, labelTop, 588, labelTop + 40).second + 100);
    // The clock runs on the outlook.
    EXPECT_GT(frame.Count(DefaultTextColor, 400, 40, 640, 90), 50);
}

TEST_F(OutlookScreen, BadDataLeavesOnlyTheFrame)
{
    GoodOutlook();
    m_config.m_home.m_outlook.m_badData = true;
    Outlook9209 screen;
    screen.Init(Renderer(), false);
    EXPECT_TRUE(screen.m_lines.empty());
    const Shot frame = Frame(screen, "outlook_bad_data");
    EXPECT_EQ(frame.Count(DefaultTextColor, 52, 92, 588, 396), 0);
    EXPECT_GT(frame.Count(Segment::TitleColor, 100, 37, 640, 70), 100);
    // For its full nine seconds.
    for (double t = 0.0; t < 8.9; t += ScreenTest::Tick)
        screen.Update(ScreenTest::Tick);
    EXPECT_FALSE(screen.IsDone());
    for (double t = 0.0; t < 0.2; t += ScreenTest::Tick)
        screen.Update(ScreenTest::Tick);
    EXPECT_TRUE(screen.IsDone());
}
