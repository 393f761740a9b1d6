// The NWS text segment without a window: timed pages, durations, the
// narration that must fit all pages, and the centring of headline
// paragraphs (a font with metrics only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RenderManager.h"
#include "locations/Song.h"
#include "presentation/NWS_Segment.h"
#include "support/TestFont.h"
#include "support/TestSegment.h"

using namespace PresentationTest;

namespace
{

constexpr double Tick = 1.0 / 32.0;

// A text screen whose line and clock stay out of the way.
struct Pages : TestNWSSegment
{
    Pages(double p1, double p2, double p3, uint32_t count = 3)
    {
        m_hideLDL = true;
        m_hideClock = true;
        m_pageDurations = {p1, p2, p3};
        m_pageCount = count;
        UpdateTotalDuration();
    }
};

// Ticks until the segment is done; the elapsed times at which pages turned.
std::vector<double> PlayThrough(NWS_Segment& s)
{
    std::vector<double> turns;
    uint32_t page = s.m_page;
    while (!s.IsDone())
    {
        s.Update(Tick);
        if (s.m_page != page)
        {
            turns.push_back(s.m_elapsed);
            page = s.m_page;
        }
    }
    return turns;
}

} // namespace

TEST(NWSPages, ThreePagesTurnJustAfterTheirTimes)
{
    Pages s(10, 10, 10);
    EXPECT_EQ(s.m_totalDuration, 30.0);
    const std::vector<double> turns = PlayThrough(s);
    EXPECT_EQ(turns, (std::vector<double>{10.03125, 20.03125}));
    EXPECT_DOUBLE_EQ(s.m_elapsed, 30.03125);
    EXPECT_GT(s.GetOverrun(), 0.0);
    EXPECT_EQ(s.m_page, 2u);
}

TEST(NWSPages, OnePageNeverTurns)
{
    Pages s(12, 10, 8, 1);
    EXPECT_EQ(s.m_totalDuration, 12.0);
    EXPECT_TRUE(PlayThrough(s).empty());
    Pages none(12, 10, 8, 0);
    EXPECT_EQ(none.m_totalDuration, 0.0);
}

TEST(NWSPages, TheRemainderCarriesIntoTheNextPage)
{
    Pages s(10, 10, 10);
    s.Update(10.0);
    EXPECT_EQ(s.m_page, 0u);
    s.m_textDone = true;
    s.Update(0.3);
    EXPECT_EQ(s.m_page, 1u);
    EXPECT_NEAR(s.m_pageClock, 0.3, 1e-12);
    EXPECT_FALSE(s.m_textDone) << "the text pass runs again";
    // At most one turn per tick, however large.
    s.Update(25.0);
    EXPECT_EQ(s.m_page, 2u);
}

TEST(NWSPages, TheFrameBeforeTheTurnShowsTheNextPage)
{
    Pages s(10, 10, 10);
    Quorin::RenderManager noWindow;
    s.Update(9.99);
    s.m_textDone = true;
    s.PreRender(noWindow, 0.005);
    EXPECT_EQ(s.m_renderPage, 0u);
    EXPECT_TRUE(s.m_textDone);
    s.PreRender(noWindow, 0.02);
    EXPECT_EQ(s.m_renderPage, 1u);
    EXPECT_FALSE(s.m_textDone);
    EXPECT_EQ(s.m_page, 0u);
}

TEST(NWSPages, Durations)
{
    Pages s(12, 10, 8);
    s.m_duration = 12;
    EXPECT_EQ(s.GetDuration(2), 22.0);
    EXPECT_EQ(s.GetDuration(5), 30.0);
    EXPECT_EQ(s.GetDuration(0), 0.0);
    EXPECT_EQ(s.GetDuration(-1), 12.0);
    EXPECT_EQ(s.GetShowingDuration(), 30.0);

    Pages copy(1, 1, 1);
    copy.CopyPageDurations(s);
    EXPECT_EQ(copy.m_pageDurations, (std::array<double, 3>{12, 10, 8}));
    auto clone = std::static_pointer_cast<NWS_Segment>(s.CreateNewDerived());
    EXPECT_EQ(clone->m_pageDurations, (std::array<double, 3>{12, 10, 8}));
}

