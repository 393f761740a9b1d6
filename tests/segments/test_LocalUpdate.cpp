// The local update's pages without a window: the reflow to seven lines a
// page, the page count that picks the flavor layout, the headlines above the
// text, and the pages turning through NWS_Segment's timing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "locations/ConfigData.h"
#include "segments/LocalUpdate.h"
#include "support/TextScreenData.h"
#include "support/ScreenData.h"

using namespace TextScreenTest;
using Page = Quorin::SpriteFont::Page;
using Pages = Quorin::SpriteFont::Pages;

namespace
{

constexpr double Tick = 1.0 / 32.0;

// Lines "L01" ... as page contents.
Page LinesOf(size_t first, size_t count)
{
    Page page;
    for (size_t i = 0; i < count; ++i)
        page.push_back(LineWord(first + i));
    return page;
}

std::vector<size_t> Sizes(const Pages& pages)
{
    std::vector<size_t> sizes;
    for (const Page& page : pages)
        sizes.push_back(page.size());
    return sizes;
}

// A local update that measures with the archive's data font and keeps its
// line and clock out of the way.
class LocalUpdatePages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(OpenArchive(), "");
        LoadArchiveGlyphs(m_screen.m_dataFont);
        m_screen.m_hideLDL = true;
        m_screen.m_hideClock = true;
    }

    // Every line of the pages in order, counted pages first.
    static Page AllLines(const Pages& pages)
    {
        Page all;
        for (const Page& page : pages)
            all.insert(all.end(), page.begin(), page.end());
        return all;
    }

    LocalUpdate m_screen;
};

} // namespace

TEST(LocalUpdateReflow, PagesKeepSevenLinesAndPassTheRestOn)
{
    struct Case
    {
        const char* what;
        std::vector<size_t> wrapped; // lines per page as the font wraps them
        std::vector<size_t> reflowed;
    };
    const Case cases[] = {
        {"one short page", {5}, {5}},
        {"exactly seven", {7}, {7}},
        {"eight on the first page", {8}, {7, 1}},
        {"16 lines", {8, 8}, {7, 7, 2}},
        {"30 lines", {8, 8, 8, 6}, {7, 7, 7, 7, 2}},
        {"carry fills a short page", {8, 3}, {7, 4}},
        {"a short page between full ones", {8, 3, 8}, {7, 4, 7, 1}},
        // What the last page leaves runs on seven lines a page too.
        {"a long last page", {17}, {7, 7, 3}},
        {"a long carry after the last page", {7, 7, 24}, {7, 7, 7, 7, 7, 3}},
    };
    for (const Case& c : cases)
    {
        Pages pages;
        size_t next = 1;
        for (size_t n : c.wrapped)
        {
            pages.push_back(LinesOf(next, n));
            next += n;
        }
        LocalUpdate::ReflowPages(pages, 281.0f, 40.0f);
        EXPECT_EQ(Sizes(pages), c.reflowed) << c.what;
        // Nothing lost, nothing reordered.
        Page all;
        for (const Page& page : pages)
            all.insert(all.end(), page.begin(), page.end());
        EXPECT_EQ(all, LinesOf(1, next - 1)) << c.what;
    }
}

TEST_F(LocalUpdatePages, TheWordsOfTheFixturesFillOneLineEach)
{
    Pages pages;
    m_screen.m_dataFont.WrapText(Lines(3), glm::vec2(508.0f, 281.0f), Quorin::SpriteFont::NoPageLimit, pages,
                                 Segment::DataTextSpacing);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(TrimmedLines(pages[0]), LinesOf(1, 3));
}

