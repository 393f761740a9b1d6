// Bulletin texts made ready for the two bulletin presentations: the one line
// that the warning crawl moves across the screen, and the lines of about 32
// columns that the vertical bulletin scroll moves up it. Bulletins come from
// the data server, so every text is first cut to a bound that keeps a pass
// of either presentation to minutes; characters the font lacks are left to
// the font, which draws its blank in their place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Quorin
{
class SpriteFont;
}

namespace bulletin_text
{

// The longest bulletin text shown, in bytes: real bulletins stay far below
// it; the crawl then passes in under half an hour and the scroll in minutes.
constexpr size_t MaxLength = 16384;
// A line of its own joins the next one while both fit into this many columns
// (and into the wrap width).
constexpr size_t JoinLimit = 32;
// A last wrapped line shorter than this is carried into the next raw line.
constexpr size_t CarryLimit = 20;
// The width that the scroll's lines are wrapped to, in pixels.
constexpr float WrapWidth = 508.0f;

// The text cut to MaxLength bytes, never inside a UTF-8 sequence.
std::string Bounded(const std::string& text);

// The crawl's line: the bounded text with every line feed a space and every
// run of two or more spaces one space. Nothing else changes.
std::string CrawlLine(const std::string& text);

// The scroll's lines: the bounded text's raw lines trimmed, short ones
// joined, long ones wrapped with the font at the letter spacing, the header
// lines before the issue time and the starred lines each starting a line of
// their own, an empty raw line an empty line.
std::vector<std::string> ScrollLines(const std::string& text, const Quorin::SpriteFont& font, float letterSpacing);

} // namespace bulletin_text
