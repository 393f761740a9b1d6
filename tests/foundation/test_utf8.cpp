// Server characters as the fonts draw them: the font characters that stand
// for each, and widths and cuts counted in those.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Utf8.h"

namespace
{

// The font characters a whole text is drawn as, a blank as "_".
std::string Drawn(std::string_view text)
{
    std::string drawn;
    for (size_t at = 0; at < text.size();)
    {
        const Utf8Drawn character = Utf8DrawnAt(text, at);
        drawn += character.known ? std::string(character.glyphs) : std::string("_");
        at += character.length;
    }
    return drawn;
}

} // namespace

// A letter with a diacritic draws as its base letter, a ligature or a letter
// of its own as its plain spelling, an ellipsis as three dots; a character
// with no such form is one blank, and the stand-ins of dashes, quotes and
// spaces stay as they were.
TEST(Utf8Drawn, LettersDrawAsTheirBaseLetters)
{
    const struct
    {
        const char* text;
        const char* drawn;
    } cases[] = {
        {"Caf\xC3\xA9 au lait", "Cafe au lait"},
        {"\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB \xC3\xA1\xC3\xA0\xC3\xA2\xC3\xA4\xC3\xA3\xC3\xA5", "eeee aaaaaa"},
        {"\xC3\xA7\xC3\xB1 \xC3\xB3\xC3\xB2\xC3\xB4\xC3\xB6\xC3\xB5\xC3\xB8", "cn oooooo"},
        {"\xC3\xBA\xC3\xB9\xC3\xBB\xC3\xBC \xC3\xBD\xC3\xBF \xC3\xAD\xC3\xAC\xC3\xAE\xC3\xAF", "uuuu yy iiii"},
        {"\xC3\x89\xC3\x88\xC3\x8A\xC3\x8B \xC3\x81\xC3\x80\xC3\x82\xC3\x84\xC3\x83\xC3\x85", "EEEE AAAAAA"},
        {"\xC3\x87\xC3\x91 \xC3\x93\xC3\x92\xC3\x94\xC3\x96\xC3\x95\xC3\x98", "CN OOOOOO"},
        {"\xC3\x9A\xC3\x99\xC3\x9B\xC3\x9C \xC3\x9D\xC5\xB8 \xC3\x8D\xC3\x8C\xC3\x8E\xC3\x8F", "UUUU YY IIII"},
        {"\xC5\x93 \xC5\x92 \xC3\xA6 \xC3\x86 \xC3\x9F", "oe OE ae AE ss"},
        // Latin Extended-A: Polish, Czech, Turkish, Hungarian, Maltese.
        {"\xC5\x81\xC3\xB3\xC5\xBA", "Loz"},
        {"Plze\xC5\x88 \xC4\x8D\xC5\x99", "Plzen cr"},
        {"\xC4\xB0stanbul \xC4\x9F\xC4\xB1\xC5\x9F", "Istanbul gis"},
        {"Gy\xC5\x91r \xC5\xB1", "Gyor u"},
        {"\xC4\xA6\xC4\xA7 \xC4\x90\xC4\x91 \xC4\xB2", "Hh Dd IJ"},
        // A letter followed by a combining acute accent draws as the letter.
        {"Cafe\xCC\x81", "Cafe"},
        {"Snow\xE2\x80\xA6Heavy", "Snow...Heavy"},
        {"\xE2\x80\x9CSunny\xE2\x80\x9D", "\"Sunny\""},
        {"\xE2\x80\x93" "5\xC2\xA0\xE2\x88\x92" "10\xC2\xB0", "-5 -10\xB0"},
        {"\xEF\xBB\xBF" "A\xE2\x80\x8B" "B", "AB"},
        // No base letter: the multiplication and division signs, other
        // scripts, symbols and pictures.
        {"3\xC3\x97" "4\xC3\xB7" "2", "3_4_2"},
        {"\xCE\xB1\xD0\xB4\xE2\x98\x85\xF0\x9F\x8C\xA7", "____"},
        // Bytes outside a well-formed sequence stay characters of their own.
        {"72\xB0" "F \xC3", "72\xB0" "F \xC3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Drawn(c.text), c.drawn) << c.text;
}

TEST(Utf8Drawn, EveryLatinLetterHasABaseLetter)
{
    // U+00C0 to U+017F: each draws as one or two ASCII letters (or "'n"),
    // but for the multiplication and division signs.
    for (char32_t code = 0xC0; code <= 0x17F; ++code)
    {
        const std::string text{static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
        const Utf8Drawn character = Utf8DrawnAt(text, 0);
        EXPECT_EQ(character.length, 2u);
        if (code == 0xD7 || code == 0xF7)
        {
            EXPECT_FALSE(character.known) << std::hex << static_cast<uint32_t>(code);
            continue;
        }
        ASSERT_TRUE(character.known) << std::hex << static_cast<uint32_t>(code);
        ASSERT_GE(character.glyphs.size(), 1u);
        ASSERT_LE(character.glyphs.size(), 2u);
        for (const char glyph : character.glyphs)
            EXPECT_TRUE((glyph >= 'A' && glyph <= 'Z') || (glyph >= 'a' && glyph <= 'z') || glyph == '\'')
                << std::hex << static_cast<uint32_t>(code);
    }
}

// Widths count the characters drawn; cuts take whole characters only.
TEST(Utf8Columns, CountAndCutTheCharactersDrawn)
{
    EXPECT_EQ(Utf8Columns(""), 0u);
    EXPECT_EQ(Utf8Columns("\xE2\x80\x9CSunny\xE2\x80\x9D"), 7u);
    EXPECT_EQ(Utf8Columns("Snow\xE2\x80\xA6Heavy"), 12u);
    EXPECT_EQ(Utf8Columns("\xC3\x86on \xE2\x98\x85"), 6u); // "AEon", a space and one blank
    EXPECT_EQ(Utf8Columns("\xEF\xBB\xBF" "A\xCC\x81"), 1u);
    EXPECT_EQ(Utf8Columns("\xB0\xC3"), 2u);

    const struct
    {
        const char* text;
        size_t start;
        size_t columns;
        size_t bytes;
    } cuts[] = {
        {"Caf\xC3\xA9 au", 0, 4, 5},
        {"Caf\xC3\xA9 au", 0, 3, 3},
        {"Snow\xE2\x80\xA6Heavy", 0, 6, 4},  // the ellipsis needs three
        {"Snow\xE2\x80\xA6Heavy", 0, 7, 7},
        {"Snow\xE2\x80\xA6Heavy", 4, 2, 0},  // not even one character
        {"ab\xEF\xBB\xBF" "cd", 0, 2, 5},    // a mark of no width goes with the piece
        {"\xC3\x86" "b", 0, 1, 0},
        {"\xC3\x86" "b", 0, 2, 2},
        {"abc", 1, 10, 2},
    };
    for (const auto& c : cuts)
        EXPECT_EQ(Utf8ColumnCut(c.text, c.start, c.columns), c.bytes) << c.text << " from " << c.start << " in "
                                                                      << c.columns;
}
