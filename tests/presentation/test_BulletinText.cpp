// Bulletin texts made ready for the warning crawl (one line) and the
// vertical bulletin scroll (reflowed lines), with the scroll font's glyphs
// read from the Data.000 that the build packs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SpriteFont.h"
#include "foundation/DataManager.h"
#include "presentation/BulletinText.h"
#include "presentation/Segment.h"

using Lines = std::vector<std::string>;

// Each row pairs an input with its crawl line: a line feed counts as a space, and any run of
// spaces and line feeds becomes one space. For example, "A \n B" gives "A B" because space, line
// feed and space form one run, and "\nFIRST" gives " FIRST" because the lone line feed becomes the
// leading space. Tabs, carriage returns, letter case and single edge spaces pass through
// unchanged.
TEST(BulletinCrawlLine, LineFeedsAndRunsOfSpacesBecomeOneSpaceAndNothingElseChanges)
{
    const struct
    {
        const char* text;
        const char* line;
    } cases[] = {
        {"TORNADO\nWARNING   FOR  POLK COUNTY", "TORNADO WARNING FOR POLK COUNTY"},
        {"ONE TWO", "ONE TWO"},
        {" LEADING AND TRAILING ", " LEADING AND TRAILING "},
        {"\nFIRST", " FIRST"},
        {"A \n B", "A B"},
        {"TABS\tAND\rRETURNS STAY", "TABS\tAND\rRETURNS STAY"},
        {"lower case stays", "lower case stays"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        // Streaming the input names the failing row, since the loop otherwise reports only the two
        // strings.
        EXPECT_EQ(bulletin_text::CrawlLine(c.text), c.line) << c.text;
    }
}

TEST(BulletinBound, AnAbsurdlyLongTextIsCutNeverInsideACharacter)
{
    const std::string shortText(100, 'A');
    EXPECT_EQ(bulletin_text::Bounded(shortText), shortText);

    // The text is forty bounds long and has no spaces to collapse. Both Bounded and CrawlLine must
    // therefore return exactly MaxLength bytes, so CrawlLine applies the same bound.
    const std::string huge(bulletin_text::MaxLength * 40, 'W');
    EXPECT_EQ(bulletin_text::Bounded(huge).size(), bulletin_text::MaxLength);
    EXPECT_EQ(bulletin_text::CrawlLine(huge).size(), bulletin_text::MaxLength);

    // A three-byte character across the bound goes whole.
    std::string straddling(bulletin_text::MaxLength - 1, 'A');
    // The last 'A' sits at byte MaxLength - 2. The three-byte character then covers bytes
    // MaxLength - 1 to MaxLength + 1, past the bound. It is dropped whole, so the result is one
    // byte shorter than MaxLength instead of ending in a partial sequence.
    straddling += "\xE2\x80\x94 AND MORE";
    EXPECT_EQ(bulletin_text::Bounded(straddling), std::string(bulletin_text::MaxLength - 1, 'A'));
}

namespace
{

// The suite opens the packed data once and loads the scroll font's glyphs only if that succeeded.
// Each test then asserts the stored error is empty, so a missing data file fails every test
// instead of measuring with an unloaded font.
class ScrollReflow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Open reports failure as a non-empty error text, and the empty-string check treats
        // anything else as success.
        s_error = DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/");
        if (s_error.empty())
            s_font.LoadGlyphs(DataManager::GetFont("tarnixa"));
    }
    static void TearDownTestSuite() { DataManager::Close(); }

    void SetUp() override { ASSERT_EQ(s_error, ""); }

    static Lines Reflow(const std::string& text)
    {
        // Reflow and Wrap share the font and BulletinTextSpacing, so the widths they measure
        // agree.
        return bulletin_text::ScrollLines(text, s_font, Segment::BulletinTextSpacing);
    }

    // The font's own wrap of one raw line.
    static Lines Wrap(const std::string& text)
    {
        Quorin::SpriteFont::Pages pages;
        // A height of 1e30 and NoPageLimit keep the wrap from stopping on height. Every wrapped
        // line lands in some page, and the loop below flattens the pages into one list.
        s_font.WrapText(text, glm::vec2(bulletin_text::WrapWidth, 1e30f), Quorin::SpriteFont::NoPageLimit, pages,
                        Segment::BulletinTextSpacing);
        Lines lines;
        for (const auto& page : pages)
            lines.insert(lines.end(), page.begin(), page.end());
        return lines;
    }

    static inline std::string s_error;
    static inline Quorin::SpriteFont s_font;
};

} // namespace

