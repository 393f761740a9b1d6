#include "foundation/Utf8.h"

#include <algorithm>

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
