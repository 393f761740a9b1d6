// Reading the log that a test keeps in memory (LogToMemory).
#pragma once

#include <cstddef>
#include <string>

#include "foundation/Log.h"

namespace apptest
{

// The number of logged lines that hold the text.
inline size_t CountLogLines(const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : LogMemoryLines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

} // namespace apptest
