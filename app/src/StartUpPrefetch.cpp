#include "StartUpPrefetch.h"

#include <algorithm>
#include <strings.h>

#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"

namespace
{

bool LessCaseInsensitive(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

} // namespace

std::future<ArchivePrefetch> BeginArchivePrefetch(const std::string& directory)
{
    return std::async(std::launch::async, [directory] {
        ArchivePrefetch prefetch;
        prefetch.archiveError = DataManager::Open(directory);
        if (prefetch.archiveError.empty())
        {
            prefetch.introSheets = BeginIntroSheetDecoding();
            prefetch.tables = std::async(std::launch::async, &ReadReferenceTables);
        }
        return prefetch;
    });
}

IntroSheetDecoding BeginIntroSheetDecoding()
{
    static const char* const SheetNames[] = {"Logos/ulmaris0", "Logos/ulmaris1"};
    IntroSheetDecoding sheets;
    for (size_t i = 0; i < sheets.size(); ++i)
    {
        sheets[i] = std::async(std::launch::async, [name = std::string(SheetNames[i])] {
            const SharedBytes bytes = DataManager::GetData(name);
            Quorin::DecodedPicture picture;
            const OpResult decoded = Quorin::DecodePNG(bytes->data(), bytes->size(), 0, 0, picture);
            if (!decoded.success)
            {
                throw ZephraException("DataManager::GetTexture: Failure retrieving texture '" + name +
                                      "': " + decoded.errorText);
            }
            Quorin::FlipRows(picture.pixels, static_cast<int>(picture.width), static_cast<int>(picture.height));
            return picture;
        });
    }
    return sheets;
}

ReferenceTables ReadReferenceTables()
{
    ReferenceTables tables;
    {
        const SharedBytes bytes = DataManager::GetData("DB/Cities");
        tables.cityBytes = bytes->size();
        LoadCityDatabase(bytes->data(), bytes->size(), tables.cities);
    }
    {
        const SharedBytes bytes = DataManager::GetData("DB/Stations");
        tables.stationBytes = bytes->size();
        LoadStationDatabase(bytes->data(), bytes->size(), tables.stations);
    }
    for (const CityDBInfo& city : tables.cities)
    {
        tables.citiesByName.push_back(&city);
        tables.citiesByZip.push_back(&city);
    }
    for (const ASOSInfo& station : tables.stations)
    {
        tables.stationsById.push_back(&station);
        tables.stationsByLatitude.push_back(&station);
        tables.stationsByLongitude.push_back(&station);
    }

    std::sort(tables.stationsById.begin(), tables.stationsById.end(),
              [](const ASOSInfo* a, const ASOSInfo* b) { return a->m_id < b->m_id; });
    std::sort(tables.stationsByLatitude.begin(), tables.stationsByLatitude.end(),
              [](const ASOSInfo* a, const ASOSInfo* b) { return a->m_latitude < b->m_latitude; });
    std::sort(tables.stationsByLongitude.begin(), tables.stationsByLongitude.end(),
              [](const ASOSInfo* a, const ASOSInfo* b) { return a->m_longitude < b->m_longitude; });
    auto byZip = [](const CityDBInfo* a, const CityDBInfo* b) { return a->m_zip < b->m_zip; };
    std::sort(tables.citiesByZip.begin(), tables.citiesByZip.end(), byZip);
    std::sort(tables.citiesByName.begin(), tables.citiesByName.end(), byZip);
    std::stable_sort(tables.citiesByName.begin(), tables.citiesByName.end(),
                     [](const CityDBInfo* a, const CityDBInfo* b) { return LessCaseInsensitive(a->m_name, b->m_name); });
    return tables;
}
