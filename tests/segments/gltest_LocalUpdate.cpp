// The local update screen under a real window: the header, titles, NOAA
// logo and page lines at their places in the preview and with fixture
// nowcasts, the pages turning, and the form without a nowcast. Every frame
// is written as segments_local_update_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "locations/ConfigData.h"
#include "segments/LocalUpdate.h"
#include "support/TextScreenData.h"
#include "support/TextScreenGLTest.h"

using namespace TextScreenTest;

namespace
{

constexpr int TextLeft = 71;
constexpr int FirstLineTop = 102;
constexpr int LineHeight = 40;
constexpr int BoxRight = 588;

class LocalUpdateScreen : public TextScreenGLTest
{
protected:
    // Text pixels of page line i (0 to 6) across the text box.
    static int LinePixels(const Shot& frame, int i)
    {
        const int top = FirstLineTop + LineHeight * i;
        return frame.Count(DefaultTextColor, 52, top, BoxRight, top + LineHeight);
    }

    // The fixed parts: header and title in yellow, the logo at (368,54).
    static void ExpectTitleArea(const Shot& frame)
    {
        // "NAT'L WEATHER SERVICE" from (164,29) in the small font.
        const auto header = Extent(frame, Segment::TitleColor, 100, 29, 640, 45);
        EXPECT_NEAR(header.first, 165, 3);
        // "Local Update" from (169,50).
        const auto title = Extent(frame, Segment::TitleColor, 100, 52, 640, 80);
        EXPECT_NEAR(title.first, 170, 3);
        EXPECT_LT(title.second, 368) << "the title stays left of the logo";
        EXPECT_GT(PictureShown(frame, "Layers/noaalogo", 368, 54), 0.99);
    }
};

} // namespace

TEST_F(LocalUpdateScreen, PreviewShowsTheSampleTextOnOnePage)
{
    LocalUpdate screen;
    screen.Init(Renderer(), true);
    EXPECT_EQ(screen.m_pageCount, 1u);
    EXPECT_FALSE(screen.m_noText);
    const size_t lines = screen.m_pages.at(0).size();
    ASSERT_GE(lines, 3u);

    const Shot frame = Frame(screen, "local_update_preview");
    ExpectTitleArea(frame);
    for (int i = 0; i < static_cast<int>(lines); ++i)
    {
        EXPECT_GT(LinePixels(frame, i), 150) << i;
        const int top = FirstLineTop + LineHeight * i;
        EXPECT_NEAR(Extent(frame, DefaultTextColor, 52, top, BoxRight, top + LineHeight).first, TextLeft + 1, 2) << i;
    }
    EXPECT_EQ(LinePixels(frame, static_cast<int>(lines)), 0);
    // No clock in a preview.
    EXPECT_EQ(frame.Count(DefaultTextColor, 400, 40, 640, 90), 0);
}

TEST_F(LocalUpdateScreen, ANowcastOfSixteenLinesPlaysThreePages)
{
    ReadNowcast(m_config.m_home.m_nowcast, {}, Lines(16));
    LocalUpdate screen;
    screen.m_pageDurations = {4.0, 4.0, 4.0};
    screen.Init(Renderer(), false);
    ASSERT_EQ(screen.m_pageCount, 3u);
    EXPECT_DOUBLE_EQ(screen.m_totalDuration, 12.0);

    const int expected[3] = {7, 7, 2};
    for (int page = 0; page < 3; ++page)
    {
        if (page > 0)
            Play(screen, 4.1);
        ASSERT_EQ(screen.m_page, static_cast<uint32_t>(page));
        const Shot frame = Frame(screen, "local_update_page" + std::to_string(page + 1));
        ExpectTitleArea(frame);
        for (int i = 0; i < 7; ++i)
        {
            if (i < expected[page])
                EXPECT_GT(LinePixels(frame, i), 150) << page << " " << i;
            else
                EXPECT_EQ(LinePixels(frame, i), 0) << page << " " << i;
        }
    }
    Play(screen, 4.0);
    EXPECT_TRUE(screen.IsDone());
}

