/*
 * Tests the foundation text, number and file helpers. String functions are checked with tables of
 * cases: trimming, padding, case change, replacement, splitting, word wrapping by drawn columns
 * and lat/lon rounding. The number parsers are given accepted and rejected texts, and membuf is
 * read in place through a std::istream. File tests run in a fresh mkdtemp folder from the FileTest
 * fixture; they cover reads, saves beside the target, in-place writes, named pipes and size
 * limits. Failures are injected through positional writers or a replacement write function, and
 * helpers drop root's file-system identity so that permission checks still apply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <zephra/BuildSettings.h>

#include "foundation/FileWriting.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Utf8.h"
#include "support/PipeEnds.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// ---------------------------------------------------------------- texts

TEST(Trim, RemovesSetCharactersAtTheEnds)
{
    // both holds the expected result of Trim and right that of TrimRight. A character is removed
    // only if it is in set, so "abc" with set " " is unchanged, and an all-space text trims to
    // empty.
    const struct
    {
        const char* text;
        const char* set;
        const char* both;
        const char* right;
    } cases[] = {
        {"     ", " \t", "", ""},
        {"  a b  ", " \t", "a b", "  a b"},
        {"\t x \t", " \t", "x", "\t x"},
        {"", " ", "", ""},
        {"xxaxx", "x", "a", "xxa"},
        {"abc", " ", "abc", "abc"},
    };
    for (const auto& c : cases)
    {
        std::string both = c.text;
        std::string right = c.text;
        Trim(both, c.set);
        TrimRight(right, c.set);
        EXPECT_EQ(both, c.both) << '"' << c.text << '"';
        EXPECT_EQ(right, c.right) << '"' << c.text << '"';
    }
}

TEST(Pad, FillsUpToTheWidthOnly)
{
    // Padding only ever adds characters: "123" at width 2 stays three characters long rather than
    // being cut.
    EXPECT_EQ(PadLeft("7", 2, '0'), "07");
    EXPECT_EQ(PadLeft("12", 2, '0'), "12");
    EXPECT_EQ(PadLeft("123", 2, '0'), "123");
    EXPECT_EQ(PadLeft("", 3, ' '), "   ");
    EXPECT_EQ(PadRight("ab", 5, '.'), "ab...");
    EXPECT_EQ(PadRight("abcdef", 5, '.'), "abcdef");
}

TEST(Case, ChangesAsciiLettersOnlyPerByte)
{
    // The trailing bytes \xC4\xE4 do not form a well-formed UTF-8 sequence, so they pass through
    // both ToUpper and ToLower unchanged.
    std::string text = "Hello, World 1\xC4\xE4";
    ToUpper(text);
    EXPECT_EQ(text, "HELLO, WORLD 1\xC4\xE4");
    ToLower(text);
    EXPECT_EQ(text, "hello, world 1\xC4\xE4");

    // The wide versions follow the same ASCII rule on wchar_t text; the digit and the space are
    // left alone.
    std::wstring wide = L"MiXeD 9";
    ToUpperWide(wide);
    EXPECT_EQ(wide, L"MIXED 9");
    ToLowerWide(wide);
    EXPECT_EQ(wide, L"mixed 9");
}

TEST(Case, UpperCaseTurnsLatinLettersWithDiacriticsInUtf8)
{
    // A server text turned to capitals is drawn with each letter's base
    // letter: a small one left small showed "CAnON" in a capital line.
    const struct
    {
        std::string text;
        std::string upper;
        std::string drawn;
    } cases[] = {
        {"Ca\u00f1on City", "CA\u00d1ON CITY", "CANON CITY"},
        {"caf\u00e9 \u00e0 \u00ff \u00fe", "CAF\u00c9 \u00c0 \u0178 \u00de", "CAFE A Y TH"},
        {"\u0142\u00f3d\u017a \u0161\u0165 \u013e", "\u0141\u00d3D\u0179 \u0160\u0164 \u013d", "LODZ ST L"},
        {"stra\u00dfe", "STRASSE", "STRASSE"},
        // Not letters, or of no capital of two bytes: kept.
        {"\u00f7 \u0131 \u0138 \u2026", "\u00f7 \u0131 \u0138 \u2026", ""},
        // Bytes outside a well-formed sequence: the program's degree sign.
        {"72\xb0" "f \xC4\xE4", "72\xb0" "F \xC4\xE4", ""},
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        ToUpper(text);
        EXPECT_EQ(text, c.upper) << c.text;
        if (c.drawn.empty())
            continue;
        // Cases whose drawn text is empty check only the capitals. The others walk the result one
        // character at a time with Utf8DrawnAt, appending the glyphs each character is drawn as
        // and advancing by its byte length.
        std::string drawn;
        for (size_t at = 0; at < text.size();)
        {
            const Utf8Drawn character = Utf8DrawnAt(text, at);
            drawn += character.glyphs;
            at += character.length;
        }
        EXPECT_EQ(drawn, c.drawn) << c.text;
    }
}

TEST(EndsWith, ComparesTheTail)
{
    EXPECT_TRUE(EndsWith("profile.dat", ".dat"));
    // An empty suffix matches any text, and a suffix longer than the text never matches.
    EXPECT_TRUE(EndsWith("abc", ""));
    EXPECT_FALSE(EndsWith("dat", ".dat"));
    EXPECT_FALSE(EndsWith("profile.dax", ".dat"));
}

TEST(ReplaceAll, ReplacesLiteralTextWithoutOverlap)
{
    // Matches are found from left to right, and the search resumes after each replacement, so
    // "aaa" with "aa" gives "ba" rather than two overlapping hits. Find and replacement are
    // literal text: regex characters and backslashes stay as written, embedded NULs match, and an
    // empty find leaves the text alone.
    const struct
    {
        std::string text;
        std::string find;
        std::string replacement;
        std::string expected;
    } cases[] = {
        {"line one\nline two\n", "\n", " ", "line one line two "},
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"a.b.c", ".", "", "abc"},
        {"1+1=2 (x*y)", "(x*y)", "[z]", "1+1=2 [z]"},
        {"cost $5 ^up", "$5 ^", "$6 ^", "cost $6 ^up"},
        {"path/to", "/", "\\", "path\\to"},
        {"ab", "b", "\\1\\0", "a\\1\\0"},
        {"nothing here", "zzz", "y", "nothing here"},
        {std::string("a\0b", 3), std::string("\0", 1), "-", "a-b"},
        {"caf\xE9 caf\xE9", "\xE9", "e", "cafe cafe"},
        {"x", "", "y", "x"},
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        ReplaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.find;
    }
}

TEST(StripNewlines, RemovesCarriageReturnsAndLineFeeds)
{
    std::string text = "a\r\nb\nc\r";
    StripNewlines(text);
    EXPECT_EQ(text, "abc");
}

TEST(CopyStringToBuffer, AlwaysTerminatesAndKeepsAtMostSizeMinusOne)
{
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    // With size 4 only three characters fit before the NUL. buffer[4] keeps its 'Z', showing that
    // nothing at or past size is written. The call returns the buffer itself.
    EXPECT_EQ(CopyStringToBuffer("abcdef", buffer, 4), buffer);
    EXPECT_EQ(std::string(buffer, 5), std::string("abc\0Z", 5));

    std::memset(buffer, 'Z', sizeof buffer);
    CopyStringToBuffer("abc", buffer, 4);
    EXPECT_STREQ(buffer, "abc");

    std::memset(buffer, 'Z', sizeof buffer);
    CopyStringToBuffer("ab", buffer, 8);
    EXPECT_STREQ(buffer, "ab");

    // Size 1 leaves room for the terminator alone.
    CopyStringToBuffer("abc", buffer, 1);
    EXPECT_EQ(buffer[0], '\0');
}

// strncpy's padding: a shorter text leaves no trace of a longer one before
// it, so equal names are equal buffers (fingerprints, saved files).
TEST(CopyStringToBuffer, ZerosEverythingAfterTheText)
{
    // "Atlantic City" first fills 13 of the 19 bytes. Writing "Atlanta" (7 bytes) must then zero
    // bytes 7 to 18, so that no "c City" tail remains.
    char edited[19];
    CopyStringToBuffer("Atlantic City", edited, sizeof edited);
    CopyStringToBuffer("Atlanta", edited, sizeof edited);
    char fresh[19];
    std::memset(fresh, 'Z', sizeof fresh);
    CopyStringToBuffer("Atlanta", fresh, sizeof fresh);
    EXPECT_EQ(std::string(edited, sizeof edited), std::string("Atlanta\0\0\0\0\0\0\0\0\0\0\0\0", 19));
    EXPECT_EQ(std::memcmp(edited, fresh, sizeof edited), 0);

    // A text with a NUL inside ends there, as strncpy ends.
    CopyStringToBuffer(std::string("Ames\0junk", 9), edited, sizeof edited);
    // Only the first ten bytes are compared: "Ames" followed by zeros, with the bytes after the
    // inner NUL never copied.
    EXPECT_EQ(std::string(edited, 10), std::string("Ames\0\0\0\0\0\0", 10));
}

TEST(TerminateChars, EndsAtTheFirstNulAndZerosTheRest)
{
    // The buffer is treated as a fixed-size field. Everything from the first NUL onwards becomes
    // zero, and a field with no NUL has its last byte overwritten, so it always ends terminated.
    const struct
    {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {std::string("Name\0after", 10), std::string("Name\0\0\0\0\0\0", 10)},
        {"ABCDEFGHIJ", std::string("ABCDEFGHI\0", 10)},      // no NUL: the last byte ends it
        {std::string("\0xxxxxxxxx", 10), std::string(10, '\0')},
        {std::string("ABCDEFGHI\0", 10), std::string("ABCDEFGHI\0", 10)},
    };
    for (const auto& c : cases)
    {
        std::string buffer = c.bytes;
        TerminateChars(buffer.data(), buffer.size());
        EXPECT_EQ(buffer, c.expected);
    }
}

TEST(Split, PiecesBetweenDelimiters)
{
    // An empty text gives no pieces, but every delimiter elsewhere adds one. So a trailing comma
    // yields a trailing empty piece, and "," alone yields two empty pieces.
    const struct
    {
        std::string text;
        Lines expected;
    } cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"a,b", {"a", "b"}},
        {"a,b,", {"a", "b", ""}},
        {",a", {"", "a"}},
        {",", {"", ""}},
        {"a,,b", {"a", "", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.text, ','), c.expected) << '"' << c.text << '"';

    Lines appended{"kept"};
    // SplitInto appends to the vector it is given rather than replacing it.
    SplitInto("x,y", ',', appended);
    EXPECT_EQ(appended, (Lines{"kept", "x", "y"}));
}

TEST(SplitByString, PiecesBetweenSeparators)
{
    // Unlike Split, an empty text here yields one empty piece. After a match the search resumes
    // past the whole separator, so "a:::b" splits at the first "::" and keeps ":b".
    const struct
    {
        std::string text;
        std::string separator;
        Lines expected;
    } cases[] = {
        {"a::b::c", "::", {"a", "b", "c"}},
        {"a::b::", "::", {"a", "b", ""}},
        {"::a", "::", {"", "a"}},
        {"abc", "::", {"abc"}},
        {"", "::", {""}},
        {"a:::b", "::", {"a", ":b"}},
        // An empty separator keeps the text whole instead of looping.
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases)
    {
        // The pieces start with "kept", so the check also shows that SplitByString appends.
        Lines pieces{"kept"};
        SplitByString(c.text, c.separator, pieces);
        Lines expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(pieces, expected) << '"' << c.text << "\" / \"" << c.separator << '"';
    }
}

TEST(WordWrap, BreaksAtSpacesAndCutsOverlongWords)
{
    // A word longer than the width is cut at the width, and the rest starts a new line that later
    // words join only if they fit. At width 10, "THUNDERSTORMS" gives "THUNDERSTO" and "RMS"; "RMS
    // POSSIBLE" would need 12 columns, so "POSSIBLE" gets its own line. With trimBoth, leading
    // spaces also go, and an all-space text leaves one empty line, while an empty text leaves
    // none.
    const struct
    {
        std::string text;
        size_t width;
        bool trimBoth;
        Lines expected;
    } cases[] = {
        {"", 10, true, {}},
        {"abcdefghijklm", 10, true, {"abcdefghij", "klm"}},
        {"abcde fghij", 10, true, {"abcde", "fghij"}},
        {"abcd fghij", 10, true, {"abcd fghij"}},
        {"the quick brown fox jumps", 10, true, {"the quick", "brown fox", "jumps"}},
        {"abcdefghijklmnopqrstuvwxy", 10, true, {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"abcdefghijklm xy", 10, true, {"abcdefghij", "klm xy"}},
        // The rest of a cut word never pulls a following word apart.
        {"THUNDERSTORMS POSSIBLE", 10, true, {"THUNDERSTO", "RMS", "POSSIBLE"}},
        {"abcdefghijklmnopqrstuvwxy fghij", 10, true, {"abcdefghij", "klmnopqrst", "uvwxy", "fghij"}},
        {"abcdefghijklmnopqrst xy", 10, false, {"abcdefghij", "klmnopqrst", "xy"}},
        {"abcdefghij xy", 10, false, {"abcdefghij", "xy"}},
        {"  lead", 10, true, {"lead"}},
        {"  lead", 10, false, {"  lead"}},
        {"    ", 10, true, {""}},
        {"PARTLY CLOUDY WITH A CHANCE OF SHOWERS AND THUNDERSTORMS", 32, true,
         {"PARTLY CLOUDY WITH A CHANCE OF", "SHOWERS AND THUNDERSTORMS"}},
        // Width 0 has no room for any character: the text stays whole.
        {"no limit here ", 0, true, {"no limit here"}},
        {"  no limit", 0, false, {"  no limit"}},
        {"", 0, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordWrap(c.text, c.width, c.trimBoth), c.expected)
            << '"' << c.text << "\" width " << c.width;
}

// Widths count the characters that the fonts draw, not bytes: a server
// text's UTF-8 character is one column, an ellipsis ("..." when drawn)
// three. A word cut at the width is cut between characters, a UTF-8
// character across the cut going whole to the next line.
TEST(WordWrap, CountsTheCharactersDrawn)
{
    // The columns are counted as described above. "Caf\xC3\xA9 au" holds one two-byte character,
    // so it is 7 columns in 8 bytes; adding " lait" would make 12 columns, so the wrap breaks
    // before it.
    const struct
    {
        std::string text;
        size_t width;
        Lines expected;
    } cases[] = {
        // Seven characters in eleven bytes fit ten columns.
        {"\xE2\x80\x9CSunny\xE2\x80\x9D", 10, {"\xE2\x80\x9CSunny\xE2\x80\x9D"}},
        {"Caf\xC3\xA9 au lait", 10, {"Caf\xC3\xA9 au", "lait"}},
        {"Espa\xC3\xB1ola Se\xC3\xB1or\xC3\xAD" "a", 16, {"Espa\xC3\xB1ola Se\xC3\xB1or\xC3\xAD" "a"}},
        // A lower-line text of 30 characters in 36 bytes is one line of 32.
        {"Conditions at Espa\xC3\xB1ola \xE2\x80\x93 Caf\xC3\xA9s", 32,
         {"Conditions at Espa\xC3\xB1ola \xE2\x80\x93 Caf\xC3\xA9s"}},
        {"Temp: 72\xC2\xB0" "F \xE2\x80\x93 Caf\xC3\xA9 Espa\xC3\xB1ola \xE2\x80\x9CNice\xE2\x80\x9D", 32,
         {"Temp: 72\xC2\xB0" "F \xE2\x80\x93 Caf\xC3\xA9 Espa\xC3\xB1ola", "\xE2\x80\x9CNice\xE2\x80\x9D"}},
        // An ellipsis takes the three columns it is drawn in; an over-long
        // word breaks after it rather than inside the word that follows.
        {"Snow\xE2\x80\xA6Heavy", 10, {"Snow\xE2\x80\xA6", "Heavy"}},
        {"Snow...Heavy", 10, {"Snow...", "Heavy"}},
        {"Snow\xE2\x80\xA6Heavy at times", 10, {"Snow\xE2\x80\xA6", "Heavy at", "times"}},
        {"Rain\xE2\x80\xA6Snow\xE2\x80\xA6Sleet", 10, {"Rain\xE2\x80\xA6", "Snow\xE2\x80\xA6", "Sleet"}},
        {"Rain\xE2\x80\xA6Snow", 9, {"Rain\xE2\x80\xA6", "Snow"}},
        {"Snow\xE2\x80\xA6 Heavy", 10, {"Snow\xE2\x80\xA6", "Heavy"}},
        {"Snow\xE2\x80\xA6", 7, {"Snow\xE2\x80\xA6"}},
        {"Snow\xE2\x80\xA6", 6, {"Snow", "\xE2\x80\xA6"}},
        // A leading ellipsis is no place to break.
        {"\xE2\x80\xA6" "ABCDEFGHIJ", 10, {"\xE2\x80\xA6" "ABCDEFG", "HIJ"}},
        // Without an ellipsis the word is cut at the width.
        {"FREEZING\xE2\x80\x93RAIN", 10, {"FREEZING\xE2\x80\x93R", "AIN"}},
        {"TEMPS:100\xC2\xB0" "F", 10, {"TEMPS:100\xC2\xB0", "F"}},
        {"ABCDEFGHI\xF0\x9F\x8C\xA7 NOW", 10, {"ABCDEFGHI\xF0\x9F\x8C\xA7", "NOW"}},
        // The rest of a cut word keeps a short next word.
        {"ABCDEFGH\xE2\x80\x93XYZ AB", 10, {"ABCDEFGH\xE2\x80\x93X", "YZ AB"}},
        {"ABCDEFGH\xC3\xB1XYZ", 10, {"ABCDEFGH\xC3\xB1X", "YZ"}},
        // A lone byte is a character of its own.
        {"ABCDEFGHI\xB0\xB0XYZ", 10, {"ABCDEFGHI\xB0", "\xB0XYZ"}},
        // Marks of no width take no room.
        {"\xEF\xBB\xBF" "ABCDEFGHIJ", 10, {"\xEF\xBB\xBF" "ABCDEFGHIJ"}},
        // A character wider than the width stands alone, as a line holds one at least.
        {"\xE2\x80\xA6", 2, {"\xE2\x80\xA6"}},
        {"A\xE2\x80\xA6" "B", 2, {"A", "\xE2\x80\xA6", "B"}},
        {"\xE2\x80\x93", 2, {"\xE2\x80\x93"}},
    };
    // At width 6, "Snow" plus the three-column ellipsis needs 7 columns, so the ellipsis moves to
    // a line of its own, while width 7 holds both on one line.
    for (const auto& c : cases)
        EXPECT_EQ(WordWrap(c.text, c.width, true), c.expected) << '"' << c.text << "\" width " << c.width;
}

TEST(WordWrap, LinesNeverExceedTheWidth)
{
    // Words run from one to eleven letters plus one long run, so every width from 1 to 12 meets
    // both breaks between words and cuts inside words.
    const std::string text = "a bb ccc dddd eeeee ffffff ggggggg hhhhhhhh iiiiiiiii jjjjjjjjjj kkkkkkkkkkk "
                             "lllllllllllllllllllllllllll m";
    for (size_t width = 1; width <= 12; ++width)
    {
        std::string joined;
        for (const std::string& line : WordWrap(text, width, true))
        {
            // line.size() counts bytes, which equals columns here because the text is plain ASCII.
            EXPECT_LE(line.size(), width);
            joined += line;
        }
        // Spaces are removed from both sides before comparing, so the check shows that no letter
        // is lost or repeated, wherever the breaks fall.
        std::string letters = text;
        ReplaceAll(letters, " ", "");
        ReplaceAll(joined, " ", "");
        EXPECT_EQ(joined, letters) << "width " << width;
    }
}

TEST(WordWrap, NeverSplitsAWordThatFitsTheWidth)
{
    const std::string text = "SEVERE THUNDERSTORMS POSSIBLE THIS EVENING WITH DAMAGING WINDS AND LARGE HAIL. "
                             "ACCUMULATIONSOFONETOTWOINCHES LIKELY IN THE HEAVIEST STORMS";
    for (size_t width = 4; width <= 32; ++width)
    {
        const Lines lines = WordWrap(text, width, true);
        for (const std::string& word : Split(text, ' '))
        {
            // Only words that fit the width must stay whole; longer ones are cut by design.
            if (word.size() > width)
                continue;
            // Padding the line and the word with spaces makes find match whole words, so "STORMS"
            // is not found inside "THUNDERSTORMS".
            const bool whole = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return (" " + line + " ").find(" " + word + " ") != std::string::npos;
            });
            EXPECT_TRUE(whole) << "\"" << word << "\" split at width " << width;
        }
    }
}

TEST(NormalizeLatLon, RoundsToTwoDecimals)
{
    // Both texts are rounded half up to two decimals. For example, "35.125" becomes "35.13", and
    // "039.996" becomes "40.00", losing its leading zero. A text needs at least two integer digits
    // and a decimal point, and may carry a '-' but no '+' and no trailing space. If either text
    // fails, both are left unchanged.
    const struct
    {
        const char* first;
        const char* second;
        const char* firstOut;
        const char* secondOut;
    } cases[] = {
        {"-97.7349", "039.996", "-97.73", "40.00"},
        {"35.125", "-101.8313", "35.13", "-101.83"},
        {"45.5", "-122.67", "45.50", "-122.67"},
        {"179.999", "10.0", "180.00", "10.00"},
        // Either text invalid: both unchanged.
        {"4.5", "-97.7349", "4.5", "-97.7349"},
        {"45", "-97.7349", "45", "-97.7349"},
        {"+45.1", "-97.7349", "+45.1", "-97.7349"},
        {"45.1 ", "-97.7349", "45.1 ", "-97.7349"},
        // Too few integer digits after rounding: that text unchanged.
        {"00.001", "999.996", "00.001", "999.996"},
    };
    for (const auto& c : cases)
    {
        std::string first = c.first;
        std::string second = c.second;
        NormalizeLatLon(first, second);
        EXPECT_EQ(first, c.firstOut) << c.first;
        EXPECT_EQ(second, c.secondOut) << c.second;
    }
}

// ---------------------------------------------------------------- numbers

TEST(StringToInt, AcceptsOnlyPlainDecimalsInRange)
{
    // Only an optional '-' followed by decimal digits is accepted, and leading zeros are allowed.
    // Values outside int32_t such as 2147483648 fail, as does any '+', space, point, hex prefix or
    // newline.
    const struct
    {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-17", true, -17},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"9999999999999999999", false, 0},
        {"12345678901234567890", false, 0},
        {"+1", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1.0", false, 0},
        {"0x10", false, 0},
        {"1\n", false, 0},
    };
    for (const auto& c : cases)
    {
        // value starts at 12345, so a successful parse of "0" visibly overwrites it. On failure
        // the output is not checked.
        int32_t value = 12345;
        EXPECT_EQ(StringToInt(c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(StringToUnsigned, RejectsSignsAndValuesBeyondTheType)
{
    // Each text is parsed at three widths, and a plain number fails only at the widths it exceeds.
    // For example, 256 fits uint32_t and uint16_t but not uint8_t. Any sign, even '+', fails all
    // three.
    const struct
    {
        const char* text;
        bool ok32;
        bool ok16;
        bool ok8;
    } cases[] = {
        {"0", true, true, true},
        {"255", true, true, true},
        {"256", true, true, false},
        {"65535", true, true, false},
        {"65536", true, false, false},
        {"4294967295", true, false, false},
        {"4294967296", false, false, false},
        {"99999999999999999999", false, false, false},
        {"-1", false, false, false},
        {"+1", false, false, false},
        {"1.5", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases)
    {
        uint32_t v32 = 0;
        uint16_t v16 = 0;
        uint8_t v8 = 0;
        EXPECT_EQ(StringToUInt(c.text, v32), c.ok32) << c.text;
        EXPECT_EQ(StringToUInt16(c.text, v16), c.ok16) << c.text;
        EXPECT_EQ(StringToUInt8(c.text, v8), c.ok8) << c.text;
        // std::stoull recovers the expected value from the text itself. It is called only for
        // texts that parse as 32-bit, so it never sees a rejected text such as "-1" or "", on
        // which it would throw.
        const uint64_t expected = c.ok32 ? std::stoull(c.text) : 0;
        if (c.ok32)
        {
            EXPECT_EQ(v32, expected);
        }
        if (c.ok16)
        {
            EXPECT_EQ(v16, expected);
        }
        if (c.ok8)
        {
            EXPECT_EQ(v8, expected);
        }
    }
}

TEST(StringToFloat, PatternAndLengthGuard)
{
    // A text must be digits with an optional leading '-' and an optional point followed by digits.
    // Exponents, '+', a leading or trailing point, and nan or inf all fail. An integer part of 38
    // digits passes and one of 39 fails. Fraction digits beyond float precision are accepted: "1."
    // followed by 38 fives reads as about 1.5555555.
    const struct
    {
        std::string text;
        bool ok;
        float value;
    } cases[] = {
        {"1.5", true, 1.5f},
        {"-0.25", true, -0.25f},
        {"12", true, 12.0f},
        {std::string(38, '9'), true, 1e38f},
        {std::string(38, '9') + ".5", true, 1e38f},
        {"1." + std::string(38, '5'), true, 1.5555555f},
        {std::string(39, '1'), false, 0},
        {std::string(42, '1'), false, 0}, // beyond the length guard
        {"1.", false, 0},
        {".5", false, 0},
        {"1e5", false, 0},
        {"+1.0", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
    };
    for (const auto& c : cases)
    {
        float value = 0;
        EXPECT_EQ(StringToFloat(c.text, value), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(StringToDouble, PatternAndLengthGuard)
{
    double value = 0;
    EXPECT_TRUE(StringToDouble("-97.7349", value));
    EXPECT_DOUBLE_EQ(value, -97.7349);
    // 308 nines, about 1e308 and within double's range, pass; 309 nines fail.
    EXPECT_TRUE(StringToDouble(std::string(308, '9'), value));
    EXPECT_GT(value, 9e307);
    EXPECT_TRUE(StringToDouble("1." + std::string(308, '0'), value)); // 310 characters
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_FALSE(StringToDouble("1." + std::string(309, '0'), value)); // 311 characters
    EXPECT_FALSE(StringToDouble(std::string(309, '9'), value));
    EXPECT_FALSE(StringToDouble("1e10", value));
    EXPECT_FALSE(StringToDouble("", value));
}

TEST(Numbers, IsIntegral)
{
    EXPECT_TRUE(IsIntegral(3.0));
    EXPECT_TRUE(IsIntegral(-12.0));
    EXPECT_TRUE(IsIntegral(0.0));
    EXPECT_FALSE(IsIntegral(3.5));
    EXPECT_FALSE(IsIntegral(-0.001));
}

TEST(Rectangles, PointInRectIncludesAllEdges)
{
    // The rect here spans x from 10 to 40 and y from 20 to 60. Both far edges count as inside:
    // (40, 60) is in, while (41, 30) and (25, 61) are out.
    const IntRect rect{10, 20, 30, 40};
    const struct
    {
        int x, y;
        bool inside;
    } cases[] = {
        {10, 20, true}, {40, 60, true}, {25, 30, true}, {9, 30, false},
        {41, 30, false}, {25, 19, false}, {25, 61, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInRect({c.x, c.y}, rect), c.inside) << c.x << "," << c.y;
}

TEST(Rectangles, RectDistanceIsSignedPerAxis)
{
    // Each axis gives how far the point lies outside the rect, signed by side, or 0 inside and on
    // an edge. For rect x 10..14, y 0..4, the point (5, 5) is 5 before x's near edge (-5) and 1
    // past y's far edge (+1).
    EXPECT_EQ(RectDistance({5, 5}, {10, 0, 4, 4}), glm::ivec2(-5, 1));
    EXPECT_EQ(RectDistance({12, 2}, {10, 0, 4, 4}), glm::ivec2(0, 0));
    EXPECT_EQ(RectDistance({20, -3}, {10, 0, 4, 4}), glm::ivec2(6, -3));
    EXPECT_EQ(RectDistance({14, 4}, {10, 0, 4, 4}), glm::ivec2(0, 0));
}

TEST(IntegerNoise, IsTheFixedHashWithTheSignBitCleared)
{
    // Reference computed in 64 bits and wrapped to 32 by hand.
    auto reference = [](int32_t v) {
        // x is held in 64 bits and masked back to 32 after each step, so the reference reproduces
        // 32-bit unsigned wrap-around. The final mask keeps only 31 bits, which makes the result
        // non-negative.
        uint64_t x = static_cast<uint32_t>(v);
        x = (x ^ (x << BuildSettings::NoiseShift)) & 0xffffffffu;
        const uint64_t inner = (x * x % (1ull << 32) * BuildSettings::NoiseA + BuildSettings::NoiseB) & 0xffffffffu;
        return static_cast<int32_t>((x * inner + BuildSettings::NoiseC) & 0x7fffffffu);
    };
    const int32_t samples[] = {0, 1, -1, 2, 12345, -12345, INT32_MAX, INT32_MIN, 0x5a5a5a5a};
    for (int32_t v : samples)
    {
        EXPECT_EQ(IntegerNoise(v), reference(v)) << v;
        EXPECT_GE(IntegerNoise(v), 0);
    }
    // With v = 0 every product is zero, so only NoiseC remains, with its sign bit cleared.
    EXPECT_EQ(IntegerNoise(0), static_cast<int32_t>(BuildSettings::NoiseC & 0x7fffffffu));
    EXPECT_NE(IntegerNoise(1), IntegerNoise(2));
}

TEST(DefaultTextColor, IsLightGrey)
{
    EXPECT_EQ(DefaultTextColor, RGBAColor(215, 215, 215, 255));
}

// ---------------------------------------------------------------- membuf

TEST(Membuf, ReadsTheBlockInPlaceUntilEndOfFile)
{
    char block[] = {'a', 'b', 'c', '\0', 'd', 'e'};
    // The istream reads straight from the given range. The NUL inside it is an ordinary byte, and
    // reading past the end yields eof.
    membuf buffer(block, block + sizeof block);
    std::istream in(&buffer);

    char first[3];
    ASSERT_TRUE(in.read(first, 3));
    EXPECT_EQ(std::string(first, 3), "abc");

    block[4] = 'D'; // not copied: a later read sees the change
    std::string rest(3, '?');
    in.read(rest.data(), 3);
    EXPECT_EQ(rest, std::string("\0De", 3));

    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(in.eof());
}

TEST(Membuf, EmptyBlockAndByteOverload)
{
    const std::vector<uint8_t> bytes{0x01, 0xFF};
    // This is the uint8_t overload. get() returns 0xFF as 255 through to_int_type, which keeps it
    // distinct from eof. An empty range is at eof from the first read.
    membuf buffer(bytes.data(), bytes.data() + bytes.size());
    std::istream in(&buffer);
    EXPECT_EQ(in.get(), 0x01);
    EXPECT_EQ(in.get(), 0xFF);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());

    membuf empty(bytes.data(), bytes.data());
    std::istream none(&empty);
    EXPECT_EQ(none.get(), std::char_traits<char>::eof());
}

// ---------------------------------------------------------------- files

class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zephra-text-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static void Put(const fs::path& path, const std::string& content)
    {
        // Put truncates and writes in binary mode, so embedded NULs and CR/LF reach the file
        // unchanged.
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string Get(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Lists the fixture folder's file names in sorted order. Tests compare it with the expected
    // names to show that a save left no extra entry behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

TEST_F(FileTest, FileExistsForAnyKindOfEntry)
{
    Put(dir / "file", "x");
    fs::create_directory(dir / "sub");
    EXPECT_TRUE(FileExists((dir / "file").string()));
    EXPECT_TRUE(FileExists((dir / "sub").string()));
    EXPECT_FALSE(FileExists((dir / "none").string()));
}

TEST_F(FileTest, OpenFileAcceptsOnlyRegularFiles)
{
    Put(dir / "file", "content");
    std::ifstream good;
    const OpResult opened = OpenFile(good, (dir / "file").string(), std::ios::binary);
    EXPECT_TRUE(opened.success);
    EXPECT_EQ(opened.errorText, "");
    EXPECT_TRUE(good.is_open());

    std::ifstream missing;
    const std::string missingPath = (dir / "none").string();
    const OpResult notThere = OpenFile(missing, missingPath, std::ios::binary);
    EXPECT_FALSE(notThere.success);
    // An open failure appends the system's text for the error after the path.
    EXPECT_EQ(notThere.errorText, "Unable to open " + missingPath + ", No such file or directory");

    std::ifstream directory;
    const OpResult isDir = OpenFile(directory, dir.string(), std::ios::binary);
    EXPECT_FALSE(isDir.success);
    // A directory is refused by its type, and the stream is never left open on it.
    EXPECT_EQ(isDir.errorText, "Supplied file path is not a regular file");
    EXPECT_FALSE(directory.is_open());
}

TEST_F(FileTest, NamedPipeIsRefusedWithoutWaitingForAWriter)
{
    const std::string pipe = (dir / "pipe.zqx").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    // Opening a FIFO for reading can block until a writer appears. So the three calls run on their
    // own thread, where a blocking open cannot hang the test body.
    std::future<std::vector<OpResult>> attempt = std::async(std::launch::async, [&] {
        std::ifstream stream;
        uint64_t size = 0;
        std::vector<uint8_t> bytes;
        return std::vector<OpResult>{OpenFile(stream, pipe, std::ios::binary), GetFileSize(pipe, size),
                                     ReadFile(pipe, bytes)};
    });
    EXPECT_FALSE(testsupport::WaitedForTheOtherEnd(attempt, pipe, O_WRONLY)) << "an open waited for a writer";
    const std::vector<OpResult> results = attempt.get();
    // OpenFile words the refusal differently from GetFileSize and ReadFile, which both quote the
    // path.
    EXPECT_EQ(results[0].errorText, "Supplied file path is not a regular file");
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i].errorText, "Unable to open '" + pipe + "': not a regular file");
}

TEST_F(FileTest, GetFileSizeAndReadFile)
{
    // The content mixes a NUL, CR/LF and 100000 high bytes, to show that sizes and reads keep
    // every byte.
    std::string content = "binary\0\r\ndata";
    content += std::string(100000, '\xAB');
    Put(dir / "file", content);
    Put(dir / "empty", "");

    uint64_t size = 0;
    EXPECT_TRUE(GetFileSize((dir / "file").string(), size).success);
    EXPECT_EQ(size, content.size());
    EXPECT_TRUE(GetFileSize((dir / "empty").string(), size).success);
    EXPECT_EQ(size, 0u);

    // The vector starts as {1, 2, 3}, so its final contents show that ReadFile replaces rather
    // than appends; the empty file then leaves it empty.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_TRUE(ReadFile((dir / "file").string(), bytes).success);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    EXPECT_TRUE(ReadFile((dir / "empty").string(), bytes).success);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FileTest, ReadErrorsNameThePathAndReason)
{
    const std::string missing = (dir / "none").string();
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    // A missing path gives the same text from both functions: the quoted path and the system's
    // reason.
    const std::string missingText = "Unable to open '" + missing + "': No such file or directory";
    EXPECT_EQ(ReadFile(missing, bytes).errorText, missingText);
    EXPECT_EQ(GetFileSize(missing, size).errorText, missingText);

    const std::string directoryText = "Unable to open '" + dir.string() + "': Is a directory";
    const OpResult read = ReadFile(dir.string(), bytes);
    EXPECT_FALSE(read.success);
    EXPECT_EQ(read.errorText, directoryText);
    EXPECT_EQ(GetFileSize(dir.string(), size).errorText, directoryText);
}

TEST_F(FileTest, WriteFilePutsHeaderBeforePayloadAndReplacesOldContent)
{
    const fs::path file = dir / "settings.dat";
    const std::vector<uint8_t> header{'H', 'D', 'R'};
    const std::vector<uint8_t> payload{'p', 'a', 'y', 0, 'x'};

    // The optional header is written before the payload in the same file: "HDR" plus five payload
    // bytes gives 8 bytes.
    EXPECT_TRUE(WriteFile(file.string(), payload, &header).success);
    EXPECT_EQ(Get(file), std::string("HDRpay\0x", 8));

    // An old file of 1000 bytes must be replaced as a whole, not overwritten from the front, so
    // exactly 5 bytes remain.
    Put(file, std::string(1000, 'o'));
    const OpResult again = WriteFile(file.string(), payload);
    EXPECT_TRUE(again.success);
    EXPECT_EQ(again.errorText, "");
    EXPECT_EQ(Get(file), std::string("pay\0x", 5));

    // An empty payload with no header leaves an empty file rather than failing.
    EXPECT_TRUE(WriteFile(file.string(), {}).success);
    EXPECT_EQ(Get(file), "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"settings.dat"})); // no temporary left
}

TEST_F(FileTest, WriteFileKeepsPermissionsAndSymbolicLinks)
{
    const fs::path file = dir / "real.dat";
    Put(file, "old");
    ::chmod(file.c_str(), 0640);
    // The link's target is relative, so it resolves against the link's own folder. The save must
    // write through to real.dat and keep its 0640 mode, leaving the link a link.
    fs::create_symlink("real.dat", dir / "link.dat");

    EXPECT_TRUE(WriteFile((dir / "link.dat").string(), {'n', 'e', 'w'}).success);
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    EXPECT_EQ(Get(file), "new");
    struct stat status;
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // Masking with 07777 compares only the permission bits, not the file type.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.dat", "real.dat"}));
}

// In a folder that others may write to, another user who takes the names
// that a save of this process would give its temporary file (the process id is
// no secret) must not be able to hold the save back.
TEST_F(FileTest, WriteFileIsNotHeldBackByTemporaryNamesTakenBeforeIt)
{
    const fs::path file = dir / "shared.loc";
    Put(file, "old");
    // The 1000 names built here, from n = 0 to 999, each become a dangling symbolic link under the
    // prefix a save would use.
    const std::string prefix = "shared.loc." + std::to_string(::getpid()) + "-";
    for (int n = 0; n < 1000; ++n)
        fs::create_symlink("/nonexistent", dir / (prefix + std::to_string(n) + ".tmp"));

    const OpResult result = WriteFile(file.string(), {'n', 'e', 'w'});
    EXPECT_TRUE(result.success) << result.errorText;
    EXPECT_EQ(Get(file), "new");
    // 1000 links plus the file itself: the save succeeded and left no entry of its own.
    EXPECT_EQ(Names().size(), 1001u); // no temporary of its own left
}

// A name as long as the folder takes is saved like any other, new or
// replacing a file of that name: the temporary beside it must fit the same
// limit on a name's length.
TEST_F(FileTest, WriteFileSavesNamesUpToTheLongestTheFolderTakes)
{
    // pathconf gives the longest name this folder's file system takes. If that is 255, the lengths
    // tried are 1, 234 and 255.
    const long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 30);
    for (const size_t length : {size_t{1}, static_cast<size_t>(longest) - 21, static_cast<size_t>(longest)})
    {
        const fs::path file = dir / std::string(length, 'n');
        for (const bool existing : {false, true})
        {
            // The first pass creates the file and the second saves over that same name, so both a
            // new save and a replacing save meet the name-length limit.
            if (existing)
                Put(file, "old content");
            const OpResult result = WriteFile(file.string(), {'n', 'e', 'w'});
            EXPECT_TRUE(result.success) << length << (existing ? " existing: " : " new: ") << result.errorText;
            EXPECT_EQ(Get(file), "new") << length;
            EXPECT_EQ(Names(), (std::vector<std::string>{file.filename().string()})) << length;
        }
        // Each length's file is removed so that Names() sees only the next length's file.
        fs::remove(file);
    }
}

TEST_F(FileTest, WriteFileReportsAFileThatCannotBeCreated)
{
    // The parent folder does not exist, so the save fails when opening, with the text for ENOENT.
    const std::string path = (dir / "missing" / "profile.dat").string();
    const OpResult result = WriteFile(path, {1, 2, 3});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText, "Unable to open '" + path + "': No such file or directory");

    // Saving onto a directory is refused with the text for EISDIR, and the directory is not
    // replaced.
    const OpResult onDirectory = WriteFile(dir.string(), {1});
    EXPECT_FALSE(onDirectory.success);
    EXPECT_EQ(onDirectory.errorText, "Unable to open '" + dir.string() + "': Is a directory");
}

TEST_F(FileTest, WriteFileReportsFailedWrites)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // /dev/full accepts the open but fails every write with ENOSPC, and the save reports that
    // failure with the device's path.
    const OpResult result = WriteFile("/dev/full", {1, 2, 3});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText, "Unable to write '/dev/full': No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full")); // written in place, never replaced
}

// A named pipe is written in place while a reader listens; without one the
// save fails at once instead of waiting for a reader that may never come.
TEST_F(FileTest, WriteFileIntoANamedPipeNeedsAReader)
{
    const std::string pipe = (dir / "radar.cache").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    // A non-blocking reader is opened first, so the FIFO has a reader when WriteFile opens it. The
    // 4 bytes read back are the header followed by the payload.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::vector<uint8_t> header{'H'};
    EXPECT_TRUE(WriteFile(pipe, {'p', 'a', 'y'}, &header).success);
    char received[16];
    EXPECT_EQ(::read(reader, received, sizeof received), 4);
    EXPECT_EQ(std::string(received, 4), "Hpay");
    ::close(reader);

    // With no reader left, the save runs on its own thread so that a blocking open cannot hang the
    // test. The expected text is ENXIO's, which POSIX gives for a non-blocking write-only open of
    // a FIFO with no reader.
    std::future<OpResult> attempt = std::async(std::launch::async, [&] { return WriteFile(pipe, {1, 2, 3}); });
    EXPECT_FALSE(testsupport::WaitedForTheOtherEnd(attempt, pipe, O_RDONLY)) << "the save waited for a reader";
    const OpResult result = attempt.get();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText, "Unable to open '" + pipe + "': No such device or address");
    // The pipe is the only entry left: a failed save into it leaves nothing beside it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"radar.cache"}));
}

// Writes 64 KB to the file while this process may write files of 4 KB at
// most, so that the new content cannot be written whole (EFBIG instead of
// the signal).
OpResult WriteBeyondTheSizeLimit(const fs::path& file)
{
    struct rlimit saved;
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return OpResult::Fail("getrlimit failed");
    // SIGXFSZ is ignored before the limit is lowered, so a write past 4096 bytes fails with EFBIG
    // rather than ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit capped = saved;
    capped.rlim_cur = 4096;
    if (::setrlimit(RLIMIT_FSIZE, &capped) != 0)
    {
        std::signal(SIGXFSZ, previousHandler);
        return OpResult::Fail("setrlimit failed");
    }
    // 64 KB is sixteen times the cap, so the write cannot complete whatever size the old file had.
    // The limit is restored before the handler, in reverse order of setting.
    const OpResult result = WriteFile(file.string(), std::vector<uint8_t>(64 * 1024, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return result;
}

TEST_F(FileTest, FailedWriteLeavesTheOldFileIntact)
{
    const fs::path file = dir / "locale.dat";
    const std::string old = "previous complete content";
    Put(file, old);

    const OpResult result = WriteBeyondTheSizeLimit(file);
    EXPECT_FALSE(result.success);
    // The size limit shows up in the same "Unable to write" form as other write errors, with
    // EFBIG's text.
    EXPECT_EQ(result.errorText, "Unable to write '" + file.string() + "': File too large");
    EXPECT_EQ(Get(file), old);
    EXPECT_EQ(Names(), (std::vector<std::string>{"locale.dat"}));
}

// The folder takes no new entries while the object lives; the files in it
// stay writable. Root passes every permission check, so for root the checks
// are made as an ordinary user (the file-system identity of this thread).
class ReadOnlyFolder
{
public:
    // Root ignores the 0555 mode, so under root every entry and the folder are given to the
    // unprivileged uid, and this thread's file-system uid and gid switch to it. The chown results
    // are discarded.
    explicit ReadOnlyFolder(const fs::path& folder) : m_folder(folder)
    {
        if (::geteuid() == 0)
        {
            for (const auto& entry : fs::directory_iterator(folder))
                (void)::chown(entry.path().c_str(), Nobody, Nobody);
            (void)::chown(folder.c_str(), Nobody, Nobody);
            ::setfsuid(Nobody);
            ::setfsgid(Nobody);
            m_asNobody = true;
        }
        ::chmod(folder.c_str(), 0555);
    }
    // Switches the file-system identity back to root if it was changed, then makes the folder
    // writable again so that TearDown can remove it.
    ~ReadOnlyFolder()
    {
        if (m_asNobody)
        {
            ::setfsuid(0);
            ::setfsgid(0);
        }
        ::chmod(m_folder.c_str(), 0755);
    }
    // False where the folder still takes new files (no way to drop root).
    bool Holds() const
    {
        const fs::path probe = m_folder / "probe";
        // O_EXCL makes the probe either create a new entry or fail. Success means the folder still
        // takes files, so the probe is removed and Holds returns false.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
    static constexpr uid_t Nobody = 65534;
    fs::path m_folder;
    bool m_asNobody = false;
};

TEST_F(FileTest, WritableFileInAReadOnlyFolderIsSavedInPlaceOnlyWhenItFits)
{
    const fs::path file = dir / "profile.dat";
    const std::string old = "previous complete content";
    Put(file, old);
    ::chmod(file.c_str(), 0644);
    // Log lines are captured in memory so that the warning about a non-atomic in-place save can be
    // searched for after the block.
    LogToMemory() = true;
    LogClearMemory();
    {
        ReadOnlyFolder folder(dir);
        // A skip returns from the test body; the folder's destructor still runs as the block
        // unwinds.
        if (!folder.Holds())
            GTEST_SKIP() << "the folder cannot be made read-only here";

        // More than the process may write: refused before the file is touched.
        const OpResult tooLarge = WriteBeyondTheSizeLimit(file);
        EXPECT_FALSE(tooLarge.success);
        EXPECT_EQ(tooLarge.errorText, "Unable to write '" + file.string() + "': File too large");
        EXPECT_EQ(Get(file), old);

        // Shorter than before, with a header: written whole, the rest cut.
        const std::vector<uint8_t> header{'H'};
        // The new 4 bytes are shorter than the 25 old ones, so the file must also be cut to the
        // new length.
        const OpResult written = WriteFile(file.string(), {'n', 'e', 'w'}, &header);
        EXPECT_TRUE(written.success) << written.errorText;
        EXPECT_EQ(Get(file), "Hnew");
    }
    // The folder is writable again here, and only the original name exists: nothing was created
    // beside the file.
    EXPECT_EQ(Names(), (std::vector<std::string>{"profile.dat"}));
    const std::vector<std::string> lines = LogMemoryLines();
    LogToMemory() = false;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("writing it in place, the save is not atomic") != std::string::npos;
    }));
}

// The write below takes the C library's place in this whole test program and
// passes every write on, except while set on a thread: then that thread's
// writes into regular files store nothing and return 0, as a write into some
// full file systems (FUSE ones) does, and are counted. A writer that tries
// again for ever is let go with an error after a hundred tries.
thread_local bool t_writesStoreNothing = false;
// Counts the zero-length results handed out on this thread; the test reads it to see how many
// writes the save attempted.
thread_local int t_writesThatStoredNothing = 0;

} // namespace

// Only a write made while the flag is set on the calling thread, with a non-zero size and a
// regular file as target, is intercepted. Terminals, pipes and test output pass through. Every
// other call goes to the kernel through syscall(SYS_write), so this function is not re-entered.
extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    struct stat status;
    if (t_writesStoreNothing && size > 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
    {
        // Because the counter is incremented before the comparison, calls 1 to 100 return 0 and
        // the 101st returns -1.
        if (++t_writesThatStoredNothing > 100)
        {
            errno = EIO;
            return -1;
        }
        return 0;
    }
    return static_cast<ssize_t>(::syscall(SYS_write, fd, data, size));
}

namespace {

TEST_F(FileTest, AWriteThatStoresNothingFailsTheSaveAsAFullDisk)
{
    const fs::path file = dir / "radar.cache";
    Put(file, "old");
    // The counter is reset before the flag is set, and the flag is cleared right after the save,
    // so only this save's writes are affected.
    t_writesThatStoredNothing = 0;
    t_writesStoreNothing = true;
    const OpResult result = WriteFile(file.string(), {'n', 'e', 'w'});
    t_writesStoreNothing = false;
    // Exactly one write stored nothing: the save treats the first zero-length result as a full
    // disk and does not retry.
    EXPECT_EQ(t_writesThatStoredNothing, 1);
    EXPECT_EQ(result.errorText, "Unable to write '" + file.string() + "': No space left on device");
    EXPECT_EQ(Get(file), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"radar.cache"}));
}

// Writes the first ten bytes, then finds the disk full.
ssize_t FullAfterTenBytes(int fd, const void* data, size_t size, off_t offset)
{
    // A positional writer that clips each write so that nothing lands at or past offset 10. A
    // 200-byte write at offset 0 stores 10 bytes and returns 10; any call at offset 10 or beyond
    // fails with ENOSPC.
    if (offset >= 10)
    {
        errno = ENOSPC;
        return -1;
    }
    return ::pwrite(fd, data, std::min<size_t>(size, static_cast<size_t>(10 - offset)), offset);
}

TEST_F(FileTest, InPlaceSaveThatFailsHalfwayPutsTheOldBytesBack)
{
    const fs::path file = dir / "locale.zqx";
    const std::string old = "previous complete content";
    Put(file, old);
    LogToMemory() = true;
    // The writer is passed as WriteInPlace's last argument. After 10 of the 200 bytes have
    // overwritten the file, the save must put the old bytes back so that the 25-byte file reads as
    // before.
    const OpResult result =
        file_writing::WriteInPlace(file.string(), std::vector<uint8_t>(200, 'n'), nullptr, FullAfterTenBytes);
    LogToMemory() = false;
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText, "Unable to write '" + file.string() + "': No space left on device");
    EXPECT_EQ(Get(file), old);
}

} // namespace

namespace {

// Runs the call while this process may write files of limit bytes at most;
// a write past it fails with EFBIG instead of raising the signal.
template <typename Call>
OpResult WithFileSizeLimit(rlim_t limit, Call call)
{
    struct rlimit saved;
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return OpResult::Fail("getrlimit failed");
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit capped = saved;
    capped.rlim_cur = limit;
    // result starts as the setrlimit failure and is overwritten only once the cap is applied, so
    // call never runs without the cap.
    OpResult result = OpResult::Fail("setrlimit failed");
    if (::setrlimit(RLIMIT_FSIZE, &capped) == 0)
    {
        result = call();
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    std::signal(SIGXFSZ, previousHandler);
    return result;
}

// The file may be written but not read while the object lives, so that a
// save in place cannot keep its old bytes. Root reads every file, so for root
// the checks are made as an ordinary user (the file-system identity of this
// thread); the file's folder must let others through.
class WriteOnlyFile
{
public:
    // Under root the file is given to the unprivileged uid and this thread's file-system identity
    // switches to it, because root could read a 0200 file anyway.
    explicit WriteOnlyFile(const fs::path& file)
    {
        if (::geteuid() == 0)
        {
            (void)::chown(file.c_str(), Nobody, Nobody);
            ::setfsuid(Nobody);
            ::setfsgid(Nobody);
            m_asNobody = true;
        }
        ::chmod(file.c_str(), 0200);
        // m_holds is true only when a write-only open succeeds and a read-only open fails with
        // EACCES. That shows the mode takes effect for the current identity.
        const int writer = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        m_holds = writer >= 0 && ::open(file.c_str(), O_RDONLY | O_CLOEXEC) < 0 && errno == EACCES;
        if (writer >= 0)
            ::close(writer);
    }
    // Switches the file-system identity back to root if it was changed. The mode is left as is;
    // the test chmods the file back itself.
    ~WriteOnlyFile()
    {
        if (m_asNobody)
        {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    bool Holds() const { return m_holds; }

private:
    static constexpr uid_t Nobody = 65534;
    bool m_asNobody = false;
    bool m_holds = false;
};

// A positional writer that fails before storing any byte, so a save using it overwrites nothing.
ssize_t FailsAtOnce(int, const void*, size_t, off_t)
{
    errno = EIO;
    return -1;
}

// A save in place that fails says what became of the file, as its bytes
// show: put back, never touched, or damaged. A save stopped by the limit on
// a file's size (past which the old file already reaches) overwrote only the
// bytes below the limit; putting back more than those stopped at the same
// limit and called the intact file damaged.
TEST_F(FileTest, AFailedInPlaceSaveSaysWhatBecameOfTheFile)
{
    const fs::path file = dir / "profile.dat";
    // 8192 old bytes already reach past the 4096-byte limit of the first case, and the 6000 new
    // bytes cannot all be written under it.
    const std::string old(8192, 'o');
    ::chmod(dir.c_str(), 0755);
    struct Case
    {
        const char* name;
        bool writeOnly;
        rlim_t limit; // 0: none
        file_writing::PositionalWriter writer;
        bool intact;
        const char* said;
    };
    // intact says whether the old bytes read back unchanged, and said is the expected ending of
    // the logged outcome. In the second case the file cannot be read, so the 10 bytes already
    // overwritten cannot be restored.
    const Case cases[] = {
        {"stopped by the size limit", false, 4096, ::pwrite, true, "was undone, the old content is back"},
        {"cannot be read back, stopped after ten bytes", true, 0, FullAfterTenBytes, false,
         "could not be undone, the file is damaged"},
        {"cannot be read back, nothing written", true, 0, FailsAtOnce, true, "overwrote nothing, the old content is intact"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Put(file, old);
        ::chmod(file.c_str(), 0644);
        LogToMemory() = true;
        LogClearMemory();
        OpResult result = OpResult::Ok();
        {
            std::unique_ptr<WriteOnlyFile> writeOnly;
            if (c.writeOnly)
            {
                // WriteOnlyFile lives only inside this block, so root's identity is back before
                // the chmod and the read-back below.
                writeOnly = std::make_unique<WriteOnlyFile>(file);
                if (!writeOnly->Holds())
                {
                    // Capture is switched off before skipping, because the skip returns from the
                    // test body.
                    LogToMemory() = false;
                    GTEST_SKIP() << "the file cannot be made write-only here";
                }
            }
            const auto save = [&] {
                return file_writing::WriteInPlace(file.string(), std::vector<uint8_t>(6000, 'n'), nullptr, c.writer);
            };
            result = c.limit != 0 ? WithFileSizeLimit(c.limit, save) : save();
        }
        const std::vector<std::string> lines = LogMemoryLines();
        LogToMemory() = false;
        ::chmod(file.c_str(), 0644);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(Get(file) == old, c.intact);
        // The size stays at 8192 in every case: a failed in-place save of 6000 bytes never
        // shortens the file.
        EXPECT_EQ(fs::file_size(file), old.size());
        const auto says = [&](const std::string& text) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        };
        EXPECT_TRUE(says(std::string("WriteFile: the failed save of '") + file.string() + "' " + c.said));
        // The damaged message must appear exactly when the bytes are not intact, and never beside
        // an undone or untouched outcome.
        EXPECT_EQ(says("the file is damaged"), !c.intact);
    }
}

} // namespace
