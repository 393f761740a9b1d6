// The old sun-table record: read past in old locale files, whatever its
// counts, and dropped. The fixtures are written byte by byte from the layout.
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "feeds/AstronomicalData.h"

using namespace std::chrono_literals;

namespace {

using TimePoint = DownloadableData::TimePoint;

constexpr uint32_t Marker = 0x5EA50C0Du;

int64_t Seconds(int16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute)
{
    return DateTime(year, month, day, hour, minute).SecondsSinceEpoch();
}

// One saved record: the class versions only when the writer has not met the
// types yet, as in a locale file with several old cities.
// A declared rise count other than 0 is written in place of the true one.
void WriteRecord(testsupport::ByteWriter& writer, int32_t kind, const std::vector<int64_t>& rises,
                 const std::vector<int64_t>& sets, uint64_t declaredRises = 0)
{
    writer.ClassVersion("AstronomicalData", 1)
        .ClassVersion("DownloadableData", 1)
        .I64(31536000)
        .TimePoint(Seconds(2016, 5, 1, 12, 0))
        .TimePoint(Seconds(2017, 5, 1, 12, 0))
        .Text("raw table")
        .Bool(false)
        .I32(kind)
        .U64(declaredRises != 0 ? declaredRises : rises.size());
    for (const int64_t rise : rises)
        writer.TimePoint(rise);
    writer.U64(sets.size());
    for (const int64_t set : sets)
        writer.TimePoint(set);
}

std::string Text(const testsupport::ByteWriter& writer)
{
    return std::string(writer.Data().begin(), writer.Data().end());
}

TEST(AstronomicalData, OldRecordIsReadCompletely)
{
    const std::vector<int64_t> rises = {Seconds(2016, 6, 1, 10, 31), Seconds(2016, 6, 2, 10, 30),
                                        Seconds(2016, 6, 3, 10, 30)};
    const std::vector<int64_t> sets = {Seconds(2016, 6, 2, 1, 40), Seconds(2016, 6, 3, 1, 41)};
    testsupport::ByteWriter writer;
    writer.ArchiveStart();
    WriteRecord(writer, AstronomicalData::SunriseSunset, rises, sets);
    writer.U32(Marker);

    std::istringstream stream(Text(writer), std::ios::binary);
    cereal::PortableBinaryInputArchive archive(stream);
    const glm::vec2 position(-93.6f, 41.5f);
    AstronomicalData record(&position, AstronomicalData::CivilTwilight);
    archive(record);
    uint32_t marker = 0;
    archive(marker);
    EXPECT_EQ(marker, Marker);

    EXPECT_EQ(record.m_kind, AstronomicalData::SunriseSunset);
    EXPECT_EQ(record.m_updateInterval, 31536000s);
    EXPECT_EQ(record.m_rawData, "raw table");
    EXPECT_EQ(record.m_lonLat, &position);
    EXPECT_EQ(record.m_stationId, nullptr);
    ASSERT_EQ(record.m_riseTimes.size(), 3u);
    ASSERT_EQ(record.m_setTimes.size(), 2u);
    EXPECT_EQ(record.m_riseTimes[0], TimePoint(std::chrono::seconds(rises[0])));
    EXPECT_EQ(record.m_setTimes[1], TimePoint(std::chrono::seconds(sets[1])));

    // Nothing fetches such a table.
    EXPECT_FALSE(record.NeedsUpdate());
    EXPECT_TRUE(record.IsBadData());
}

TEST(AstronomicalData, LocaleLoadReadsPastSeveralRecordsAndDropsThem)
{
    testsupport::ByteWriter writer;
    writer.ArchiveStart();
    // An empty table, a long one, and one of the other kind.
    WriteRecord(writer, AstronomicalData::CivilTwilight, {}, {});
    std::vector<int64_t> year;
    for (int day = 0; day < 366; ++day)
        year.push_back(Seconds(2016, 1, 1, 12, 0) + day * 86400);
    WriteRecord(writer, AstronomicalData::SunriseSunset, year, year);
    WriteRecord(writer, AstronomicalData::CivilTwilight, {Seconds(2016, 1, 1, 11, 0)}, {});
    writer.U32(Marker);

    std::istringstream stream(Text(writer), std::ios::binary);
    cereal::PortableBinaryInputArchive archive(stream);
    const glm::vec2 position(0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        AstronomicalData::ReadAndDrop(archive, &position);
    uint32_t marker = 0;
    archive(marker);
    EXPECT_EQ(marker, Marker);
}

TEST(AstronomicalData, DamagedCountFailsWithoutHugeAllocation)
{
    testsupport::ByteWriter writer;
    writer.ArchiveStart();
    // A rise count far past the data: one time point and the set count follow.
    WriteRecord(writer, AstronomicalData::SunriseSunset, {Seconds(2016, 1, 1, 12, 0)}, {}, uint64_t{1} << 59);

    std::istringstream stream(Text(writer), std::ios::binary);
    cereal::PortableBinaryInputArchive archive(stream);
    const glm::vec2 position(0.0f, 0.0f);
    EXPECT_THROW(AstronomicalData::ReadAndDrop(archive, &position), cereal::Exception);
}

} // namespace