TEST_F(LocalUpdateScreen, ThreeHeadlinesAndALongTextStillGiveSevenLinesAPage)
{
    // Three two-line headlines, a blank line and 10 text lines: the lines
    // that the last wrapped page leaves run on in pages of seven.
    std::vector<std::string> headlines;
    for (size_t h = 1; h <= 3; ++h)
        headlines.push_back(LineWord(2 * h - 1, "H") + " " + LineWord(2 * h, "H"));
    ReadNowcast(m_config.m_home.m_nowcast, headlines, Lines(10));
    LocalUpdate screen;
    screen.m_pageDurations = {4.0, 4.0, 4.0};
    screen.Init(Renderer(), false);
    ASSERT_EQ(screen.m_pageCount, 3u);
    for (const auto& page : screen.m_pages)
        EXPECT_LE(page.size(), 7u);
    for (int page = 0; page < 3; ++page)
    {
        if (page > 0)
            Play(screen, 4.1);
        const Shot frame = Frame(screen, "local_update_long_page" + std::to_string(page + 1));
        ExpectTitleArea(frame);
        // Nothing below the seventh line, down to the lower display line.
        EXPECT_EQ(frame.Count(DefaultTextColor, 52, FirstLineTop + 7 * LineHeight, BoxRight, 399), 0) << page;
    }
}

TEST_F(LocalUpdateScreen, AHeadlineCentredAboveTheText)
{
    ReadNowcast(m_config.m_home.m_nowcast, {"WIND ADVISORY UNTIL 6 PM"}, Lines(3));
    LocalUpdate screen;
    screen.Init(Renderer(), false);
    ASSERT_EQ(screen.m_pages.at(0).size(), 5u);
    EXPECT_EQ(screen.m_pageCount, 1u);

    const Shot frame = Frame(screen, "local_update_headline");
    const auto headline = Extent(frame, DefaultTextColor, 52, FirstLineTop, BoxRight, FirstLineTop + LineHeight);
    ASSERT_GT(headline.first, TextLeft + 20) << "centred, not at the left edge";
    // The same room left and right of it in the 508-pixel box from x 71.
    EXPECT_NEAR(headline.first - TextLeft, TextLeft + 508 - headline.second, 24);
    EXPECT_EQ(LinePixels(frame, 1), 0) << "the blank line";
    for (int i = 2; i < 5; ++i)
        EXPECT_GT(LinePixels(frame, i), 150) << i;
}

TEST_F(LocalUpdateScreen, WithoutACurrentNowcastThereIsNoPage)
{
    // Never downloaded: expired.
    {
        LocalUpdate screen;
        screen.Init(Renderer(), false);
        EXPECT_EQ(screen.m_pageCount, 0u);
        EXPECT_TRUE(screen.m_noText);
        EXPECT_TRUE(screen.m_pages.empty());
        EXPECT_EQ(screen.m_totalDuration, 0.0);
        EXPECT_TRUE(Logged("LocalUpdate::Init: nowcast data was expired!"));
        const Shot frame = Frame(screen, "local_update_expired");
        ExpectTitleArea(frame);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(LinePixels(frame, i), 0) << i;
    }
    // A product without its NOW section: bad, and its earlier text is not shown.
    {
        NowcastData& nowcast = m_config.m_home.m_nowcast;
        ReadNowcast(nowcast, {}, Lines(2));
        EXPECT_FALSE(nowcast.ReadProduct(ExpiresNextYear() + "NOWDMX\nNOTHING HERE\n$$\n"));
        nowcast.m_expiresAt = std::chrono::system_clock::now() + std::chrono::hours(1);
        LocalUpdate screen;
        screen.Init(Renderer(), false);
        EXPECT_EQ(screen.m_pageCount, 0u);
        EXPECT_TRUE(Logged("LocalUpdate::Init: nowcast data was bad!"));
    }
    // A nowcast whose text is blank.
    {
        NowcastData& nowcast = m_config.m_home.m_nowcast;
        ReadNowcast(nowcast, {}, Lines(2));
        nowcast.m_nowcastText = "  ";
        LocalUpdate screen;
        screen.Init(Renderer(), false);
        EXPECT_EQ(screen.m_pageCount, 0u);
        EXPECT_TRUE(screen.m_noText);
        EXPECT_TRUE(Logged("LocalUpdate::Init: screenLines empty! Nowcast is:"));
    }
}
