// Fuzz target: the saved sun table that an old locale file may carry with a
// city, read and dropped as the locale load does.
//
// Input: a portable binary archive (endianness flag first) holding the record.
#include <cstdint>
#include <exception>
#include <istream>

#include <cereal/archives/portable_binary.hpp>

#include "FuzzSupport.h"
#include "feeds/AstronomicalData.h"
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
    const glm::vec2 position(-71.06f, 42.36f);
    try
    {
        cereal::PortableBinaryInputArchive archive(stream);
        AstronomicalData::ReadAndDrop(archive, &position);
    }
    catch (const std::exception&)
    {
        // A damaged record fails the locale load; that is its answer.
    }
    return 0;
}
