// The program's version number, as the data server's data version is compared
// with it: major version in bits 24 to 31, minor in bits 16 to 23, build in
// bits 0 to 15.
#pragma once

#include <cstdint>

constexpr uint32_t MakeVersion(uint32_t major, uint32_t minor, uint32_t build)
{
    return (major << 24) | ((minor & 0xFFu) << 16) | (build & 0xFFFFu);
}

// The program's own version, 4.0.203.
uint32_t GetVersion();
