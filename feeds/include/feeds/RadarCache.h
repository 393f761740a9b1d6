// The process-wide cache of downloaded radar mosaics: the GIF bytes of each
// frame exactly as downloaded, by the frame's time, and its guarded file
// "radar.cache".
//
// No lock guards it: the radar feed fills and prunes it on the download
// thread during a batch, the main thread reads it only between batches, and
// the application loads it before the download thread starts and saves it
// after that thread has ended. A byte vector never changes once it is in the
// cache, so a holder of its shared pointer may keep it after the entry goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "feeds/HMACArchive.h"
#include "foundation/Text.h"

using RadarCache = std::map<std::chrono::system_clock::time_point, std::shared_ptr<std::vector<uint8_t>>>;

// Payload: the endianness flag, a 64-bit entry count, then per entry in time
// order the time point (whole seconds) and the byte vector as a tracked
// pointer (32-bit id, 2^31 + n with the 64-bit length and the bytes the first
// time vector n occurs, n alone afterwards). SaveHMACArchive<RadarCache> and
// LoadHMACArchive<RadarCache> (HMACArchive.h) frame it with the digest.
//
// Loading empties the cache and reads the entries; an entry whose time is
// already there is dropped. On a damaged payload the entries read so far
// stay. Stored lengths are trusted no further than the bytes that are there.
template <>
struct GuardedArchiveForm<RadarCache>
{
    static void Save(cereal::PortableBinaryOutputArchive& archive, const RadarCache& cache);
    static void Load(cereal::PortableBinaryInputArchive& archive, RadarCache& cache);
};
