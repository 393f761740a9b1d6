// Test helper: route LogCallback into memory so tests can look at log lines.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Log.h"

namespace EngineTest
{

inline std::vector<std::string>& CapturedLog()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureLogLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    CapturedLog().push_back(std::move(text));
}

// Sets LogCallback to the capturing function and forgets earlier lines.
inline void StartLogCapture()
{
    CapturedLog().clear();
    LogCallback = CaptureLogLine;
}

inline bool LogContains(const std::string& text)
{
    for (const std::string& line : CapturedLog())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

inline size_t LogCount(const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : CapturedLog())
        if (line.find(text) != std::string::npos)
            ++count;
    return count;
}

} // namespace EngineTest