// A starred line shorter than the carry limit is joined to the next line with one space. The carry
// ends with its trailing space kept when the next line is starred or empty. "NATIONAL WEATHER
// SERVICE" breaks a carry until a line with a three- or four-digit issue time has passed.
TEST_F(ScrollReflow, ShortLinesStarsHeadersAndEmptyLines)
{
    const struct
    {
        const char* what;
        const char* text;
        Lines lines;
    } cases[] = {
        {"two short lines stay two", "AAAAAAAAAA\nBBBBBBBBBBBB", {"AAAAAAAAAA", "BBBBBBBBBBBB"}},
        {"pieces are trimmed", "  \tPADDED\t \n NEXT ", {"PADDED", "NEXT"}},
        {"an empty raw line stays", "ABOVE\n\nBELOW", {"ABOVE", "", "BELOW"}},
        {"a short starred line is carried into the next", "* WIND\nGUSTS TO 60", {"* WIND GUSTS TO 60"}},
        {"a carry ends before a starred line and keeps its space", "* HAIL\n* WIND", {"* HAIL ", "* WIND "}},
        {"a carry ends before an empty line", "* HAIL\n\nAFTER", {"* HAIL ", "", "AFTER"}},
        {"the office line breaks before the issue time",
         "* NOTE\nNATIONAL WEATHER SERVICE\n1010 AM CDT MON JUN 3 2024",
         {"* NOTE ", "NATIONAL WEATHER SERVICE", "1010 AM CDT MON JUN 3 2024"}},
        {"after the issue time the office line joins",
         "1010 AM CDT MON JUN 3 2024\n* NOTE\nNATIONAL WEATHER SERVICE",
         {"1010 AM CDT MON JUN 3 2024", "* NOTE NATIONAL WEATHER SERVICE"}},
        {"a three-digit issue time ends the header too", "955 PM CST SUN DEC 1 2024\n* A\nNATIONAL WEATHER SERVICE",
         {"955 PM CST SUN DEC 1 2024", "* A NATIONAL WEATHER SERVICE"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Reflow(c.text), c.lines) << c.what;
    }
}

TEST_F(ScrollReflow, ALongLineWrapsAndItsShortLastLineJoinsTheNext)
{
    const std::string longLine = "THE STORM WILL MOVE EAST ACROSS THE COUNTY AT FORTY MILES AN HOUR";
    // The font's own wrap gives the expected lines, so the test holds for any glyph widths in the
    // packed font.
    const Lines wrapped = Wrap(longLine);
    ASSERT_GE(wrapped.size(), 2u);
    const Lines lines = Reflow(longLine + "\nTAKE COVER");
    Lines expected(wrapped.begin(), wrapped.end() - 1);
    // The wrap's last line joins "TAKE COVER" only while its byte length is below CarryLimit;
    // otherwise the two lines stand apart.
    if (wrapped.back().size() >= bulletin_text::CarryLimit)
    {
        expected.push_back(wrapped.back());
        expected.push_back("TAKE COVER");
    }
    else
    {
        expected.push_back(wrapped.back() + " TAKE COVER");
    }
    EXPECT_EQ(lines, expected);
    for (const std::string& line : lines)
    {
        EXPECT_LE(s_font.GetStringWidth(line, Segment::BulletinTextSpacing), bulletin_text::WrapWidth) << line;
    }
}

TEST_F(ScrollReflow, BlankTextsGiveNoLinesAndForeignCharactersStay)
{
    // Texts of only spaces, tabs, returns and line feeds give no lines at all. By contrast, an
    // empty line between two text lines is kept.
    for (const char* blank : {"", " ", "\n\n", " \t\r\n "})
    {
        EXPECT_TRUE(Reflow(blank).empty()) << '"' << blank << '"';
    }
    // Characters the font lacks are kept for the font to draw as its blank.
    const Lines lines = Reflow("CAF\xC3\x89 \x01\x7F\n\xFF");
    EXPECT_EQ(lines, (Lines{"CAF\xC3\x89 \x01\x7F", "\xFF"}));

    // An unbroken run of X, four bounds long, is first cut to MaxLength bytes and then split by
    // width into several lines.
    const Lines bounded = Reflow(std::string(bulletin_text::MaxLength * 4, 'X'));
    size_t characters = 0;
    for (const std::string& line : bounded)
        characters += line.size();
    EXPECT_LE(characters, bulletin_text::MaxLength);
    EXPECT_GT(bounded.size(), 1u);
}

TEST_F(ScrollReflow, ShortLinesWithCharactersTheFontLacksStillFitTheWidth)
{
    // At most 32 bytes each, so short enough to stand or join as they are,
    // but every character the font lacks draws as a blank wider than a
    // letter: the guillemets of a text in Latin-1 (a byte each) take these
    // lines past the scroll's width.
    const struct
    {
        const char* what;
        const char* text;
    } cases[] = {
        {"one line of its own", "\xAB\xAB\xAB" "LOWS 5 TO 10 NEAR I80 NOW.\xBB\xBB\xBB"},
        {"a line joined to a carry",
         "THE STORM WILL MOVE EAST ACROSS THE COUNTY AT FORTY MILES AN HOUR\n\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB"
         "TAKE COVER\xBB\xBB\xBB\xBB\xBB\xBB\xBB\xBB"},
    };
    for (const auto& c : cases)
    {
        // Both cases stay under the carry limit by bytes. Only the width check against WrapWidth
        // can split them, because the font's blanks for the guillemet bytes are wider than
        // letters.
        const Lines lines = Reflow(c.text);
        ASSERT_FALSE(lines.empty()) << c.what;
        std::string shown;
        for (const std::string& line : lines)
        {
            EXPECT_LE(s_font.GetStringWidth(line, Segment::BulletinTextSpacing), bulletin_text::WrapWidth)
                << c.what << ": \"" << line << '"';
            shown += line;
        }
        // Nothing but blanks lost on the way.
        std::string text = c.text;
        // Line feeds and spaces are removed from the input, and spaces from the output. What
        // remains must match, so reflow may only move or drop blanks, never lose, add or reorder
        // other bytes.
        std::erase(text, ' ');
        std::erase(text, '\n');
        std::erase(shown, ' ');
        EXPECT_EQ(shown, text) << c.what;
    }
}