TEST_F(LocalUpdatePages, PageCountsOfTheNowcastsLength)
{
    struct Case
    {
        size_t lines;
        std::vector<size_t> pages;
        uint32_t count;
    };
    const Case cases[] = {
        {5, {5}, 1},
        {7, {7}, 1},
        {8, {7, 1}, 2},
        {16, {7, 7, 2}, 3},
        {30, {7, 7, 7, 7, 2}, 3},
    };
    for (const Case& c : cases)
    {
        m_screen.BuildPages(Lines(c.lines), {});
        EXPECT_EQ(Sizes(m_screen.m_pages), c.pages) << c.lines;
        EXPECT_EQ(TrimmedLines(AllLines(m_screen.m_pages)), LinesOf(1, c.lines)) << c.lines;
        EXPECT_EQ(m_screen.m_pageCount, c.count) << c.lines;
        EXPECT_FALSE(m_screen.m_noText);
        EXPECT_DOUBLE_EQ(m_screen.m_totalDuration, 10.0 * c.count) << c.lines;
    }
}

TEST_F(LocalUpdatePages, ABlankNowcastHasNoPage)
{
    for (const std::string text : {"", "   ", " \t\n "})
    {
        m_screen.BuildPages(text, {"A HEADLINE"});
        EXPECT_TRUE(m_screen.m_pages.empty());
        EXPECT_EQ(m_screen.m_pageCount, 0u);
        EXPECT_TRUE(m_screen.m_noText);
        EXPECT_EQ(m_screen.m_totalDuration, 0.0);
    }
}

TEST_F(LocalUpdatePages, HeadlinesOpenTheFirstPageCentred)
{
    // A headline of two line-wide words wraps to two lines.
    const std::string headline = LineWord(1, "H") + " " + LineWord(2, "H");
    m_screen.BuildPages(Lines(6), {headline});
    ASSERT_EQ(Sizes(m_screen.m_pages), (std::vector<size_t>{7, 2}));
    const Page& first = m_screen.m_pages[0];
    for (size_t i = 0; i < 2; ++i)
    {
        const std::string& line = first[i];
        // Centred between two blanks either side, no stars.
        EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
        EXPECT_NE(line.find(LineWord(i + 1, "H")), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 2), "  ") << line;
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
        // Blanks either side of the word agree within rounding and the
        // blank that wrapping leaves after a line.
        const int before = static_cast<int>(line.find('H'));
        const int after = static_cast<int>(line.size() - LineWord(i + 1, "H").size()) - before;
        EXPECT_GT(before, 4) << line;
        EXPECT_LE(std::abs(before - after), 2) << line;
    }
    EXPECT_EQ(first[2], "");
    EXPECT_EQ(TrimmedLines(Page(first.begin() + 3, first.end())), LinesOf(1, 4));
    EXPECT_EQ(TrimmedLines(m_screen.m_pages[1]), LinesOf(5, 2));
    EXPECT_EQ(m_screen.m_pageCount, 2u);
}

TEST_F(LocalUpdatePages, ManyHeadlinesStillGiveSevenLinesAPage)
{
    std::vector<std::string> headlines;
    for (size_t i = 1; i <= 60; ++i)
        headlines.push_back(LineWord(i, "H"));
    m_screen.BuildPages(Lines(3), headlines);
    ASSERT_GT(m_screen.m_pages.size(), 3u);
    for (const Page& page : m_screen.m_pages)
        EXPECT_LE(page.size(), 7u);
    EXPECT_EQ(m_screen.m_pageCount, 3u);
    // Headlines, the blank line and the text, in order.
    const Page all = AllLines(m_screen.m_pages);
    EXPECT_EQ(TrimmedLines(Page(all.end() - 3, all.end())), LinesOf(1, 3));
}

// The largest reply the feed takes wraps to thousands of pages. Each page
// passed its overflow on to the next one line at a time, to the front of a
// carry that grew by a line a page, and kept room for all of it: one
// megabyte took 15 s and nearly 300 MB, twice on the main thread before a
// broadcast, with the window standing still.
TEST_F(LocalUpdatePages, TheLargestNowcastIsPagedAtOnce)
{
    std::string text;
    while (text.size() < NWSForecastData::MaxProductSize)
        text += "LIGHT SNOW WILL CONTINUE ACROSS THE AREA ";
    m_screen.BuildPages(text, {"A HEADLINE"});
    EXPECT_GT(m_screen.m_pages.size(), 4000u);
    size_t room = 0;
    for (const Page& page : m_screen.m_pages)
    {
        ASSERT_LE(page.size(), 7u);
        room += page.capacity();
    }
    // The carry made every page keep room for thousands of lines.
    EXPECT_LT(room, 10 * m_screen.m_pages.size()) << "lines the pages keep room for";
    EXPECT_EQ(m_screen.m_pageCount, 3u);
    // The headline, the blank line and every word in order.
    const Page all = AllLines(m_screen.m_pages);
    EXPECT_EQ(all.at(1), "");
    text.pop_back();
    EXPECT_TRUE(Rejoined(Page(all.begin() + 2, all.end())) == text);
}

