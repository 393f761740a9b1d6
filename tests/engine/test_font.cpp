// Bitmap fonts without OpenGL: the glyph table, placing, measuring, wrapping.
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/SpriteFont.h"
#include "support/AllocationCount.h"

using Quorin::FontGlyph;
using Quorin::SpriteFont;

namespace
{

struct Record
{
    int16_t code;
    uint16_t advance, atlasX, atlasY, width, height;
    int16_t xOffset, yOffset;
};

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

std::vector<uint8_t> Table(const std::vector<Record>& records)
{
    std::vector<uint8_t> bytes;
    for (const Record& r : records)
    {
        Put16(bytes, static_cast<uint16_t>(r.code));
        Put16(bytes, r.advance);
        Put16(bytes, r.atlasX);
        Put16(bytes, r.atlasY);
        Put16(bytes, r.width);
        Put16(bytes, r.height);
        Put16(bytes, static_cast<uint16_t>(r.xOffset));
        Put16(bytes, static_cast<uint16_t>(r.yOffset));
    }
    return bytes;
}

FontAsset Asset(const std::string& name, std::vector<uint8_t> table)
{
    FontAsset asset;
    asset.name = name;
    asset.glyphTableSize = table.size();
    asset.glyphTable = std::make_shared<std::vector<uint8_t>>(std::move(table));
    return asset;
}

// The fixture font: letters, digits and some punctuation 10 pixels apart
// (8 wide, 16 high), a space of 5, and a wide 'W' (20 wide, advance 10).
std::vector<Record> FixtureRecords()
{
    std::vector<Record> records;
    uint16_t x = 0;
    auto add = [&](char c, uint16_t advance, uint16_t width, uint16_t height) {
        records.push_back({static_cast<int16_t>(static_cast<int8_t>(c)), advance, x, 0, width,
                           height, 0, 2});
        x = static_cast<uint16_t>(x + 24);
    };
    for (char c = 'A'; c <= 'Z'; ++c)
        if (c != 'W')
            add(c, 10, 8, 16);
    for (char c = 'a'; c <= 'z'; ++c)
        add(c, 10, 8, 16);
    for (char c = '0'; c <= '9'; ++c)
        add(c, 10, 8, 16);
    add('.', 10, 8, 16);
    add('-', 10, 8, 16);
    add(' ', 5, 0, 0);
    add('W', 10, 20, 16);
    return records;
}

SpriteFont FixtureFont(const std::string& name = "fixture")
{
    SpriteFont font;
    font.LoadGlyphs(Asset(name, Table(FixtureRecords())));
    return font;
}

using Pages = SpriteFont::Pages;

Pages Wrap(const SpriteFont& font, const std::string& text, float width, float height = 1000.0f,
           uint64_t lineHeight = 40, float spacing = 0.0f)
{
    Pages pages;
    font.WrapText(text, glm::vec2(width, height), lineHeight, pages, spacing);
    return pages;
}

} // namespace

TEST(SpriteFontTable, ReadsLittleEndianRecordsWithSignedCodes)
{
    SpriteFont font;
    font.LoadGlyphs(Asset("t", Table({
                                   {65, 11, 300, 2, 9, 17, -3, 4},
                                   {-80, 7, 1, 65535, 6, 6, 1, -2}, // the degree sign, 176
                               })));
    const FontGlyph* a = font.GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->advance, 11.0f);
    EXPECT_EQ(a->atlasX, 300.0f);
    EXPECT_EQ(a->atlasY, 2.0f);
    EXPECT_EQ(a->width, 9.0f);
    EXPECT_EQ(a->height, 17.0f);
    EXPECT_EQ(a->xOffset, -3.0f);
    EXPECT_EQ(a->yOffset, 4.0f);

    const FontGlyph* degree = font.GetGlyph(static_cast<char>(176));
    ASSERT_NE(degree, nullptr);
    EXPECT_EQ(degree->atlasY, 65535.0f); // unsigned field
    EXPECT_EQ(degree->yOffset, -2.0f);
    EXPECT_EQ(font.GetGlyphs().count(-80), 1u);
    EXPECT_EQ(font.GetGlyph('B'), nullptr);

    EXPECT_EQ(font.GetLineHeight(), 17);
    EXPECT_EQ(font.GetMinYOffset(), -2);
    EXPECT_EQ(font.GetName(), "t");
}

