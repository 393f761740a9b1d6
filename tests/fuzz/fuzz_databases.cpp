// Fuzz target: the database entries of the asset archive as the program
// reads them: the stations ("DB/Stations"), the cities ("DB/Cities"), the
// moon phases ("DB/moon") and the shapes ("DB/zones2", "DB/fips2"). A
// damaged archive is refused by its digest before any of them is read, but
// the readers still hold: they read or refuse the bytes, and whatever they
// read saves and reads again the same.
//
// Input: one byte choosing the database (lowest two bits), then its bytes.
#include <cstdint>
#include <exception>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/MoonData.h"
#include "locations/NWSZone.h"
#include "locations/ReferenceDatabases.h"

namespace
{

// Reads the bytes with the loader; a loader's refusal is an exception. True
// when the whole database was read.
template <class Load>
bool Reads(Load load)
{
    try
    {
        load();
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    const uint8_t choice = input.Byte() & 3;
    const std::vector<uint8_t> bytes = input.RestBytes();

    switch (choice)
    {
    case 0:
    {
        std::vector<ASOSInfo> stations;
        if (!Reads([&] { LoadStationDatabase(bytes.data(), bytes.size(), stations); }))
            break;
        const std::vector<uint8_t> saved = SaveStationDatabase(stations);
        std::vector<ASOSInfo> again;
        if (!Reads([&] { LoadStationDatabase(saved.data(), saved.size(), again); }) ||
            again.size() != stations.size())
            fuzzing::Broken("a saved station database does not read again");
        break;
    }
    case 1:
    {
        std::vector<CityDBInfo> cities;
        if (!Reads([&] { LoadCityDatabase(bytes.data(), bytes.size(), cities); }))
            break;
        const std::vector<uint8_t> saved = SaveCityDatabase(cities);
        std::vector<CityDBInfo> again;
        if (!Reads([&] { LoadCityDatabase(saved.data(), saved.size(), again); }) || again.size() != cities.size())
            fuzzing::Broken("a saved city database does not read again");
        break;
    }
    case 2:
    {
        MoonData moon;
        if (!Reads([&] { LoadMoonData(bytes.data(), bytes.size(), moon); }))
            break;
        const std::vector<uint8_t> saved = SaveMoonData(moon);
        MoonData again;
        if (!Reads([&] { LoadMoonData(saved.data(), saved.size(), again); }) || SaveMoonData(again) != saved)
            fuzzing::Broken("saved moon phases do not read again the same");
        break;
    }
    default:
    {
        std::vector<NWSZone> shapes;
        bool read = false;
        if (!Reads([&] { read = LoadShapeArchive(bytes, shapes).success; }))
            fuzzing::Broken("the shape reader throws instead of refusing");
        if (!read)
            break;
        const std::vector<uint8_t> saved = SaveShapeArchive(shapes);
        std::vector<NWSZone> again;
        if (!LoadShapeArchive(saved, again).success || again.size() != shapes.size() ||
            SaveShapeArchive(again) != saved)
            fuzzing::Broken("a saved shape database does not read again the same");
        break;
    }
    }
    return 0;
}
