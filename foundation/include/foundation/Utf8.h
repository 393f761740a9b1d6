// UTF-8 characters in texts from outside. Server texts come in UTF-8, whose
// characters above ASCII take two to four bytes; the program's own texts
// hold single bytes above ASCII (the fonts' degree sign and arrows), and a
// byte outside a well-formed sequence stays a character of its own.
//
// The bitmap fonts hold ASCII and the degree sign only, so a character above
// ASCII is drawn as the fonts' characters that stand for it: a dash as "-",
// an ellipsis as "...", a letter with a diacritic as its base letter, and
// one the fonts have nothing for as one blank. Widths in characters (the
// columns of a wrap, a table's columns, the lower line's typing) count those
// drawn characters, so that a text takes the room it is drawn in.
#pragma once

#include <cstddef>
#include <string_view>

// The bytes of the well-formed sequence of two to four that begins at byte
// at (before the text's end), its code point in code; 1, with code left as
// it was, where none begins there: an ASCII or stray byte, a sequence cut
// short or overlong, a surrogate.
size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t& code);

// How many of the bytes from start, at most width, a piece may take so that
// it ends between characters: a sequence that a cut at width would split
// goes whole to the rest, unless it begins the piece (which then takes its
// width, so that cutting always moves on).
size_t Utf8CutLength(std::string_view text, size_t start, size_t width);

// One character of a text as the fonts draw it.
struct Utf8Drawn
{
    size_t length = 1;       // bytes taken in the text
    std::string_view glyphs; // the font characters drawn for it, in order; none: nothing, of no width
    bool known = true;       // false: the fonts lack it and draw one blank (glyphs holds its first byte)
};

// The character that begins at byte at (before the text's end). An ASCII
// or stray byte is drawn as itself.
Utf8Drawn Utf8DrawnAt(std::string_view text, size_t at);

// The font characters the text is drawn as: its width in columns.
size_t Utf8Columns(std::string_view text);

// How many of the bytes from start make the longest run of whole characters
// drawn in at most columns columns (0 when the first one is wider); marks of
// no width right after it go with it.
size_t Utf8ColumnCut(std::string_view text, size_t start, size_t columns);