TEST(SpriteFontTable, FirstRecordOfACodeWinsButEveryHeightCounts)
{
    SpriteFont font;
    font.LoadGlyphs(Asset("t", Table({
                                   {65, 10, 0, 0, 8, 12, 0, 3},
                                   {65, 99, 0, 0, 8, 30, 0, -7},
                               })));
    EXPECT_EQ(font.GetGlyph('A')->advance, 10.0f);
    EXPECT_EQ(font.GetGlyphs().size(), 1u);
    EXPECT_EQ(font.GetLineHeight(), 30);
    EXPECT_EQ(font.GetMinYOffset(), -7);
}

TEST(SpriteFontTable, PartialAndEmptyTables)
{
    // A trailing partial record is ignored.
    std::vector<uint8_t> bytes = Table({{65, 10, 0, 0, 8, 12, 0, 3}, {66, 10, 0, 0, 8, 14, 0, 1}});
    bytes.pop_back();
    SpriteFont cut;
    cut.LoadGlyphs(Asset("t", bytes));
    EXPECT_NE(cut.GetGlyph('A'), nullptr);
    EXPECT_EQ(cut.GetGlyph('B'), nullptr);
    EXPECT_EQ(cut.GetLineHeight(), 12);

    // A stated size beyond the buffer reads only the buffer.
    FontAsset lying = Asset("t", Table({{65, 10, 0, 0, 8, 12, 0, 3}}));
    lying.glyphTableSize = 1 << 20;
    SpriteFont safe;
    safe.LoadGlyphs(lying);
    EXPECT_EQ(safe.GetGlyphs().size(), 1u);

    SpriteFont empty;
    empty.LoadGlyphs(Asset("t", {}));
    EXPECT_TRUE(empty.GetGlyphs().empty());
    EXPECT_EQ(empty.GetLineHeight(), 0);
    EXPECT_EQ(empty.GetMinYOffset(), 5000);
}

TEST(SpriteFontCopy, CopiesGlyphsButNotLineHeightOrTextures)
{
    SpriteFont font = FixtureFont();
    ASSERT_EQ(font.GetLineHeight(), 16);
    ASSERT_EQ(font.GetMinYOffset(), 2);

    SpriteFont copy(font);
    EXPECT_EQ(copy.GetName(), "fixture");
    EXPECT_EQ(copy.GetGlyphs().size(), font.GetGlyphs().size());
    EXPECT_EQ(copy.GetLineHeight(), 0);
    EXPECT_EQ(copy.GetMinYOffset(), 0);
    EXPECT_EQ(copy.GetTexture(), nullptr);
    EXPECT_EQ(copy.GetStringWidth("ABC", 0.0f), 30.0f); // measuring works at once

    SpriteFont assigned;
    assigned = font;
    EXPECT_EQ(assigned.GetGlyphs().size(), font.GetGlyphs().size());
    EXPECT_EQ(assigned.GetLineHeight(), 0);
    EXPECT_EQ(assigned.GetShadowTexture(), nullptr);
}

