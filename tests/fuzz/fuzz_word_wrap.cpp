// Fuzz target: wrapping a downloaded text into lines of a width, as the
// lower display line and the extended forecast wrap the server's texts.
// Widths are counted in the characters that the fonts draw (Utf8Columns).
// Whatever the text, no line is wider than the width but one that holds a
// single character wider than it (an ellipsis in fewer than three columns),
// no character but the spaces and tabs between words is lost or moved, and
// a word no wider than the width stays whole on one line.
//
// Input: one byte for the width (0 means no limit), one whose lowest bit asks
// for trimming at both ends, then the text.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/Text.h"
#include "foundation/Utf8.h"

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string WithoutBlanks(const std::string& text)
{
    std::string kept;
    for (char c : text)
    {
        if (!IsBlank(c))
            kept += c;
    }
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    const size_t width = input.Byte();
    const bool trimBoth = (input.Byte() & 1) != 0;
    const std::string text = input.RestText();

    const std::vector<std::string> lines = WordWrap(text, width, trimBoth);
    if (width == 0 && lines.size() > 1)
        fuzzing::Broken("a text wrapped without a limit takes more than one line");
    std::string joined;
    for (const std::string& line : lines)
    {
        const bool oneCharacter = !line.empty() && Utf8DrawnAt(line, 0).length == line.size();
        if (width != 0 && Utf8Columns(line) > width && !oneCharacter)
            fuzzing::Broken("a wrapped line is wider than the width");
        joined += line;
    }
    if (WithoutBlanks(joined) != WithoutBlanks(text))
        fuzzing::Broken("wrapping lost or moved a character of the text");

    for (const std::string& word : Split(text, ' '))
    {
        const size_t first = word.find_first_not_of('\t');
        if (first == std::string::npos || Utf8Columns(word) > width)
            continue;
        const std::string core = word.substr(first, word.find_last_not_of('\t') - first + 1);
        bool whole = false;
        for (const std::string& line : lines)
            whole = whole || line.find(core) != std::string::npos;
        if (!whole)
            fuzzing::Broken("a word no longer than the width was split");
    }
    return 0;
}
