// Fuzz target: the asset archive's index, the records that the reader trusts
// once the archive's digest has passed: per entry name a chunk count, the
// initialisation vector, the pad count and the chunks, each checked for
// soundness before it is taken.
//
// Input: the index bytes as they stand at the index offset of Data.000.
#include <cstdint>
#include <istream>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "foundation/DataManager.h"
#include "foundation/Text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    membuf buffer(data, data + size);
    std::istream stream(&buffer);
    std::map<std::string, DataManager::Entry> index;
    const std::string error = DataManager::ReadIndex(stream, index);

    // Whatever was taken must be what the deciphering code can rely on.
    for (const auto& [name, entry] : index)
    {
        if (!DataManager::IsWellFormed(entry))
            fuzzing::Broken("a record taken into the index is not well formed");
    }
    if (error.empty() && index.size() != DataManager::EntryCount)
        fuzzing::Broken("the index was read without a record for every name");
    return 0;
}