TEST(NWSPages, ANarrationFitsIntoAllPagesNotJustTheFirst)
{
    SoundEngine engine(Quorin::Audio::OutputMode::Manual);
    engine.Init();
    Song song("narration-test");
    song.m_narrationEnabled = 1;
    Segment::NarrationSettings = &song;

    // The factory gives the first page's time as the duration: 10 s, while
    // the screen plays 30 s. A 12-second narration fits the whole showing.
    Pages s(10, 10, 10);
    s.m_duration = 10;
    s.m_narrationSound = engine.CreateSoundFromMemory(SilentWav(12000));
    for (int i = 0; i < 32; ++i)
        s.Update(Tick);
    EXPECT_TRUE(s.m_narrationStarted);

    Pages shortShow(10, 2, 1, 1);
    shortShow.m_narrationSound = engine.CreateSoundFromMemory(SilentWav(12000));
    for (int i = 0; i < 32; ++i)
        shortShow.Update(Tick);
    EXPECT_FALSE(shortShow.m_narrationStarted);
    Segment::NarrationSettings = nullptr;
}

TEST(NWSText, NoPageIsReadBeyondThoseBuilt)
{
    // A preview builds one page but counts three; a frame after the first
    // turn asks for page 1.
    Pages s(1, 1, 1);
    s.m_pages = {{"ONLY PAGE"}};
    s.m_renderPage = 1;
    Quorin::RenderManager noWindow;
    s.RenderText(noWindow); // titles have no font yet, the page is missing
    EXPECT_FALSE(s.m_textBegun);
}

namespace
{

class Paragraphs : public ::testing::Test
{
protected:
    void SetUp() override { LoadMetricsFont(m_segment.m_dataFont); }

    std::vector<std::string> Format(const std::vector<std::string>& paragraphs, bool star)
    {
        std::vector<std::string> out;
        m_segment.FormatParagraphs(paragraphs, out, star);
        return out;
    }

    static std::string Blanks(size_t n) { return std::string(n, ' '); }

    TestNWSSegment m_segment;
};

} // namespace

// Widths in the metrics font at the data spacing (-0.582, carried from glyph
// to glyph): "    " is 18 pixels, "*  *" 28, "AB" 19, "A A" 24, a blank 5.
// Usable width 508 - 18 = 490 plain, 480 with stars.

TEST_F(Paragraphs, OneLineParagraphsAreCentredWithALineBetween)
{
    // (490 - 19) / 5 / 2 = 47.1 blanks on each side.
    EXPECT_EQ(Format({"AB", "AB"}, false),
              (std::vector<std::string>{"  " + Blanks(47) + "AB" + Blanks(47) + "  ", "",
                                        "  " + Blanks(47) + "AB" + Blanks(47) + "  "}));
}

TEST_F(Paragraphs, HalfABlankOrMoreGoesBeforeTheLine)
{
    // (490 - 24) / 5 / 2 = 46.6: 47 blanks before, 46 after.
    EXPECT_EQ(Format({"A A"}, false), (std::vector<std::string>{"  " + Blanks(47) + "A A" + Blanks(46) + "  "}));
}

TEST_F(Paragraphs, StarsFrameEveryLineButTheEmptyOnes)
{
    // (480 - 19) / 5 / 2 = 46.1.
    const std::vector<std::string> lines = Format({"AB", "AB"}, true);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "* " + Blanks(46) + "AB" + Blanks(46) + " *");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], lines[0]);
}

TEST_F(Paragraphs, LongParagraphsWrapAndGoBeforeWhatIsThere)
{
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "WORD ";
    std::vector<std::string> out{"FIRST LINE OF THE PAGE"};
    m_segment.FormatParagraphs({words, "END"}, out, true);
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out.back(), "FIRST LINE OF THE PAGE");
    const size_t paragraphLines = out.size() - 3; // then the separator, "END", the page's line
    EXPECT_EQ(paragraphLines, 3u);
    for (size_t i = 0; i < paragraphLines; ++i)
    {
        EXPECT_EQ(out[i].substr(0, 2), "* ") << i;
        EXPECT_EQ(out[i].substr(out[i].size() - 2), " *") << i;
        EXPECT_NE(out[i].find("WORD"), std::string::npos) << i;
    }
    EXPECT_EQ(out[paragraphLines], "");
}
