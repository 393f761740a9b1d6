// Whether a shared library is mapped into the test's own process: the
// libraries the program loads on first use must not be there before it.
// Header only, so that a test program can use it without linking anything
// that might map libraries of its own.
#pragma once

#include <fstream>
#include <string>

namespace testsupport
{

// Whether a library with this soname is mapped into this process.
inline bool Mapped(const std::string& soname)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        if (line.find("/" + soname) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace testsupport