TEST(SpriteFontMeasure, BasicMeasures)
{
    const SpriteFont font = FixtureFont();
    EXPECT_EQ(font.MeasureString("", 3.0f), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(font.MeasureString("A B", 0.0f), glm::vec2(25.0f, 16.0f));
    EXPECT_EQ(font.MeasureString(" ", 0.0f), glm::vec2(5.0f, 0.0f));
    // One character measures its advance, whatever the spacing.
    for (float spacing : {0.0f, 1.25f, -3.0f, 7.5f})
        EXPECT_EQ(font.GetStringWidth("A", spacing), 10.0f) << spacing;
    // Spacing goes between characters, not after the last.
    EXPECT_EQ(font.GetStringWidth("AB", 2.0f), 22.0f);
    EXPECT_EQ(font.GetStringWidth("ABC", -1.0f), 28.0f);
    EXPECT_EQ(font.GetHalfStringWidth("A B", 0.0f), 13.0f);  // 12.5 rounds away from zero
    EXPECT_EQ(font.GetHalfStringWidth("AB", 2.0f), 11.0f);
}

TEST(SpriteFontMeasure, FractionalSpacingIsCarriedFromGlyphToGlyph)
{
    const SpriteFont font = FixtureFont();
    struct Case
    {
        float spacing;
        std::vector<float> extras;
    };
    const Case cases[] = {
        {1.25f, {1, 2, 1, 1, 1, 2, 1, 1}},
        {0.5f, {1, 0, 1, 0}},
        {-0.5f, {-1, 0, -1, 0}},
    };
    for (const Case& c : cases)
    {
        glm::vec2 pen(0.0f);
        float carry = c.spacing;
        float expected = 0.0f;
        for (float extra : c.extras)
        {
            glm::vec4 source;
            const glm::vec2 at = font.PlaceGlyph('A', pen, &source, carry, c.spacing, false);
            EXPECT_EQ(at.x, expected) << c.spacing;
            EXPECT_EQ(at.y, 2.0f);
            expected += 10.0f + extra;
        }
        EXPECT_EQ(pen.x, expected) << c.spacing;
    }
    // Measuring follows the same rule: 7 gaps of 1, 2, 1, 1, 1, 2, 1.
    EXPECT_EQ(font.GetStringWidth("AAAAAAAA", 1.25f), 89.0f);
}

TEST(SpriteFontMeasure, WideGlyphPushesTheNextAndIsPaidBack)
{
    const SpriteFont font = FixtureFont();
    glm::vec2 pen(0.0f);
    float carry = 0.0f;
    std::vector<float> xs;
    for (char c : std::string("WAB"))
        xs.push_back(font.PlaceGlyph(c, pen, nullptr, carry, 0.0f, false).x);
    EXPECT_EQ(xs, (std::vector<float>{0.0f, 15.0f, 20.0f}));
    EXPECT_EQ(font.GetStringWidth("W", 0.0f), 10.0f); // no push after the last
    EXPECT_EQ(font.GetStringWidth("WA", 0.0f), 25.0f);
}

TEST(SpriteFontMeasure, MissingCharacterCountsTwentyAndWarnsOncePerFont)
{
    const SpriteFont font = FixtureFont("fixture-missing");
    const SpriteFont other = FixtureFont("fixture-other");
    testing::internal::CaptureStderr();
    EXPECT_EQ(font.MeasureString("A#B", 0.0f), glm::vec2(40.0f, 16.0f));
    EXPECT_EQ(font.MeasureString("#", 0.0f), glm::vec2(20.0f, 0.0f));
    EXPECT_EQ(font.MeasureString("##", 0.0f), glm::vec2(40.0f, 0.0f));
    other.GetStringWidth("#", 0.0f);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors,
              "WARNING: Character '#' (#35) does not exist in fixture-missing\n"
              "WARNING: Character '#' (#35) does not exist in fixture-other\n");

    glm::vec2 pen(5.0f, 7.0f);
    float carry = 0.75f;
    glm::vec4 source(1.0f);
    const glm::vec2 at = font.PlaceGlyph('#', pen, &source, carry, 0.75f, false);
    EXPECT_EQ(at, glm::vec2(5.0f, 7.0f));
    EXPECT_EQ(pen, glm::vec2(25.0f, 7.0f));
    EXPECT_EQ(source, glm::vec4(0.0f));
    EXPECT_EQ(carry, 0.75f);
}

