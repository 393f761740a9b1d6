// The local forecast's pages without a window: how the headlines, the three
// periods and their leftovers share the three pages, and the clone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "locations/ConfigData.h"
#include "segments/LocalForecast.h"
#include "support/TextScreenData.h"
#include "support/ScreenData.h"

using namespace TextScreenTest;
using Page = LocalForecast::Page;
using Pages = LocalForecast::Pages;

namespace
{

// Lines "<prefix>01" ... of one period.
Page LinesOf(const std::string& prefix, size_t first, size_t count)
{
    Page page;
    for (size_t i = 0; i < count; ++i)
        page.push_back(LineWord(first + i, prefix));
    return page;
}

// A period of n lines as the font wraps it into the text box: pages of 8
// (a page is closed only once 40 x its lines exceed 281 pixels).
Pages Wrapped(const std::string& prefix, size_t n)
{
    Pages pages;
    for (size_t first = 1; first <= n; first += 8)
        pages.push_back(LinesOf(prefix, first, std::min<size_t>(8, n - first + 1)));
    return pages;
}

// Concatenates pages in order, so an expected page can be written as a period's tail, a Blank
// separator and the next period's head.
Page Join(std::initializer_list<Page> parts)
{
    Page all;
    for (const Page& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A page of one empty line: the blank separator line that ComposePages puts between headlines and
// periods.
const Page Blank{""};

} // namespace

TEST(LocalForecastPages, PeriodsShareThePagesAsTheirLinesAllow)
{
    struct Case
    {
        const char* what;
        Page pending;
        std::vector<size_t> periods; // wrapped lines of periods A, B, C
        Pages expected;
    };
    // Each case names its rule in `what`. The expected pages show a period's first page of 8
    // wrapped lines keeping 7, with its remaining lines moving to the front of the next page.
    const Case cases[] = {
        {"short periods, one page each",
         {},
         {3, 4, 9},
         {LinesOf("A", 1, 3), LinesOf("B", 1, 4), LinesOf("C", 1, 7)}},
        {"a long first period runs on behind a blank line",
         {},
         {10, 5, 2},
         {LinesOf("A", 1, 7), Join({LinesOf("A", 8, 3), Blank, LinesOf("B", 1, 3)}),
          Join({LinesOf("B", 4, 2), Blank, LinesOf("C", 1, 2)})}},
        {"headlines open the first page",
         LinesOf("H", 1, 2),
         {6, 1, 1},
         {Join({LinesOf("H", 1, 2), Blank, LinesOf("A", 1, 4)}), Join({LinesOf("A", 5, 2), Blank, LinesOf("B", 1, 1)}),
          Join({LinesOf("C", 1, 1)})}},
        {"exactly seven pending lines fill a page with a blank eighth",
         LinesOf("H", 1, 7),
         {2, 2, 2},
         {Join({LinesOf("H", 1, 7), Blank}), Join({LinesOf("A", 1, 2), Blank, LinesOf("B", 1, 2)}),
          Join({LinesOf("C", 1, 2)})}},
        {"more than seven pending lines push the period further back",
         LinesOf("H", 1, 9),
         {1, 1, 1},
         {LinesOf("H", 1, 7), Join({LinesOf("H", 8, 2), Blank, LinesOf("A", 1, 1), Blank, LinesOf("B", 1, 1)}),
          Join({LinesOf("C", 1, 1)})}},
        {"a period of several wrapped pages queues them all",
         {},
         {17, 1, 1},
         {LinesOf("A", 1, 7), LinesOf("A", 8, 7),
          Join({LinesOf("A", 15, 3), Blank, LinesOf("B", 1, 1), Blank, LinesOf("C", 1, 1)})}},
    };
    for (const Case& c : cases)
    {
        std::vector<Pages> periods;
        const char* prefixes[] = {"A", "B", "C"};
        // Each count becomes that period's pages as the font would wrap them. There must be at
        // most three counts, one for each prefix.
        for (size_t i = 0; i < c.periods.size(); ++i)
            periods.push_back(Wrapped(prefixes[i], c.periods[i]));
        // `what` is printed on failure, so a mismatch names its case.
        EXPECT_EQ(LocalForecast::ComposePages(c.pending, periods), c.expected) << c.what;
    }
}

TEST(LocalForecastPages, WithTheArchiveFont)
{
    // Any non-empty return from OpenArchive stops the test before the glyphs are loaded.
    ASSERT_EQ(OpenArchive(), "");
    LocalForecast screen;
    // WrapPeriod and BuildPages measure with m_dataFont, so the archive's glyphs must be loaded
    // before either is called.
    LoadArchiveGlyphs(screen.m_dataFont);

    // The font wraps a period of ten lines into pages of 8 and 2.
    const Pages tenLines = screen.WrapPeriod(Lines(10, "A"));
    // TrimmedPages is applied before comparing with the synthetic Wrapped pages: 8 lines, then 2.
    EXPECT_EQ(TrimmedPages(tenLines), Wrapped("A", 10));

    // One headline of two lines, framed by stars, then period A.
    screen.BuildPages({LineWord(1, "H") + " " + LineWord(2, "H")}, {Lines(6, "A"), Lines(2, "B"), Lines(1, "C")});
    // Seven lines fit on the first page: two headline lines, a blank line, then A1 to A4.
    ASSERT_EQ(screen.m_pages.size(), 3u);
    const Page& first = screen.m_pages[0];
    ASSERT_EQ(first.size(), 7u);
    for (size_t i = 0; i < 2; ++i)
    {
        // rfind with position 0 matches only at the start, so this checks that the line begins
        // with "* ".
        EXPECT_EQ(first[i].rfind("* ", 0), 0u) << first[i];
        EXPECT_EQ(first[i].substr(first[i].size() - 2), " *") << first[i];
        EXPECT_NE(first[i].find(LineWord(i + 1, "H")), std::string::npos) << first[i];
    }
    EXPECT_EQ(first[2], "");
    // The first page ends with the first four lines of period A; its other two lines move to page
    // two.
    EXPECT_EQ(TrimmedLines(Page(first.begin() + 3, first.end())), LinesOf("A", 1, 4));
    // Page two holds A's leftover A5 and A6, a blank line, then both lines of B.
    EXPECT_EQ(TrimmedLines(screen.m_pages[1]), Join({LinesOf("A", 5, 2), Blank, LinesOf("B", 1, 2)}));
    EXPECT_EQ(TrimmedLines(screen.m_pages[2]), LinesOf("C", 1, 1));
    // The page count stays the factory's: the screen lasts three pages.
    EXPECT_EQ(screen.m_pageCount, 3u);

    // Two headlines are set apart by a blank line.
    screen.BuildPages({"FIRST HEADLINE", "SECOND HEADLINE"}, {"TONIGHT...CLEAR.", "", ""});
    // Guards the indexes 0 to 4 read below.
    ASSERT_GE(screen.m_pages[0].size(), 5u);
    EXPECT_NE(screen.m_pages[0][0].find("FIRST HEADLINE"), std::string::npos);
    // Consecutive headlines are separated by a blank line, and one more blank line sits between
    // the last headline and the text.
    EXPECT_EQ(screen.m_pages[0][1], "");
    EXPECT_NE(screen.m_pages[0][2].find("SECOND HEADLINE"), std::string::npos);
    EXPECT_EQ(screen.m_pages[0][3], "");
    // With B and C empty, the short period A stands alone after the headlines.
    EXPECT_EQ(screen.m_pages[0][4], "TONIGHT...CLEAR.");
}

TEST(LocalForecastPages, ThePreviewTextFitsOnePage)
{
    ASSERT_EQ(OpenArchive(), "");
    LocalForecast screen;
    LoadArchiveGlyphs(screen.m_dataFont);
    // The preview text is passed as the only period, with no headlines.
    screen.BuildPages({}, {LocalForecast::PreviewText});
    ASSERT_EQ(screen.m_pages.size(), 1u);
    // Rejoined puts the wrapped lines back together, so equality shows that wrapping dropped and
    // reordered nothing.
    EXPECT_EQ(Rejoined(screen.m_pages[0]), LocalForecast::PreviewText);
}

TEST(LocalForecastClone, CarriesPageDurations)
{
    LocalForecast prototype;
    // These values differ from the defaults, so an equal result shows that the clone copied them.
    prototype.m_pageDurations = {12.0, 9.0, 7.5};
    const std::shared_ptr<Segment> clone = prototype.CreateNewDerived();
    // A null result means CreateNewDerived built some other Segment type, and the ASSERT stops the
    // test there.
    auto* forecast = dynamic_cast<LocalForecast*>(clone.get());
    ASSERT_NE(forecast, nullptr);
    EXPECT_EQ(forecast->m_pageDurations, prototype.m_pageDurations);
    EXPECT_EQ(forecast->GetName(), "36 hour forecast");
    EXPECT_EQ(forecast->m_title[0], "Local Forecast");
    EXPECT_EQ(forecast->m_noaaLogo.m_position, glm::vec2(356.0f, 39.0f));
    EXPECT_EQ(forecast->m_textX, 70.0f);
    EXPECT_EQ(forecast->m_textTop, 108.0f);

    ConfigData config;
    // A fresh ConfigData gives the line's data sets; the local forecast adds only the home zone
    // forecast to them.
    DataSetCollection expected = SegmentsTest::LineData(config);
    expected.insert(&config.m_home.m_zoneForecast);
    EXPECT_EQ(SegmentsTest::CollectedData(*forecast, config), expected);
}