TEST_F(LocalUpdatePages, ThePreviewFitsOnePage)
{
    m_screen.BuildPages(LocalUpdate::PreviewText, {});
    ASSERT_EQ(m_screen.m_pages.size(), 1u);
    EXPECT_EQ(m_screen.m_pageCount, 1u);
    EXPECT_LE(m_screen.m_pages[0].size(), 7u);
    EXPECT_EQ(Rejoined(m_screen.m_pages[0]), LocalUpdate::PreviewText);
}

TEST_F(LocalUpdatePages, PagesTurnAtTheirDurationsAndTheShowingEndsAfterTheCountedPages)
{
    m_screen.m_pageDurations = {6.0, 8.0, 5.0};
    for (const auto& [lines, turns, total] : std::vector<std::tuple<size_t, std::vector<uint32_t>, double>>{
             {5, {0}, 6.0}, {10, {0, 1}, 14.0}, {30, {0, 1, 2}, 19.0}})
    {
        LocalUpdate screen;
        screen.m_hideLDL = true;
        screen.m_hideClock = true;
        screen.m_dataFont = m_screen.m_dataFont;
        screen.m_pageDurations = m_screen.m_pageDurations;
        screen.BuildPages(Lines(lines), {});
        EXPECT_DOUBLE_EQ(screen.m_totalDuration, total) << lines;
        std::vector<uint32_t> shown{screen.m_page};
        while (!screen.IsDone())
        {
            screen.Update(Tick);
            if (screen.m_page != shown.back())
            {
                shown.push_back(screen.m_page);
                // The page that turns is drawn again.
                EXPECT_FALSE(screen.m_textDone);
            }
        }
        EXPECT_EQ(shown, turns) << lines;
        EXPECT_NEAR(screen.m_elapsed, total, Tick) << lines;
    }
}

TEST(LocalUpdateClone, CarriesPageDurationsAndTheSmallFont)
{
    ASSERT_EQ(OpenArchive(), "");
    LocalUpdate prototype;
    prototype.m_pageDurations = {12.0, 9.0, 7.5};
    prototype.m_duration = 99.0;
    LoadArchiveGlyphs(prototype.m_smallFont, "tarnixsmalla");
    const std::shared_ptr<Segment> clone = prototype.CreateNewDerived();
    auto* update = dynamic_cast<LocalUpdate*>(clone.get());
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->m_pageDurations, prototype.m_pageDurations);
    EXPECT_EQ(update->m_smallFont.GetName(), "tarnixsmalla");
    EXPECT_EQ(update->m_smallFont.GetTexture(), nullptr);
    EXPECT_EQ(update->m_duration, 10.0) << "the driver copies duration and narration itself";
    EXPECT_EQ(update->GetName(), "Local Update");
    EXPECT_EQ(update->m_noaaLogo.m_position, glm::vec2(368.0f, 54.0f));
    EXPECT_EQ(update->m_textX, 71.0f);
    EXPECT_EQ(update->m_textTop, 102.0f);
    EXPECT_FALSE(update->m_titleShadow);
}

TEST(LocalUpdateData, CollectsTheLineDataAndTheHomeNowcast)
{
    ConfigData config;
    LocalUpdate screen;
    DataSetCollection expected = SegmentsTest::LineData(config);
    expected.insert(&config.m_home.m_nowcast);
    EXPECT_EQ(SegmentsTest::CollectedData(screen, config), expected);
}
