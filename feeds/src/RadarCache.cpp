/*
 * Writes and reads the radar cache, a map from times to shared byte vectors, in a portable binary
 * archive, storing each shared vector only once. Save writes the entry count, then for each entry
 * its time and an id. An id of 0 means a null pointer. A vector's first occurrence gets its id
 * with the top bit set, followed by its length and bytes. Later entries sharing that vector repeat
 * the plain id. Load reverses this, rebuilds the sharing and drops null entries.
 */
#include "feeds/RadarCache.h"

#include <algorithm>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>

#include "feeds/ArchiveReading.h"
#include "foundation/Crypto.h"
#include "foundation/DateTime.h"

namespace {

// The pointer id of a vector's first occurrence carries this bit.
constexpr uint32_t NewPointerBit = 0x80000000u;
// Byte vectors are read in pieces of this size, so a damaged length fails at
// the end of the data instead of asking for that much memory at once.
constexpr size_t ByteChunk = 1024 * 1024;

void ReadBytes(cereal::PortableBinaryInputArchive& archive, std::vector<uint8_t>& bytes)
{
    const uint64_t length = archive_reading::LoadCount(archive);
    bytes.clear();
    uint64_t left = length;
    while (left > 0)
    {
        // Example: 2.5 MiB is read as 1 MiB, 1 MiB, then 0.5 MiB.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, ByteChunk));
        const size_t at = bytes.size();
        bytes.resize(at + piece);
        archive(cereal::binary_data(bytes.data() + at, piece));
        left -= piece;
    }
}

} // namespace

void GuardedArchiveForm<RadarCache>::Save(cereal::PortableBinaryOutputArchive& archive, const RadarCache& cache)
{
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(cache.size())));
    // Keyed by the vector's address, so entries sharing one vector share one id.
    std::map<const std::vector<uint8_t>*, uint32_t> ids;
    for (const auto& [time, bytes] : cache)
    {
        SaveTimePoint(archive, time);
        if (!bytes)
        {
            archive(uint32_t(0));
            continue;
        }
        const auto known = ids.find(bytes.get());
        if (known != ids.end())
        {
            archive(known->second);
            continue;
        }
        // Ids start at 1, since 0 marks null. The third distinct vector is written as 0x80000003.
        const uint32_t id = static_cast<uint32_t>(ids.size() + 1);
        ids.emplace(bytes.get(), id);
        archive(uint32_t(id | NewPointerBit));
        // The length goes before the raw bytes, as ReadBytes expects.
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(bytes->size())));
        archive(cereal::binary_data(bytes->data(), bytes->size()));
    }
}

void GuardedArchiveForm<RadarCache>::Load(cereal::PortableBinaryInputArchive& archive, RadarCache& cache)
{
    const uint64_t count = archive_reading::LoadCount(archive);
    cache.clear();
    std::map<uint32_t, std::shared_ptr<std::vector<uint8_t>>> vectors;
    for (uint64_t i = 0; i < count; ++i)
    {
        DateTime::TimePoint time{};
        LoadTimePoint(archive, time);
        uint32_t id = 0;
        archive(id);
        std::shared_ptr<std::vector<uint8_t>> bytes;
        if (id & NewPointerBit)
        {
            bytes = std::make_shared<std::vector<uint8_t>>();
            ReadBytes(archive, *bytes);
            // Stored without the top bit, so later plain ids find it.
            vectors[id & ~NewPointerBit] = bytes;
        }
        else if (id != 0)
        {
            const auto known = vectors.find(id);
            if (known == vectors.end())
                throw cereal::Exception("Error while trying to deserialize a smart pointer. Could not find id " +
                                        std::to_string(id));
            bytes = known->second;
        }
        // A null entry holds no frame: nothing to keep.
        if (bytes)
            cache.emplace(time, bytes);
    }
}
