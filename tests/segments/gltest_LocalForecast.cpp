// The local forecast screen under a real window: the titles, NOAA logo and
// page lines at their places in the preview and with a fixture zone
// forecast, the headlines framed by stars, and the forms without a usable
// forecast. Every frame is written as segments_local_forecast_*.png.
#include <gtest/gtest.h>

#include <string>

#include "locations/ConfigData.h"
#include "segments/LocalForecast.h"
#include "support/TextScreenData.h"
#include "support/TextScreenGLTest.h"

using namespace TextScreenTest;

namespace
{

constexpr int TextLeft = 70;
constexpr int FirstLineTop = 108;
constexpr int LineHeight = 40;
constexpr int BoxRight = 588;

// Four named periods, each a name with its text; the page checks below look only at how pages open
// with the first three names.
const std::vector<std::pair<std::string, std::string>> ThreePeriods{
    {"TONIGHT", "Mostly clear. Lows around 20. Northwest winds 5 to 10 mph."},
    {"TUESDAY", "Increasing clouds. Snow likely in the afternoon. Highs in the lower 30s. Chance of snow 60 "
                "percent."},
    {"TUESDAY NIGHT", "Snow. Snow may be heavy at times. Lows in the mid 20s. Chance of snow near 100 percent."},
    {"WEDNESDAY", "Snow in the morning, then a chance of snow in the afternoon. Highs around 30."},
};

class LocalForecastScreen : public TextScreenGLTest
{
protected:
    static int LinePixels(const Shot& frame, int i)
    {
        const int top = FirstLineTop + LineHeight * i;
        return frame.Count(DefaultTextColor, 52, top, BoxRight, std::min(top + LineHeight, 399));
    }

    // The whole text box from y 92 to 399; a count of zero means nothing at all was drawn inside
    // it.
    static int BoxTextPixels(const Shot& frame)
    {
        return frame.Count(DefaultTextColor, 52, 92, BoxRight, 399);
    }

    static void ExpectTitleArea(const Shot& frame)
    {
        // "Local Forecast" from (158,36).
        const auto title = Extent(frame, Segment::TitleColor, 100, 36, 640, 70);
        // The leftmost title pixel lands about one pixel right of the draw origin, with 3 pixels
        // of slack.
        EXPECT_NEAR(title.first, 159, 3);
        // Over 99% of the logo picture must match the frame at (356,39).
        EXPECT_GT(PictureShown(frame, "Layers/noaalogo", 356, 39), 0.99);
    }
};

} // namespace

TEST_F(LocalForecastScreen, PreviewWithAndWithoutADownloadedForecast)
{
    // Before any download: the sample page is built but not drawn.
    {
        // The scope keeps this screen apart from the one built after a forecast is read.
        LocalForecast screen;
        screen.Init(Renderer(), true);
        ASSERT_EQ(screen.m_pages.size(), 1u);
        EXPECT_TRUE(screen.m_noText);
        const Shot frame = Frame(screen, "local_forecast_preview_no_data");
        ExpectTitleArea(frame);
        EXPECT_EQ(BoxTextPixels(frame), 0);
    }
    // Reads one headline and the four periods into the home zone forecast, so the second preview
    // has downloaded data.
    ReadZoneForecast(m_config.m_home.m_zoneForecast, {"WINTER STORM WATCH"}, ThreePeriods);
    LocalForecast screen;
    screen.Init(Renderer(), true);
    ASSERT_EQ(screen.m_pages.size(), 1u);
    EXPECT_FALSE(screen.m_noText);
    const size_t lines = screen.m_pages[0].size();
    // rfind(s, 0) == 0 is a starts-with test; the fixture has no TODAY period, so the page does
    // not open with its first period.
    EXPECT_EQ(screen.m_pages[0].front().rfind("TODAY...", 0), 0u) << "no headlines in a preview";
    const Shot frame = Frame(screen, "local_forecast_preview");
    ExpectTitleArea(frame);
    for (int i = 0; i < static_cast<int>(lines); ++i)
    {
        EXPECT_GT(LinePixels(frame, i), 150) << i;
        const int top = FirstLineTop + LineHeight * i;
        // Every line starts at the box's left text edge, within 2 pixels of x 71.
        EXPECT_NEAR(Extent(frame, DefaultTextColor, 52, top, BoxRight, top + LineHeight).first, TextLeft + 1, 2);
    }
    // The band just after the last page line stays empty.
    EXPECT_EQ(LinePixels(frame, static_cast<int>(lines)), 0);
}

