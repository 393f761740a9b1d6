// The radar cache's guarded file: the framing byte by byte, the round trip,
// shared vectors, and damaged files (digest, truncated payload, absurd
// lengths) together with the start-up load that replaces an unreadable cache
// by an empty one.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feeds/RadarCache.h"
#include "feeds/RadarData.h"
#include "foundation/Crypto.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "zephra/BuildSettings.h"

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path)
{
    Bytes bytes;
    EXPECT_TRUE(ReadFile(path, bytes).success);
    return bytes;
}

void Append(Bytes& out, std::initializer_list<uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendLE(Bytes& out, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A guarded file made by hand: the digest of the payload, then the payload.
void WriteGuarded(const std::string& path, const Bytes& payload)
{
    Bytes digest(32);
    ComputeHMAC(payload, digest.data(), BuildSettings::SeedRadarCache);
    ASSERT_TRUE(WriteFile(path, payload, &digest).success);
}

// The payload head of one entry with a new vector (id 2^31 + 1), up to and
// including the vector's length; at 2017-04-12 18:48:00 unless the seven
// date bytes are given.
void AppendFirstEntryHead(Bytes& payload, uint64_t length,
                          std::initializer_list<uint8_t> date = {12, 4, 0xE1, 0x07, 18, 48, 0})
{
    AppendLE(payload, 0, 4);            // time-point class version
    AppendLE(payload, 1, 4);            // DateTime class version
    Append(payload, date);
    Append(payload, {0x01, 0x00, 0x00, 0x80});
    AppendLE(payload, length, 8);
}

// The payload alone, as SaveHMACArchive<RadarCache> writes it after the digest.
Bytes SerializeRadarCache(const RadarCache& cache)
{
    std::ostringstream stream(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        GuardedArchiveForm<RadarCache>::Save(archive, cache);
    }
    const std::string text = stream.str();
    return Bytes(text.begin(), text.end());
}

std::shared_ptr<Bytes> Gif(size_t size, uint8_t seed)
{
    auto bytes = std::make_shared<Bytes>(size);
    for (size_t i = 0; i < size; ++i)
        (*bytes)[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

class RadarCacheFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zephra-radar-cache-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        m_path = m_dir + "/radar.cache";
        RadarData::Cache.clear();
    }

    void TearDown() override
    {
        RadarData::Cache.clear();
        LogToMemory() = false;
        std::filesystem::remove_all(m_dir);
    }

    OpResult Save(const RadarCache& cache, uint8_t* digest = nullptr)
    {
        return SaveHMACArchive<RadarCache>(m_path, cache, BuildSettings::SeedRadarCache, digest);
    }

    OpResult Load(RadarCache& cache, uint8_t* digest = nullptr)
    {
        return LoadHMACArchive<RadarCache>(m_path, cache, BuildSettings::SeedRadarCache, digest);
    }

    std::string m_dir;
    std::string m_path;
};

const DateTime::TimePoint Stamp = DateTime(2017, 4, 12, 18, 48, 0).timePoint;

} // namespace

TEST_F(RadarCacheFile, EmptyCacheIsNineBytesBehindTheDigest)
{
    uint8_t digest[32] = {};
    ASSERT_TRUE(Save(RadarCache(), digest).success);
    const Bytes file = ReadAll(m_path);
    ASSERT_EQ(file.size(), 32u + 9u);
    const Bytes payload(file.begin() + 32, file.end());
    EXPECT_EQ(payload, (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0}));
    Bytes expected(32);
    ComputeHMAC(payload, expected.data(), BuildSettings::SeedRadarCache);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 32), expected);
    EXPECT_EQ(Bytes(digest, digest + 32), expected);

    RadarCache cache;
    cache[Stamp] = Gif(10, 1);
    uint8_t readDigest[32] = {};
    ASSERT_TRUE(Load(cache, readDigest).success);
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(Bytes(readDigest, readDigest + 32), expected);
}

TEST_F(RadarCacheFile, OneEntryLayout)
{
    RadarCache cache;
    cache[Stamp] = Gif(120000, 3);
    ASSERT_TRUE(Save(cache).success);
    const Bytes file = ReadAll(m_path);

    Bytes payload = {1};
    AppendLE(payload, 1, 8);
    AppendFirstEntryHead(payload, 120000);
    payload.insert(payload.end(), cache[Stamp]->begin(), cache[Stamp]->end());
    ASSERT_EQ(file.size(), 32u + payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), file.begin() + 32));
    EXPECT_EQ(SerializeRadarCache(cache), payload);
    EXPECT_TRUE(VerifyHMACBuffer(file.data(), file.size(), BuildSettings::SeedRadarCache));
}

TEST_F(RadarCacheFile, RoundTripInTimeOrderWithWholeSeconds)
{
    RadarCache cache;
    cache[Stamp + 600s + 250ms] = Gif(100001, 5);
    cache[Stamp] = Gif(100500, 9);
    cache[Stamp + 300s] = Gif(3, 1);
    ASSERT_TRUE(Save(cache).success);

    RadarCache loaded;
    ASSERT_TRUE(Load(loaded).success);
    ASSERT_EQ(loaded.size(), 3u);
    auto it = loaded.begin();
    EXPECT_EQ(it->first, Stamp);
    EXPECT_EQ(*it->second, *cache[Stamp]);
    ++it;
    EXPECT_EQ(it->first, Stamp + 300s);
    ++it;
    // Sub-second parts are not kept.
    EXPECT_EQ(it->first, Stamp + 600s);
    EXPECT_EQ(*it->second, *cache[Stamp + 600s + 250ms]);
}