// Server texts come in UTF-8. A character of several bytes is one character:
// the degree sign is the fonts' own (176), dashes, the minus sign, curly
// quotes and the no-break space are drawn as their plain forms, a byte-order
// mark as nothing, and any other character the font lacks as one blank (20),
// not one for each of its bytes. A byte outside a well-formed sequence is a
// character of its own, as the program's own texts use 176.
TEST(SpriteFontMeasure, AUtf8CharacterIsOneCharacter)
{
    std::vector<Record> records = FixtureRecords();
    records.push_back({static_cast<int16_t>(static_cast<int8_t>(176)), 7, 0, 24, 6, 16, 0, 2});
    records.push_back({'"', 6, 24, 24, 5, 16, 0, 2});
    records.push_back({'\'', 3, 48, 24, 2, 16, 0, 2});
    SpriteFont font;
    font.LoadGlyphs(Asset("fixture-utf8", Table(records)));
    const struct
    {
        const char* text;
        float width;
    } cases[] = {
        {"72\xC2\xB0", 27.0f},                      // degree sign
        {"72\xB0", 27.0f},                           // the same byte in the program's texts
        {"\xE2\x80\x93" "5 \xE2\x80\x94 \xE2\x88\x92" "5", 60.0f}, // en dash, em dash, minus sign
        {"\xE2\x80\x9C" "A\xE2\x80\x9D \xE2\x80\x98" "B\xE2\x80\x99", 43.0f}, // curly quotes
        {"A\xC2\xA0" "B", 25.0f},                    // no-break space
        {"\xEF\xBB\xBF" "AB", 20.0f},               // byte-order mark
        {"CA\xC3\x97ON", 60.0f},                     // a character the font lacks: one blank
        {"\xE2\x98\x85\xF0\x9F\x8C\xA7", 40.0f}, // three and four bytes: one blank each
        {"A\xC3" "B", 40.0f},                         // a cut sequence: its byte is a blank
        {"\xC0\xAF", 40.0f},                          // an overlong sequence: two bytes, two blanks
    };
    testing::internal::CaptureStderr();
    for (const auto& c : cases)
        EXPECT_EQ(font.GetStringWidth(c.text, 0.0f), c.width) << c.text;

    // Lines are never cut inside a character: three blanks fit a line of 70.
    const std::string blanks = "\xC3\x97\xC3\x97\xC3\x97\xC3\x97\xC3\x97";
    EXPECT_EQ(Wrap(font, blanks, 70.0f), (Pages{{"\xC3\x97\xC3\x97\xC3\x97", "\xC3\x97\xC3\x97"}}));
    EXPECT_EQ(Wrap(font, "\xE2\x80\x94\xE2\x80\x94", 5.0f), (Pages{{"\xE2\x80\x94", "\xE2\x80\x94"}}));
    testing::internal::GetCapturedStderr();
}

// A letter with a diacritic is drawn as its base letter and an ellipsis as
// three dots: the text measures, at any letter spacing, as its plain form
// does, so that it is centred and right-aligned where it is drawn. Only a
// character with no plain form is a blank. Wrapping keeps the three dots of
// an ellipsis together.
TEST(SpriteFontMeasure, LettersAndTheEllipsisMeasureAsTheirPlainForms)
{
    const SpriteFont font = FixtureFont("fixture-plain-forms");
    const struct
    {
        const char* text;
        const char* plain;
    } cases[] = {
        {"Caf\xC3\xA9 au lait", "Cafe au lait"},
        {"Espa\xC3\xB1ola", "Espanola"},
        {"\xC3\x85LESUND \xC5\x81\xC3\x93" "D\xC5\xB9", "ALESUND LODZ"},
        {"\xC3\x86on \xC5\x93uvre Stra\xC3\x9F" "e", "AEon oeuvre Strasse"},
        {"Snow\xE2\x80\xA6Heavy", "Snow...Heavy"},
        {"Rain\xE2\x80\xA6", "Rain..."},
        {"\xE2\x80\xA6", "..."},
    };
    testing::internal::CaptureStderr();
    for (const auto& c : cases)
        for (const float spacing : {0.0f, 1.25f, -0.582f})
            EXPECT_EQ(font.MeasureString(c.text, spacing), font.MeasureString(c.plain, spacing))
                << c.text << " at " << spacing;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // "Snow" and the ellipsis are 70 wide: the line is cut after it, never
    // between its dots.
    EXPECT_EQ(Wrap(font, "Snow\xE2\x80\xA6Heavy", 75.0f), (Pages{{"Snow\xE2\x80\xA6", "Heavy"}}));
    EXPECT_EQ(Wrap(font, "Snow\xE2\x80\xA6", 65.0f), (Pages{{"Snow", "\xE2\x80\xA6"}}));
}