TEST_F(LocalForecastScreen, HeadlinesInStarsThenThreePeriods)
{
    ReadZoneForecast(m_config.m_home.m_zoneForecast, {"WINTER STORM WATCH IN EFFECT"}, ThreePeriods);
    LocalForecast screen;
    // Three pages of 3 seconds each, so the Update loop below needs just over 3 seconds to turn to
    // the second page.
    screen.m_pageDurations = {3.0, 3.0, 3.0};
    screen.Init(Renderer(), false);
    ASSERT_EQ(screen.m_pages.size(), 3u);
    EXPECT_FALSE(screen.m_noText);
    const LocalForecast::Page& first = screen.m_pages[0];
    ASSERT_GE(first.size(), 3u);
    // Page 0 opens with the starred headline, then a blank line, then the first period.
    EXPECT_EQ(first[0].rfind("* ", 0), 0u);
    EXPECT_EQ(first[1], "");
    EXPECT_EQ(first[2].rfind("TONIGHT...", 0), 0u);
    EXPECT_EQ(screen.m_pages[1].front().rfind("TUESDAY...", 0), 0u);
    EXPECT_EQ(screen.m_pages[2].front().rfind("TUESDAY NIGHT...", 0), 0u);

    const Shot frame = Frame(screen, "local_forecast_page1");
    ExpectTitleArea(frame);
    // The star frame: text at the box's left edge and near its right edge.
    const auto headline = Extent(frame, DefaultTextColor, 52, FirstLineTop, BoxRight, FirstLineTop + LineHeight);
    EXPECT_NEAR(headline.first, TextLeft + 1, 2);
    // A right edge past x 548 (30 pixels short of the 508-pixel width from x 70) means the stars
    // reach across the line.
    EXPECT_GT(headline.second, TextLeft + 508 - 30);
    EXPECT_EQ(LinePixels(frame, 1), 0);
    for (int i = 2; i < static_cast<int>(first.size()); ++i)
        EXPECT_GT(LinePixels(frame, i), 150) << i;

    // Ticking to 3.1 seconds passes the 3.0-second first page, so m_page must be 1.
    for (double t = 0.0; t < 3.1; t += ScreenTest::Tick)
        screen.Update(ScreenTest::Tick);
    ASSERT_EQ(screen.m_page, 1u);
    const Shot second = Frame(screen, "local_forecast_page2");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(LinePixels(second, i) > 0, i < static_cast<int>(screen.m_pages[1].size())) << i;
}

TEST_F(LocalForecastScreen, AForecastMissingLaterPeriodsShowsThePeriodsItHas)
{
    // name is also the frame's file name, log the message that must be logged, pagesWithText how
    // many leading pages have lines, and first the text page 0 opens with.
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> periods;
        const char* log;
        size_t pagesWithText;
        const char* first;
    };
    const Case cases[] = {
        {"local_forecast_two_periods", {ThreePeriods[0], ThreePeriods[1]}, "forecast period 3 missing", 2,
         "TONIGHT..."},
        {"local_forecast_one_period", {ThreePeriods[1]}, "forecast period 2 missing", 1, "TUESDAY..."},
    };
    for (const Case& c : cases)
    {
        // Clears the log so Logged sees only this case's messages.
        LogClearMemory();
        ReadZoneForecast(m_config.m_home.m_zoneForecast, {}, c.periods);
        LocalForecast screen;
        screen.Init(Renderer(), false);
        EXPECT_FALSE(screen.m_noText) << c.name;
        EXPECT_TRUE(Logged(c.log)) << c.name;
        // The total duration stays at 30 seconds even when fewer periods fill the pages.
        EXPECT_DOUBLE_EQ(screen.m_totalDuration, 30.0) << "the full three pages";
        ASSERT_EQ(screen.m_pages.size(), 3u) << c.name;
        for (size_t p = 0; p < 3; ++p)
            EXPECT_EQ(screen.m_pages[p].empty(), p >= c.pagesWithText) << c.name << " page " << p;
        EXPECT_EQ(screen.m_pages[0].front().rfind(c.first, 0), 0u) << c.name;
        const Shot frame = Frame(screen, c.name);
        ExpectTitleArea(frame);
        EXPECT_GT(LinePixels(frame, 0), 150) << c.name;
    }
}

