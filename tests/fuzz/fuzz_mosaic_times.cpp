// Fuzz target: the radar server's "mosaic_times.txt" list as the radar feed
// reads it into frame addresses and times: each listed mosaic once, and no
// more of them than the list keeps.
//
// Input: the list text.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzSupport.h"
#include "feeds/RadarData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzzing::InputReader(data, size).RestText();
    const std::vector<RadarData::ListEntry> list = RadarData::ParseMosaicList(text);
    if (list.size() > RadarData::MaxListEntries)
        fuzzing::Broken("the mosaic list holds more entries than it keeps");
    std::unordered_set<std::string> addresses;
    for (const RadarData::ListEntry& entry : list)
    {
        if (entry.url.find("Conus_") == std::string::npos)
            fuzzing::Broken("a listed mosaic has no frame address");
        if (!addresses.insert(entry.url).second)
            fuzzing::Broken("a mosaic is listed twice");
    }
    return 0;
}
