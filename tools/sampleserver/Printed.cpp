/*
 * Formats printf-style arguments into a std::string. A first vsnprintf with no buffer measures the
 * length, then a second fills a buffer one byte longer to hold the terminator.
 */
#include "Printed.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace sampledata {

std::string Printed(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list counting;
    // Measuring consumes a va_list, so it runs on a copy and the writing pass gets the untouched
    // original.
    va_copy(counting, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    std::string text;
    // A length of zero or a negative one (a format error) leaves the text empty.
    if (length > 0)
    {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(arguments);
    return text;
}

} // namespace sampledata
