// Fuzz target: the locale file's payload (after its digest has passed), read
// into a locale as the application reads the user's locale file; a locale
// that loads must save and load again, and copy, to the same fingerprint.
//
// Input: the payload, from the endianness flag on.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "locations/ConfigData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConfigData config;
    if (!LoadHMACPayload(data, size, config, "fuzz.zqx").success)
        return 0;

    MissingFieldSet incomplete;
    config.CollectIncomplete(incomplete);
    (void)config.IsComplete();
    config.SortRegionalCities();

    uint8_t loaded[32];
    config.Hash(loaded);
    const std::vector<uint8_t> saved = fuzzing::SavePayload(config);
    ConfigData again;
    if (!LoadHMACPayload(saved.data(), saved.size(), again, "again.zqx").success)
        fuzzing::Broken("a saved locale does not load");
    uint8_t reloaded[32];
    again.Hash(reloaded);
    if (!ConstantTimeCompare(loaded, reloaded))
        fuzzing::Broken("a saved and loaded locale has another fingerprint");

    ConfigData copy;
    copy = config;
    uint8_t copied[32];
    copy.Hash(copied);
    if (!ConstantTimeCompare(loaded, copied))
        fuzzing::Broken("a copied locale has another fingerprint");
    return 0;
}
