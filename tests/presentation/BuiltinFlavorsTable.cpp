// Reader of the hand-typed built-in flavors file. Strict on purpose: a typing
// slip in the file should stop the tests with its line number rather than
// turn into a quiet difference later.
#include "BuiltinFlavorsTable.h"

#include <charconv>
#include <fstream>
#include <optional>

namespace flavortable {

TableError::TableError(int line, const std::string& message)
    : std::runtime_error("builtin flavors table, line " + std::to_string(line) + ": " + message),
      m_line(line)
{
}

namespace {

// No newline here, since getline already removes it; '\r' covers files with CRLF line ends.
const std::string Whitespace = " \t\r";

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(Whitespace);
    if (first == std::string::npos)
        return {};
    // The length runs from the first to the last non-blank character inclusive: "  ab " gives
    // first 2, last 3, length 2.
    return text.substr(first, text.find_last_not_of(Whitespace) - first + 1);
}

// Unsigned decimals only ("12", "0.5"): the file holds no signs or exponents,
// so anything else is a slip.
double ParseNumber(const std::string& text)
{
    // "1.2.3" passes the character check, but from_chars stops at the second dot, so the end check
    // below refuses it.
    const std::string word = Trim(text);
    if (word.empty() || word.find_first_not_of("0123456789.") != std::string::npos ||
        word.front() == '.' || word.back() == '.')
        throw std::invalid_argument("not a number: \"" + word + "\"");
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        throw std::invalid_argument("not a number: \"" + word + "\"");
    return value;
}

// Unlike ParseNumber, a leading minus is accepted here, so "-3" parses; the mask statement refuses
// negatives itself.
int ParseInteger(const std::string& text)
{
    const std::string word = Trim(text);
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The empty word is refused explicitly, and a partial parse such as "12a" fails because end
    // stops short.
    if (word.empty() || error != std::errc() || end != word.data() + word.size())
        throw std::invalid_argument("not a whole number: \"" + word + "\"");
    return value;
}

// Always at least one part: "" gives one empty part, "a," two.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        // Each part is trimmed, so "a, b" gives "a" and "b", while a trailing separator leaves an
        // empty last part.
        parts.push_back(Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Accepts "n" or "n/d"; text keeps the trimmed original spelling.
TimeEntry ParseTimeEntry(const std::string& text)
{
    TimeEntry entry;
    entry.text = Trim(text);
    const std::vector<std::string> parts = Split(entry.text, '/');
    // "1/2/3" splits into three parts and is refused.
    if (parts.size() > 2)
        throw std::invalid_argument("not a time: \"" + entry.text + "\"");
    entry.numerator = ParseNumber(parts[0]);
    if (parts.size() == 2)
    {
        entry.denominator = ParseNumber(parts[1]);
        // A zero denominator is refused whether written "0" or "0.0", since both parse to 0.0.
        if (entry.denominator == 0.0)
            throw std::invalid_argument("division by zero: \"" + entry.text + "\"");
    }
    return entry;
}

// Splits off the first word of a statement; a word in double quotes may hold
// spaces and comes back without its quotes.
struct Words
{
    // m_rest is kept trimmed after every call, so its front is always the start of the next word.
    explicit Words(std::string text) : m_rest(Trim(text)) {}

    std::optional<std::string> Next()
    {
        if (m_rest.empty())
            return std::nullopt;
        std::string word;
        if (m_rest.front() == '"')
        {
            const size_t close = m_rest.find('"', 1);
            if (close == std::string::npos)
                throw std::invalid_argument("unclosed quote");
            // Despite the comment above, the word keeps both its quotes; Unquote removes them,
            // which lets a caller tell "x" from a bare x or (none).
            word = m_rest.substr(0, close + 1);
            m_rest = m_rest.substr(close + 1);
            // Refuses input like "a"b, where text follows the closing quote without a blank.
            if (!m_rest.empty() && Whitespace.find(m_rest.front()) == std::string::npos)
                throw std::invalid_argument("text after a closing quote");
        }
        else
        {
            // A bare word runs to the next blank or to the end of the text.
            const size_t end = m_rest.find_first_of(Whitespace);
            word = m_rest.substr(0, end);
            m_rest = end == std::string::npos ? std::string() : m_rest.substr(end);
        }
        m_rest = Trim(m_rest);
        return word;
    }

    std::string Require(const char* what)
    {
        std::optional<std::string> word = Next();
        if (!word)
            throw std::invalid_argument(std::string("missing ") + what);
        return *word;
    }

    void End()
    {
        if (!m_rest.empty())
            throw std::invalid_argument("unexpected \"" + m_rest + "\"");
    }

    // Returns the unread rest without consuming it; time lists are read from it because they may
    // contain spaces.
    std::string Rest() const { return m_rest; }

private:
    std::string m_rest;
};

// Needs at least two characters, so "" is accepted and gives an empty string, while a lone quote
// is refused.
std::string Unquote(const std::string& word, const char* what)
{
    if (word.size() < 2 || word.front() != '"' || word.back() != '"')
        throw std::invalid_argument(std::string(what) + " must stand in double quotes");
    return word.substr(1, word.size() - 2);
}

// A segment statement is: key, narration, arguments. The bare word (none) leaves the narration
// empty, and a quoted empty id is refused so that empty has only one spelling.
SegmentEntry ParseSegment(Words& words)
{
    SegmentEntry segment;
    segment.key = ParseInteger(words.Require("prototype key"));
    const std::string narration = words.Require("narration id");
    if (narration != "(none)")
    {
        segment.narration = Unquote(narration, "a narration id");
        if (segment.narration.empty())
            throw std::invalid_argument("the empty narration id is written (none)");
    }
    // The arguments are one word, so "3/1/2" is accepted but "3 / 1 / 2" leaves words behind and
    // End refuses it.
    segment.arguments = words.Require("duration");
    words.End();
    const std::vector<std::string> parts = Split(segment.arguments, '/');
    // Two parts, such as "3/1", are refused: only one value or all three are allowed.
    if (parts.size() != 1 && parts.size() != 3)
        throw std::invalid_argument("arguments are a duration or duration/page 2/page 3");
    segment.duration = ParseNumber(parts[0]);
    if (parts.size() == 3)
    {
        segment.pagesTyped = true;
        segment.page2 = ParseNumber(parts[1]);
        segment.page3 = ParseNumber(parts[2]);
    }
    return segment;
}

// What the reader has seen of the flavor being read, so that a flavor with a
// missing or doubled statement is refused at its "end".
struct OpenFlavor
{
    FlavorEntry flavor;
    bool haveMask = false;
    bool haveConstructorLine = false;
    // -1 until the first layout statement; afterwards the index of the current layout.
    int layout = -1;
    // Per layout, a count of each list word seen, used to refuse doubles and to require all four
    // at the end.
    std::array<std::map<std::string, int>, 4> listsSeen;
};

// The same four words that ListFor maps; CloseFlavor requires each of them in every layout.
const char* const ListWords[] = {"crawl", "ldl-crawl", "ldl-nocrawl", "radar"};

TimeList* ListFor(LayoutEntry& layout, const std::string& word)
{
    if (word == "crawl")
        return &layout.crawl;
    if (word == "ldl-crawl")
        return &layout.ldlWithCrawl;
    if (word == "ldl-nocrawl")
        return &layout.ldlWithoutCrawl;
    if (word == "radar")
        return &layout.radar;
    // nullptr for any other word, which the statement loop then reports as unknown.
    return nullptr;
}

// Checks in order: mask, constructor line, the last layout reaching 3, then every list in every
// layout; the first gap found is reported at the end line.
void CloseFlavor(OpenFlavor& open, int line)
{
    if (!open.haveMask)
        throw TableError(line, "flavor " + std::to_string(open.flavor.number) + " has no mask");
    if (!open.haveConstructorLine)
        throw TableError(line, "flavor " + std::to_string(open.flavor.number) +
                                   " has no constructor-local-update line");
    if (open.layout != 3)
        throw TableError(line, "flavor " + std::to_string(open.flavor.number) +
                                   " does not list all four layouts");
    for (int layout = 0; layout < 4; ++layout)
        for (const char* word : ListWords)
            if (open.listsSeen[layout].count(word) == 0)
                throw TableError(line, "flavor " + std::to_string(open.flavor.number) + " layout " +
                                           std::to_string(layout) + " has no " + word + " list");
}

} // namespace

// "empty" gives no entries; "(1, 2)/4" expands each item over the shared divisor into 1/4 and 2/4;
// otherwise each comma-separated item is its own time.
TimeList ParseTimeList(const std::string& text)
{
    const std::string list = Trim(text);
    if (list == "empty")
        return {};
    if (list.empty())
        throw std::invalid_argument("an empty list is written \"empty\"");

    TimeList times;
    if (list.front() == '(')
    {
        const size_t close = list.find(')');
        // The slash must follow the closing parenthesis directly: ") /4" is refused.
        if (close == std::string::npos || list.compare(close, 2, ")/") != 0)
            throw std::invalid_argument("a grouped list is written (a, b, ...)/d");
        const std::string divisor = Trim(list.substr(close + 2));
        // "()/4" splits into one empty item, which ParseNumber refuses.
        for (const std::string& item : Split(list.substr(1, close - 1), ','))
        {
            // An item with its own fraction would become "a/b/d", so it is refused here with a
            // clearer message.
            if (item.find('/') != std::string::npos)
                throw std::invalid_argument("a fraction inside a grouped list: \"" + item + "\"");
            times.push_back(ParseTimeEntry(item + "/" + divisor));
        }
        return times;
    }
    // A trailing comma leaves an empty item, which is refused rather than dropped.
    for (const std::string& item : Split(list, ','))
        times.push_back(ParseTimeEntry(item));
    return times;
}

FlavorsTable ParseFlavorsTable(std::istream& in)
{
    FlavorsTable table;
    // Holds the flavor being read from its flavor statement until its end statement; empty at top
    // level.
    std::optional<OpenFlavor> open;
    std::string raw;
    int line = 0;
    while (std::getline(in, raw))
    {
        // Every physical line is counted, including blanks and comments, so errors name the real
        // file line.
        ++line;
        const std::string text = Trim(raw);
        if (text.empty() || text.front() == '#')
            continue;
        try
        {
            Words words(text);
            // The trimmed text is not empty and does not start with '#', so Next always yields a
            // word here.
            const std::string statement = *words.Next();
            if (statement == "radar-list")
            {
                if (open)
                    throw std::invalid_argument("radar-list inside a flavor");
                const std::string name = words.Require("list name");
                if (table.namedRadarLists.count(name) != 0)
                    throw std::invalid_argument("radar list " + name + " named twice");
                // Named radar lists must appear at top level before the flavors that use them,
                // since lookups see only lists already read.
                table.namedRadarLists[name] = ParseTimeList(words.Rest());
            }
            else if (statement == "flavor")
            {
                if (open)
                    throw std::invalid_argument("flavor before the previous one's end");
                open.emplace();
                open->flavor.line = line;
                // The flavor's recorded line is the line of its flavor statement, not of its end.
                open->flavor.number = ParseInteger(words.Require("flavor number"));
                open->flavor.name = Unquote(words.Require("flavor name"), "a flavor name");
                words.End();
            }
            else if (!open)
            {
                throw std::invalid_argument("\"" + statement + "\" outside a flavor");
            }
            else if (statement == "mask")
            {
                if (open->haveMask)
                    throw std::invalid_argument("a second mask");
                const int mask = ParseInteger(words.Require("mask"));
                if (mask < 0)
                    throw std::invalid_argument("a negative mask");
                // The cast happens only after negatives are refused.
                open->flavor.warningMask = static_cast<uint32_t>(mask);
                open->haveMask = true;
                words.End();
            }
            else if (statement == "constructor-local-update")
            {
                if (open->haveConstructorLine)
                    throw std::invalid_argument("a second constructor-local-update line");
                const std::string value = words.Require("kept or dropped");
                if (value != "kept" && value != "dropped")
                    throw std::invalid_argument("constructor-local-update is kept or dropped");
                open->flavor.constructorLocalUpdate = value == "kept";
                open->haveConstructorLine = true;
                words.End();
            }
            else if (statement == "layout")
            {
                const int layout = ParseInteger(words.Require("layout number"));
                // The first layout must be 0 because open->layout starts at -1; each later one
                // must be exactly one more, up to 3.
                if (layout != open->layout + 1 || layout > 3)
                    throw std::invalid_argument("layouts are listed 0, 1, 2, 3 in order");
                open->layout = layout;
                words.End();
            }
            else if (statement == "end")
            {
                words.End();
                // Checked before the flavor is stored, so an incomplete flavor never enters the
                // table.
                CloseFlavor(*open, line);
                table.flavors.push_back(std::move(open->flavor));
                open.reset();
            }
            else if (open->layout < 0)
            {
                throw std::invalid_argument("\"" + statement + "\" before the first layout");
            }
            else if (statement == "segment")
            {
                SegmentEntry segment = ParseSegment(words);
                segment.line = line;
                open->flavor.layouts[open->layout].segments.push_back(std::move(segment));
            }
            else if (TimeList* list = ListFor(open->flavor.layouts[open->layout], statement))
            {
                // Post-increment: the first sighting reads 0, and any later one in the same layout
                // is refused.
                if (open->listsSeen[open->layout][statement]++ != 0)
                    throw std::invalid_argument("a second " + statement + " list in one layout");
                LayoutEntry& layout = open->flavor.layouts[open->layout];
                const std::string rest = words.Rest();
                // Only a radar list may name a top-level list; the named list is copied and its
                // name recorded, while any other rest is parsed as a literal list.
                if (statement == "radar" && table.namedRadarLists.count(rest) != 0)
                {
                    layout.radarListName = rest;
                    *list = table.namedRadarLists.at(rest);
                }
                else
                {
                    *list = ParseTimeList(rest);
                }
            }
            else
            {
                throw std::invalid_argument("unknown statement \"" + statement + "\"");
            }
        }
        catch (const std::invalid_argument& error)
        {
            // Wraps parse errors with the line number; TableError from CloseFlavor is not an
            // invalid_argument, so it passes through unchanged.
            throw TableError(line, error.what());
        }
    }
    // A flavor still open at end of file is reported at the last line read.
    if (open)
        throw TableError(line, "the file ends inside flavor " + std::to_string(open->flavor.number));
    return table;
}

FlavorsTable LoadFlavorsTable(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw TableError(0, "cannot open " + path);
    return ParseFlavorsTable(in);
}

} // namespace flavortable
