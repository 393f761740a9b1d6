// Whether memory of the test's own process is advised for transparent huge
// pages, and whether the kernel would take the advice at all. Header only.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace testsupport
{

// Whether the kernel backs advised memory with huge pages ("always" or
// "madvise", not "never").
inline bool HugePagesOnAdvice()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

// Whether the mapping that holds the address is advised for huge pages
// ("hg" among its flags in /proc/self/smaps).
inline bool AdvisedForHugePages(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line))
    {
        uintmax_t begin = 0;
        uintmax_t end = 0;
        if (std::sscanf(line.c_str(), "%jx-%jx ", &begin, &end) == 2)
            inside = begin <= at && at < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.find(" hg") != std::string::npos;
    }
    return false;
}

} // namespace testsupport
