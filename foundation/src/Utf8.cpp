#include "foundation/Utf8.h"

#include <algorithm>
#include <iterator>

namespace
{

// Characters above ASCII that the fonts show as some of their own, or as
// nothing: a dash or minus drawn as a blank would turn "-5" into "5".
struct StandIn
{
    char32_t first;
    char32_t last;
    std::string_view glyphs;
};

constexpr StandIn StandIns[] = {
    {0x00A0, 0x00A0, " "},    // no-break space
    {0x00AD, 0x00AD, ""},     // soft hyphen
    {0x00B0, 0x00B0, "\xB0"}, // degree sign, the fonts' own
    {0x0300, 0x036F, ""},     // combining diacritics: the letter before them stays
    {0x2000, 0x200A, " "},    // spaces of set widths
    {0x200B, 0x200D, ""},     // zero-width space and joiners
    {0x2010, 0x2015, "-"},    // hyphens, en and em dashes
    {0x2018, 0x201B, "'"},    // single quotation marks
    {0x201C, 0x201F, "\""},   // double quotation marks
    {0x2026, 0x2026, "..."},  // ellipsis
    {0x202F, 0x202F, " "},    // narrow no-break space
    {0x2032, 0x2032, "'"},    // prime
    {0x2033, 0x2033, "\""},   // double prime
    {0x2060, 0x2060, ""},     // word joiner
    {0x2212, 0x2212, "-"},    // minus sign
    {0xFEFF, 0xFEFF, ""},     // byte-order mark
};

// The letters of U+00C0 to U+017F as the fonts can show them: a letter with
// a diacritic as its base letter, a ligature or a letter of its own as its
// usual spelling in plain letters. None where there is no letter (the
// multiplication and division signs): those stay blanks.
constexpr char32_t FirstLatinLetter = 0x00C0;
constexpr std::string_view LatinLetters[] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",  // U+00C0
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "ss", // U+00D0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // U+00E0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",  // U+00F0
    "A", "a", "A", "a", "A", "a", "C",  "c", "C", "c", "C", "c", "C", "c", "D", "d",  // U+0100
    "D", "d", "E", "e", "E", "e", "E",  "e", "E", "e", "E", "e", "G", "g", "G", "g",  // U+0110
    "G", "g", "G", "g", "H", "h", "H",  "h", "I", "i", "I", "i", "I", "i", "I", "i",  // U+0120
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L", // U+0130
    "l", "L", "l", "N", "n", "N", "n",  "N", "n", "'n", "N", "n", "O", "o", "O", "o", // U+0140
    "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s", // U+0150
    "S", "s", "T", "t", "T", "t", "T",  "t", "U", "u", "U", "u", "U", "u", "U", "u",  // U+0160
    "U", "u", "U", "u", "W", "w", "Y",  "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",  // U+0170
};
constexpr char32_t LastLatinLetter = FirstLatinLetter + std::size(LatinLetters) - 1;
static_assert(LastLatinLetter == 0x017F);

} // namespace

size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t& code)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0xC2 || lead > 0xF4)
        return 1;
    const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() - at < length)
        return 1;
    char32_t value = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
    {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 1;
        value = (value << 6) | (byte(at + k) & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 1;
    code = value;
    return length;
}

size_t Utf8CutLength(std::string_view text, size_t start, size_t width)
{
    const size_t length = std::min(width, text.size() - start);
    // A sequence split by the cut begins at most three bytes before it.
    for (size_t back = 1; back <= 3 && back < length; ++back)
    {
        const size_t lead = length - back;
        char32_t code = 0;
        const size_t bytes = Utf8SequenceAt(text, start + lead, code);
        if (bytes > 1)
            return lead + bytes > length ? lead : length;
    }
    return length;
}

Utf8Drawn Utf8DrawnAt(std::string_view text, size_t at)
{
    char32_t code = 0;
    const size_t length = Utf8SequenceAt(text, at, code);
    if (length == 1)
        return {1, text.substr(at, 1), true};
    if (code >= FirstLatinLetter && code <= LastLatinLetter)
    {
        const std::string_view letters = LatinLetters[code - FirstLatinLetter];
        if (!letters.empty())
            return {length, letters, true};
    }
    for (const StandIn& standIn : StandIns)
    {
        if (code >= standIn.first && code <= standIn.last)
            return {length, standIn.glyphs, true};
    }
    return {length, text.substr(at, 1), false};
}

size_t Utf8Columns(std::string_view text)
{
    size_t columns = 0;
    for (size_t at = 0; at < text.size();)
    {
        const Utf8Drawn character = Utf8DrawnAt(text, at);
        columns += character.glyphs.size();
        at += character.length;
    }
    return columns;
}

size_t Utf8ColumnCut(std::string_view text, size_t start, size_t columns)
{
    size_t taken = 0;
    size_t end = start;
    while (end < text.size())
    {
        const Utf8Drawn character = Utf8DrawnAt(text, end);
        if (taken + character.glyphs.size() > columns)
            break;
        taken += character.glyphs.size();
        end += character.length;
    }
    return end - start;
}