TEST_F(RadarCacheFile, SharedVectorIsWrittenOnceAndSharedAgain)
{
    RadarCache cache;
    const auto shared = Gif(16, 2);
    cache[Stamp] = shared;
    cache[Stamp + 60s] = shared;
    const Bytes payload = SerializeRadarCache(cache);
    // flag, count, first entry with its 16 bytes, second time, id 1 alone.
    ASSERT_EQ(payload.size(), 1u + 8u + (8u + 7u + 4u + 8u + 16u) + (7u + 4u));
    EXPECT_EQ(Bytes(payload.end() - 4, payload.end()), (Bytes{1, 0, 0, 0}));

    ASSERT_TRUE(Save(cache).success);
    RadarCache loaded;
    ASSERT_TRUE(Load(loaded).success);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.begin()->second, std::next(loaded.begin())->second);
}

TEST_F(RadarCacheFile, ChangedByteIsCorruptedAndLeavesTheCache)
{
    RadarCache cache;
    cache[Stamp] = Gif(200, 4);
    ASSERT_TRUE(Save(cache).success);
    Bytes file = ReadAll(m_path);
    file.back() ^= 0x01;
    ASSERT_TRUE(WriteFile(m_path, file).success);

    RadarCache live;
    live[Stamp + 60s] = Gif(5, 5);
    const OpResult result = Load(live);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText, "File " + m_path + " is corrupted");
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live.begin()->first, Stamp + 60s);

    // Shorter than a digest: the same.
    ASSERT_TRUE(WriteFile(m_path, Bytes(20, 0)).success);
    EXPECT_EQ(Load(live).errorText, "File " + m_path + " is corrupted");
}

TEST_F(RadarCacheFile, DamagedPayloadsFailWithoutThrowing)
{
    struct Case
    {
        const char* name;
        Bytes payload;
        size_t entriesKept;
    };
    std::vector<Case> cases;
    {
        // The count promises two entries, one is there.
        Bytes payload = {1};
        AppendLE(payload, 2, 8);
        AppendFirstEntryHead(payload, 4);
        Append(payload, {9, 9, 9, 9});
        cases.push_back({"count beyond the entries", payload, 1});
    }
    {
        // A length of 2^62 bytes behind a valid digest.
        Bytes payload = {1};
        AppendLE(payload, 1, 8);
        AppendFirstEntryHead(payload, uint64_t(1) << 62);
        Append(payload, {1, 2, 3});
        cases.push_back({"absurd length", payload, 0});
    }
    {
        // An entry count of 2^63.
        Bytes payload = {1};
        AppendLE(payload, uint64_t(1) << 63, 8);
        cases.push_back({"absurd count", payload, 0});
    }
    {
        // An entry of the year 3000: its time would wrap to an unrelated
        // one (a different key when saved again, maybe never pruned).
        Bytes payload = {1};
        AppendLE(payload, 1, 8);
        AppendFirstEntryHead(payload, 3, {1, 1, 0xB8, 0x0B, 0, 0, 0});
        Append(payload, {7, 7, 7});
        cases.push_back({"date beyond the clock's range", payload, 0});
    }
    {
        // A pointer id that never occurred.
        Bytes payload = {1};
        AppendLE(payload, 1, 8);
        AppendLE(payload, 0, 4);
        AppendLE(payload, 1, 4);
        Append(payload, {12, 4, 0xE1, 0x07, 18, 48, 0});
        Append(payload, {0x05, 0x00, 0x00, 0x00});
        cases.push_back({"unknown pointer id", payload, 0});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteGuarded(m_path, c.payload);
        RadarCache cache;
        cache[Stamp - 3600s] = Gif(3, 3);
        OpResult result;
        ASSERT_NO_THROW(result = Load(cache));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorText.rfind("Failure deserializing " + m_path + ": ", 0), 0u) << result.errorText;
        EXPECT_EQ(cache.size(), c.entriesKept);

        // At start-up the damaged file is logged and leaves the cache empty.
        RadarData::Cache[Stamp] = Gif(3, 3);
        LogClearMemory();
        LogToMemory() = true;
        const OpResult startup = RadarData::LoadCache(m_path);
        LogToMemory() = false;
        EXPECT_FALSE(startup.success);
        EXPECT_TRUE(RadarData::Cache.empty());
        bool logged = false;
        for (const std::string& line : LogMemoryLines())
            logged |= line.find("Failed to load radar cache! Failure deserializing " + m_path) != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(RadarCacheFile, StartUpAndShutDown)
{
    // No file yet: an empty cache, nothing logged.
    RadarData::Cache[Stamp] = Gif(3, 3);
    LogClearMemory();
    LogToMemory() = true;
    EXPECT_FALSE(RadarData::LoadCache(m_path).success);
    EXPECT_TRUE(RadarData::Cache.empty());
    for (const std::string& line : LogMemoryLines())
        EXPECT_EQ(line.find("Failed to load radar cache!"), std::string::npos);

    RadarData::Cache[Stamp] = Gif(100100, 1);
    ASSERT_TRUE(RadarData::SaveCache(m_path).success);
    RadarData::Cache.clear();
    ASSERT_TRUE(RadarData::LoadCache(m_path).success);
    ASSERT_EQ(RadarData::Cache.size(), 1u);
    EXPECT_EQ(*RadarData::Cache.begin()->second, *Gif(100100, 1));

    // A save that cannot be written is logged with the reason.
    const OpResult failed = RadarData::SaveCache(m_dir + "/missing/radar.cache");
    LogToMemory() = false;
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.errorText.rfind("Unable to open '", 0), 0u) << failed.errorText;
    bool logged = false;
    for (const std::string& line : LogMemoryLines())
        logged |= line.find("Failed to save radar cache! Unable to open '") != std::string::npos;
    EXPECT_TRUE(logged);
}
