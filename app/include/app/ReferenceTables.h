// The city and station databases as the start-up reads them on a worker
// thread, with their sorted indices.
#pragma once

#include <cstddef>
#include <vector>

#include "locations/ASOSInfo.h"
#include "locations/CityDBInfo.h"

// The city and station databases with their sorted indices. The indices
// point into the two record vectors, whose storage moves with them.
struct ReferenceTables
{
    // Sizes of the two archive entries, for the log.
    size_t cityBytes = 0;
    size_t stationBytes = 0;
    std::vector<CityDBInfo> cities;
    std::vector<ASOSInfo> stations;
    std::vector<const ASOSInfo*> stationsById;
    std::vector<const ASOSInfo*> stationsByLatitude;
    std::vector<const ASOSInfo*> stationsByLongitude;
    std::vector<const CityDBInfo*> citiesByName;
    std::vector<const CityDBInfo*> citiesByZip;
};
