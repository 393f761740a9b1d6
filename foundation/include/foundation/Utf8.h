// UTF-8 characters in texts from outside. Server texts come in UTF-8, whose
// characters above ASCII take two to four bytes; the program's own texts
// hold single bytes above ASCII (the fonts' degree sign and arrows), and a
// byte outside a well-formed sequence stays a character of its own.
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