// A font object remembers which characters it has warned about; a font that
// takes another name (loaded again or assigned) warns under the new name.
TEST(SpriteFontMeasure, AFontUnderANewNameWarnsUnderThatName)
{
    SpriteFont font = FixtureFont("fixture-first-name");
    testing::internal::CaptureStderr();
    font.GetStringWidth("##", 0.0f);
    font.LoadGlyphs(Asset("fixture-second-name", Table(FixtureRecords())));
    font.GetStringWidth("#", 0.0f);
    SpriteFont copy(font);
    copy.GetStringWidth("#", 0.0f);
    copy = FixtureFont("fixture-third-name");
    copy.GetStringWidth("#", 0.0f);
    font.GetStringWidth("#", 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: Character '#' (#35) does not exist in fixture-first-name\n"
              "WARNING: Character '#' (#35) does not exist in fixture-second-name\n"
              "WARNING: Character '#' (#35) does not exist in fixture-third-name\n");
}

TEST(SpriteFontWrap, EmptyTextGivesOnePageWithOneEmptyLine)
{
    EXPECT_EQ(Wrap(FixtureFont(), "", 100.0f), (Pages{{""}}));
}

TEST(SpriteFontWrap, LinesKeepTheirSeparators)
{
    const SpriteFont font = FixtureFont();
    struct Case
    {
        std::string text;
        float width;
        Pages expected;
    };
    const Case cases[] = {
        {"AAA BBB CCC", 200.0f, {{"AAA BBB CCC"}}},
        {"AAA BBB CCC", 75.0f, {{"AAA BBB ", "CCC"}}},
        // The line fits without its space: the space is dropped.
        {"AAA BBB CCC", 68.0f, {{"AAA BBB", "CCC"}}},
        // Hyphens and "..." are break points that stay on the first line.
        {"AB CD-EFGH", 60.0f, {{"AB CD-", "EFGH"}}},
        {"AB CD...EFGH", 80.0f, {{"AB CD...", "EFGH"}}},
        // The storm word breaks after THUNDER when that fits.
        {"A THUNDERSTORMS.", 100.0f, {{"A THUNDER-", "STORMS."}}},
        {"A THUNDERSTORMS B", 100.0f, {{"A THUNDER-", "STORMS B"}}},
        // Odd spacing: runs of spaces collapse, a leading "..." is dropped,
        // a leading "-" is kept.
        {"A   B", 200.0f, {{"A B"}}},
        {"...ABC D", 200.0f, {{"ABC D"}}},
        {"-AB", 200.0f, {{"-AB"}}},
        // A word ending in "..." keeps the blank after it.
        {"AB... CD", 200.0f, {{"AB... CD"}}},
        {"AB... CD", 60.0f, {{"AB... ", "CD"}}},
        {"AB...", 200.0f, {{"AB..."}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wrap(font, c.text, c.width), c.expected) << c.text;
}

TEST(SpriteFontWrap, LongWordsAreCutAndCuttingAlwaysMovesOn)
{
    const SpriteFont font = FixtureFont();
    EXPECT_EQ(Wrap(font, "Z ABCDEFGHIJKLMNOPQRSTUVXY", 100.0f),
              (Pages{{"Z ", "ABCDEFGHIJ", "KLMNOPQRST", "UVXY"}}));
    // Narrower than any character: one character per line.
    EXPECT_EQ(Wrap(font, "ABC", 5.0f), (Pages{{"A", "B", "C"}}));
    EXPECT_EQ(Wrap(font, "AB CD", 0.0f), (Pages{{"A", "B", " ", "C", "D"}}));
    EXPECT_EQ(Wrap(font, "AB", -10.0f), (Pages{{"A", "B"}}));
}

TEST(SpriteFontWrap, PagesBreakByLineHeight)
{
    const SpriteFont font = FixtureFont();
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += (i ? " " : "") + std::string("AAAA");
    const Pages pages = Wrap(font, text, 45.0f, 281.0f, 40);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].size(), 8u);
    EXPECT_EQ(pages[1].size(), 8u);
    EXPECT_EQ(pages[2].size(), 4u);
    EXPECT_EQ(pages[0][0], "AAAA ");
    EXPECT_EQ(pages[2][3], "AAAA");

    // A line height of all ones sets no limit: the product wraps around.
    const Pages one = Wrap(font, text, 45.0f, FLT_MAX, std::numeric_limits<uint64_t>::max());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 20u);

    // Appends to what the caller already has.
    Pages existing{{"x"}};
    font.WrapText("AB", glm::vec2(100.0f, 100.0f), 40, existing, 0.0f);
    EXPECT_EQ(existing, (Pages{{"x"}, {"AB"}}));
}

