// Fuzz target: the radar server's "mosaic_times.txt" list as the radar feed
// reads it into frame addresses and times.
//
// Input: the list text.
#include <cstdint>
#include <string>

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
    for (const RadarData::ListEntry& entry : RadarData::ParseMosaicList(text))
    {
        if (entry.url.find("Conus_") == std::string::npos)
            fuzzing::Broken("a listed mosaic has no frame address");
    }
    return 0;
}
