// Fuzz target: the payload of "radar.cache" (after its digest has passed),
// read as the application reads it at start-up; a cache that loads must save
// and load again to the same entries.
//
// Input: the payload, from the endianness flag on.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "feeds/RadarCache.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RadarCache cache;
    if (!LoadHMACPayload(data, size, cache, "radar.cache").success)
        return 0;

    const std::vector<uint8_t> saved = fuzzing::SavePayload(cache);
    RadarCache again;
    if (!LoadHMACPayload(saved.data(), saved.size(), again, "radar.cache").success)
        fuzzing::Broken("a saved radar cache does not load");
    if (again.size() != cache.size())
        fuzzing::Broken("a saved and loaded radar cache has another number of entries");
    for (auto a = cache.begin(), b = again.begin(); a != cache.end(); ++a, ++b)
    {
        if (a->first != b->first || *a->second != *b->second)
            fuzzing::Broken("a saved and loaded radar cache has other entries");
    }
    return 0;
}