TEST(SpriteFontWrap, AllOnesLineHeightSetsNoPageLimitWhateverTheBoxHeight)
{
    const SpriteFont font = FixtureFont();
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += (i ? " " : "") + std::string("AAAA");
    for (float height : {0.0f, 281.0f, 1.0e8f})
    {
        const Pages pages = Wrap(font, text, 45.0f, height, SpriteFont::NoPageLimit);
        ASSERT_EQ(pages.size(), 1u) << height;
        EXPECT_EQ(pages[0].size(), 20u) << height;
    }
    // A large but finite line height still pages, one line per page.
    const Pages big = Wrap(font, "AAAA AAAA AAAA", 45.0f, 281.0f, uint64_t(1) << 63);
    EXPECT_EQ(big, (Pages{{"AAAA "}, {"AAAA "}, {"AAAA"}}));
}

// Cutting a long word used to measure every prefix of the rest of the word
// for every piece: an 80,000-character word took billions of glyph
// placements. Now each piece stops at the first character that does not fit.
TEST(SpriteFontWrap, CuttingALongWordPlacesEachGlyphAFewTimesOnly)
{
    const SpriteFont font = FixtureFont();
    const size_t length = 80000;
    const std::string word(length, 'A');
    const uint64_t before = font.GetPlacedGlyphCount();
    const Pages pages = Wrap(font, word, 100.0f, 1000.0f, SpriteFont::NoPageLimit);
    const uint64_t placed = font.GetPlacedGlyphCount() - before;
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), length / 10);
    for (const std::string& line : pages[0])
        ASSERT_EQ(line, "AAAAAAAAAA");
    EXPECT_LT(placed, 10 * length);
}

// A line of many short words in a wide box was measured whole again for
// every word: 20,000 two-letter words took hundreds of millions of glyph
// placements. The open line's width now grows with each word.
TEST(SpriteFontWrap, ALongLineOfShortWordsPlacesEachGlyphAFewTimesOnly)
{
    const SpriteFont font = FixtureFont();
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "AB ";
    text.pop_back();
    const uint64_t before = font.GetPlacedGlyphCount();
    const Pages pages = Wrap(font, text, 1.0e7f, 1000.0f, SpriteFont::NoPageLimit);
    const uint64_t placed = font.GetPlacedGlyphCount() - before;
    ASSERT_EQ(pages, (Pages{{text}}));
    EXPECT_LT(placed, 10 * text.size());
    // The same words in a narrow box still fill each line as before.
    EXPECT_EQ(Wrap(font, "AB AB AB AB", 55.0f, 1000.0f, SpriteFont::NoPageLimit),
              (Pages{{"AB AB ", "AB AB"}}));
}

// A text was cut into all its pieces (words, the parts between "..." and
// hyphens) at once, each piece keeping four strings, before the first line
// was made: a megabyte of hyphens held 470 MB at its peak. The pieces
// are now taken one at a time as the lines fill.
TEST(SpriteFontWrap, AMegabyteOfShortPiecesHoldsLittleMoreThanItsLines)
{
    const SpriteFont font = FixtureFont();
    const size_t size = 1024 * 1024;
    for (const std::string unit : {"-", "A-", "A ", " ", "A..."})
    {
        std::string text;
        while (text.size() + unit.size() <= size)
            text += unit;
        Pages pages;
        const int64_t peak = allocationcount::PeakBytesHeldBy(
            [&] { pages = Wrap(font, text, 500.0f, 1000.0f, SpriteFont::NoPageLimit); });
        ASSERT_EQ(pages.size(), 1u) << unit;
        // Every character but the blanks dropped at the ends of lines is kept.
        size_t kept = 0;
        for (const std::string& line : pages[0])
        {
            ASSERT_LE(font.GetStringWidth(line, 0.0f), 500.0f) << unit;
            kept += line.size();
        }
        if (unit != " ")
        {
            EXPECT_GE(kept, text.size() - pages[0].size()) << unit;
        }
        EXPECT_LT(peak, static_cast<int64_t>(8 * text.size())) << "bytes held at the peak for \"" << unit << '"';
    }
}

TEST(SpriteFontWrap, LetterSpacingCountsInLineWidths)
{
    const SpriteFont font = FixtureFont();
    // "AAA BBB" is 65 wide without spacing, 65 + 6 x 2 = 77 with 2.
    EXPECT_EQ(Wrap(font, "AAA BBB", 75.0f, 1000.0f, 40, 0.0f), (Pages{{"AAA BBB"}}));
    EXPECT_EQ(Wrap(font, "AAA BBB", 75.0f, 1000.0f, 40, 2.0f), (Pages{{"AAA ", "BBB"}}));
}
