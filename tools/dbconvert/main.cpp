// zephra-dbconvert: turns a text source of assets/db/ into the archive entry
// that the program reads.
//
//   zephra-dbconvert moon assets/db/moon_phases.csv OUTPUT     ("DB/moon")
//   zephra-dbconvert cities assets/db/cities.csv OUTPUT        ("DB/Cities")
//   zephra-dbconvert stations assets/db/stations.csv OUTPUT    ("DB/Stations")
//   zephra-dbconvert shapes assets/db/counties.txt OUTPUT      ("DB/fips2")
//   zephra-dbconvert shapes assets/db/zones.txt OUTPUT         ("DB/zones2")
#include <cstdio>
#include <exception>
#include <string>

#include "DbConvert.h"

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: zephra-dbconvert moon|cities|stations|shapes INPUT OUTPUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Usage();
    const std::string kind = argv[1];
    try
    {
        OpResult result;
        if (kind == "moon")
            result = DbConvert::ConvertMoon(argv[2], argv[3]);
        else if (kind == "cities")
            result = DbConvert::ConvertCities(argv[2], argv[3]);
        else if (kind == "stations")
            result = DbConvert::ConvertStations(argv[2], argv[3]);
        else if (kind == "shapes")
            result = DbConvert::ConvertShapes(argv[2], argv[3]);
        else
            return Usage();
        if (!result)
        {
            std::fprintf(stderr, "zephra-dbconvert: %s\n", result.errorText.c_str());
            return 1;
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "zephra-dbconvert: %s\n", error.what());
        return 1;
    }
    return 0;
}
