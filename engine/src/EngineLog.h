// Engine-internal: logging through the process-wide LogCallback, which may
// still be null very early in a run.
#pragma once

#include "foundation/Log.h"

namespace Quorin
{

template <typename... Args>
inline void EngineLog(const char* format, Args... args)
{
    if (LogCallback != nullptr)
    {
        if constexpr (sizeof...(Args) == 0)
            LogCallback("%s", format);
        else
            LogCallback(format, args...);
    }
}

} // namespace Quorin