TEST_F(LocalForecastScreen, WithoutUsableForecastOnlyTheFrameShows)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> periods;
        const char* log;
    };
    const Case cases[] = {
        // No period names a day: no period can be counted.
        {"local_forecast_no_day", {{"REST OF TODAY", "Cloudy."}, {"TONIGHT", "Clear."}},
         "LocalForecast::Init: no usable forecast"},
    };
    for (const Case& c : cases)
    {
        LogClearMemory();
        ReadZoneForecast(m_config.m_home.m_zoneForecast, {}, c.periods);
        LocalForecast screen;
        screen.Init(Renderer(), false);
        // Periods that name no day leave m_noText set, and only the title area is drawn.
        EXPECT_TRUE(screen.m_noText) << c.name;
        EXPECT_TRUE(Logged(c.log)) << c.name;
        EXPECT_DOUBLE_EQ(screen.m_totalDuration, 30.0) << "the full three pages";
        const Shot frame = Frame(screen, c.name);
        ExpectTitleArea(frame);
        EXPECT_EQ(BoxTextPixels(frame), 0) << c.name;
    }

    // Bad data.
    m_config.m_home.m_zoneForecast.m_periodHeaders.clear();
    m_config.m_home.m_zoneForecast.m_periodTexts.clear();
    LocalForecast screen;
    screen.Init(Renderer(), false);
    EXPECT_TRUE(screen.m_noText);
    EXPECT_TRUE(screen.m_pages.empty());
    const Shot frame = Frame(screen, "local_forecast_bad_data");
    ExpectTitleArea(frame);
    EXPECT_EQ(BoxTextPixels(frame), 0);
}

// A forecast in UTF-8 reads on the screen as its plain form: a dash or minus
// sign shows as the font's dash (drawn as blanks, "-5" read "5"), the degree
// sign as the font's own without a blank before it, a no-break space as a
// space and a byte-order mark as nothing, a letter with a diacritic as its
// base letter and an ellipsis as three dots; a character with no plain form
// is one blank, not one for each of its bytes.
TEST_F(LocalForecastScreen, Utf8TextsShowAsTheirPlainForms)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* plain;
    };
    const Case cases[] = {
        {"local_forecast_utf8_dashes", "Lows \xE2\x80\x93" "5 to \xE2\x88\x92" "10.", "Lows -5 to -10."},
        {"local_forecast_utf8_degree", "Highs 72\xC2\xB0" "F.", "Highs 72\xB0" "F."},
        {"local_forecast_utf8_spaces", "\xEF\xBB\xBF" "Snow.\xC2\xA0" "Cold.", "Snow. Cold."},
        {"local_forecast_utf8_quotes", "\xE2\x80\x9C" "Cold\xE2\x80\x9D.", "\"Cold\"."},
        {"local_forecast_utf8_letter", "CA\xC3\x91ON CITY.", "CANON CITY."},
        {"local_forecast_utf8_ellipsis", "Snow\xE2\x80\xA6heavy.", "Snow...heavy."},
        {"local_forecast_utf8_blank", "3\xC3\x97" "4 ft.", "3\x01" "4 ft."},
    };
    // Reads a forecast whose TONIGHT text is the given one, followed by the TUESDAY and TUESDAY
    // NIGHT periods, builds a non-preview screen and returns its frame under the given name.
    const auto firstLine = [&](const std::string& text, const std::string& name) {
        ReadZoneForecast(m_config.m_home.m_zoneForecast, {},
                         {{"TONIGHT", text}, ThreePeriods[1], ThreePeriods[2]});
        LocalForecast screen;
        screen.Init(Renderer(), false);
        EXPECT_FALSE(screen.m_noText) << name;
        return Frame(screen, name);
    };
    for (const Case& c : cases)
    {
        const Shot shown = firstLine(c.text, c.name);
        // The plain form is drawn as a second frame, named with a _plain suffix, to serve as the
        // reference.
        const Shot plain = firstLine(c.plain, std::string(c.name) + "_plain");
        int differing = 0;
        // Compares the first line's band pixel by pixel (x 52 to 587, y 108 to 147), so any shift
        // or extra blank in the UTF-8 form counts as a difference.
        for (int y = FirstLineTop; y < FirstLineTop + LineHeight; ++y)
            for (int x = 52; x < BoxRight; ++x)
                differing += shown.At(x, y) != plain.At(x, y);
        EXPECT_EQ(differing, 0) << c.name;
    }
}
