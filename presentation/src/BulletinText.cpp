// Bulletin texts for the warning crawl and the vertical bulletin scroll.
#include "presentation/BulletinText.h"

#include <limits>

#include <re2/re2.h>

#include "engine/SpriteFont.h"
#include "foundation/Text.h"
#include "foundation/Utf8.h"

namespace bulletin_text
{

namespace
{

// Compiled once and kept: every poll may bring a new bulletin.
const RE2& SpaceRun()
{
    // Two or more spaces in a row, which the crawl line collapses to one.
    static const RE2 pattern("  +");
    return pattern;
}

const RE2& OfficeLine()
{
    static const RE2 pattern("^NATIONAL WEATHER SERVICE");
    return pattern;
}

const RE2& IssueTimeLine()
{
    static const RE2 pattern(R"(^\d{3,4} [A-Z]{2} [A-Z]{3} [A-Z]{3} [A-Z]{3} \d{1,2} \d{4})");
    return pattern;
}

} // namespace

// Text up to MaxLength bytes comes back whole; longer text is cut at the length Utf8CutLength
// gives from offset 0 within MaxLength, so the cut falls between characters.
std::string Bounded(const std::string& text)
{
    if (text.size() <= MaxLength)
        return text;
    return text.substr(0, Utf8CutLength(text, 0, MaxLength));
}

std::string CrawlLine(const std::string& text)
{
    std::string line = Bounded(text);
    ReplaceAll(line, "\n", " ");
    // Runs only after the newline replacement, so "A\n B" becomes "A  B" and then "A B".
    RE2::GlobalReplace(&line, SpaceRun(), " ");
    return line;
}

std::vector<std::string> ScrollLines(const std::string& text, const Quorin::SpriteFont& font, float letterSpacing)
{
    std::vector<std::string> lines;
    const std::string bounded = Bounded(text);
    // A text of nothing but blanks would scroll an empty screen.
    if (IsBlank(bounded))
        return lines;

    // A short tail left over from wrapping, with a space added, waiting to be joined to the start
    // of the next piece.
    std::string carry;
    bool headerDone = false;
    auto emitCarry = [&] {
        if (!carry.empty())
            lines.push_back(carry);
        carry.clear();
    };

    for (std::string piece : Split(bounded, '\n'))
    {
        Trim(piece, " \t");
        // A line that begins with '*' never joins the carry; it starts a line of its own.
        bool breaking = !piece.empty() && piece.front() == '*';
        bool issueTime = false;
        if (!headerDone)
        {
            breaking = breaking || RE2::PartialMatch(piece, OfficeLine());
            issueTime = RE2::PartialMatch(piece, IssueTimeLine());
            // The issue-time line ends the header. It skips both the blank-line and the join paths
            // and always goes through wrapping.
            if (issueTime)
            {
                headerDone = true;
                breaking = true;
            }
        }

        if (!issueTime)
        {
            if (piece.empty())
            {
                // A blank piece flushes the carry and then adds an empty line as a paragraph gap.
                emitCarry();
                lines.emplace_back();
                continue;
            }
            // Short enough in columns is not always narrow enough: every
            // character the font lacks draws as a blank wider than a letter.
            if (!breaking && piece.size() + carry.size() <= JoinLimit &&
                font.GetStringWidth(carry + piece, letterSpacing) <= WrapWidth)
            {
                // The carry and the piece fit in both columns and pixels, so they leave as one
                // line with no wrapping.
                lines.push_back(carry + piece);
                carry.clear();
                continue;
            }
        }

        if (breaking)
            emitCarry();
        Quorin::SpriteFont::Pages pages;
        // The height is unlimited, so only WrapWidth splits the text.
        font.WrapText(carry + piece, glm::vec2(WrapWidth, std::numeric_limits<float>::max()),
                      Quorin::SpriteFont::NoPageLimit, pages, letterSpacing);
        std::vector<std::string> wrapped;
        for (const Quorin::SpriteFont::Page& page : pages)
            wrapped.insert(wrapped.end(), page.begin(), page.end());
        carry.clear();
        if (wrapped.empty())
            continue;
        // A last line of at least CarryLimit bytes stands on its own. A shorter one becomes the
        // carry, to join the next piece.
        if (wrapped.back().size() >= CarryLimit)
        {
            lines.insert(lines.end(), wrapped.begin(), wrapped.end());
            continue;
        }
        lines.insert(lines.end(), wrapped.begin(), wrapped.end() - 1);
        carry = wrapped.back() + " ";
    }
    // Without this flush, the tail of the last piece would be lost.
    emitCarry();
    return lines;
}

} // namespace bulletin_text
