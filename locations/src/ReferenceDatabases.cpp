/*
 * Reads and writes the station and city reference databases as portable binary cereal archives.
 * Loading takes raw bytes, either passed in or fetched from the DataManager entries "DB/Stations"
 * and "DB/Cities". It goes through one shared template that checks the stored record count against
 * the entry size before reserving any memory. Saving writes the whole vector through cereal and
 * returns the resulting bytes.
 */
#include "locations/ReferenceDatabases.h"

#include <istream>
#include <sstream>
#include <string>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/vector.hpp>

#include "foundation/DataManager.h"
#include "foundation/Text.h"

namespace
{

// Byte-order flag and record count before the first record.
constexpr uint64_t HeadSize = 1 + 8;
// The class version written before the first record.
constexpr uint64_t VersionSize = 4;

template <class Record>
void LoadDatabase(const uint8_t* bytes, size_t size, std::vector<Record>& records, const char* what)
{
    // The output is cleared first, so a throw partway through leaves only the records read up to
    // that point.
    records.clear();
    membuf buffer(bytes, bytes + size);
    std::istream stream(&buffer);
    cereal::PortableBinaryInputArchive archive(stream);
    // The count is read on its own, and each record is then read one at a time rather than as one
    // vector, so the count can be checked first.
    const uint64_t count = archive_reading::LoadCount(archive);
    if (count == 0)
        return;
    // Every record takes at least MinSavedSize bytes: a count that the rest
    // of the entry cannot hold is damage, found before anything is allocated.
    const uint64_t left = size > HeadSize + VersionSize ? size - HeadSize - VersionSize : 0;
    if (count > left / Record::MinSavedSize)
    {
        throw cereal::Exception(std::string(what) + ": the record count " + std::to_string(count) +
                                " exceeds what the remaining " + std::to_string(left) + " bytes can hold");
    }
    records.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
    {
        Record record;
        archive(record);
        records.push_back(std::move(record));
    }
}

template <class Record>
std::vector<uint8_t> SaveDatabase(const std::vector<Record>& records)
{
    std::ostringstream stream(std::ios::out | std::ios::binary);
    {
        // The archive sits in its own scope so that it is finished before the stream's bytes are
        // taken.
        cereal::PortableBinaryOutputArchive archive(stream);
        archive(records);
    }
    const std::string text = stream.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

void LoadStationDatabase(const uint8_t* bytes, size_t size, std::vector<ASOSInfo>& stations)
{
    LoadDatabase(bytes, size, stations, "Station database");
}

void LoadCityDatabase(const uint8_t* bytes, size_t size, std::vector<CityDBInfo>& cities)
{
    LoadDatabase(bytes, size, cities, "City database");
}

void ReadStationDatabase(std::vector<ASOSInfo>& stations)
{
    const SharedBytes data = DataManager::GetData("DB/Stations");
    LoadStationDatabase(data->data(), data->size(), stations);
}

void ReadCityDatabase(std::vector<CityDBInfo>& cities)
{
    const SharedBytes data = DataManager::GetData("DB/Cities");
    LoadCityDatabase(data->data(), data->size(), cities);
}

std::vector<uint8_t> SaveStationDatabase(const std::vector<ASOSInfo>& stations)
{
    return SaveDatabase(stations);
}

std::vector<uint8_t> SaveCityDatabase(const std::vector<CityDBInfo>& cities)
{
    return SaveDatabase(cities);
}
