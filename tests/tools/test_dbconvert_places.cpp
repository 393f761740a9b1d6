// zephra-dbconvert's reading of the city and station lists (assets/db/
// cities.csv and stations.csv) and its output, read back through the
// program's own loaders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "DbConvert.h"
#include "locations/ReferenceDatabases.h"

namespace
{

const std::string CityHeader = "name,country,state,zip,longitude,latitude\n";
const std::string StationHeader = "id,state,type,lon_deg,lon_min,lat_deg,lat_min,name\n";

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DbConvertCsv, QuotingAndLineEnds)
{
    std::vector<DbConvert::CsvRow> rows;
    // One text exercises CRLF, a quoted comma, doubled quotes, a blank line, a quoted newline,
    // empty fields and a last line without a newline. "a,b,c" is the header it must start with.
    const OpResult read = DbConvert::ParseCsv("a,b,c\r\n"
                                              "1,\"two, three\",\"say \"\"hi\"\"\"\r\n"
                                              "\n"
                                              "\"multi\nline\",,\"\"\n"
                                              "x,y,z",
                                              "test", "a,b,c", rows);
    ASSERT_TRUE(read.success) << read.errorText;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"1", "two, three", "say \"hi\""}));
    EXPECT_EQ(rows[0].lineNumber, 2u);
    EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"multi\nline", "", ""}));
    EXPECT_EQ(rows[1].lineNumber, 4u);
    EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(rows[2].lineNumber, 6u);
}

TEST(DbConvertCsv, RefusesMalformedText)
{
    struct Case
    {
        const char* text;
        const char* expected; // part of the error text
    };
    // Each case fails, and its error must contain the given text: either "empty" or the number of
    // the offending line.
    const Case cases[] = {
        {"", "empty"},
        {"a,b\n1,2\n", "line 1"},               // wrong header
        {"a,b,c\n1,2\n", "line 2"},             // too few fields
        {"a,b,c\n1,2,3,4\n", "line 2"},         // too many
        {"a,b,c\n1,\"2,3\n", "line 2"},         // quote left open
        {"a,b,c\n1,x\"2\",3\n", "line 2"},      // quote inside a field
        {"a,b,c\n1,\"2\"x,3\n", "line 2"},      // text after the closing quote
    };
    for (const Case& c : cases)
    {
        std::vector<DbConvert::CsvRow> rows;
        const OpResult read = DbConvert::ParseCsv(c.text, "test", "a,b,c", rows);
        EXPECT_FALSE(read.success) << c.text;
        EXPECT_NE(read.errorText.find(c.expected), std::string::npos) << c.text << " -> " << read.errorText;
    }
}

TEST(DbConvertPlaces, ReadsCities)
{
    std::vector<CityDBInfo> cities;
    const OpResult read = DbConvert::ParseCities(
        CityHeader + "Des Moines,US,IA,50309,-93.6212,41.5887\n\"Washington, D.C.\",US,DC,20068,-77.0364,38.8951\n",
        "test", cities);
    ASSERT_TRUE(read.success) << read.errorText;
    ASSERT_EQ(cities.size(), 2u);
    EXPECT_EQ(cities[0].m_name, "Des Moines");
    EXPECT_EQ(cities[0].m_zip, "50309");
    // Exact float equality: the parsed value must round to the same float as the literal.
    EXPECT_EQ(cities[0].m_longitude, -93.6212f);
    EXPECT_EQ(cities[0].m_latitude, 41.5887f);
    EXPECT_EQ(cities[1].m_name, "Washington, D.C.");

    const char* bad[] = {
        "Ames,US,IA,50010,-93.6,\n",          // no latitude
        "Ames,US,IA,50010,-193.6,42.0\n",     // longitude out of range
        "Ames,US,IA,50010,-93.6,91\n",        // latitude out of range
        "Ames,US,IA,50010,west,42.0\n",
        ",US,IA,50010,-93.6,42.0\n",          // no name
    };
    for (const char* line : bad)
    {
        std::vector<CityDBInfo> refused;
        const OpResult result = DbConvert::ParseCities(CityHeader + line, "test", refused);
        EXPECT_FALSE(result.success) << line;
        EXPECT_NE(result.errorText.find("line 2"), std::string::npos) << result.errorText;
    }
    std::vector<CityDBInfo> none;
    // A header with no rows is refused as well.
    EXPECT_FALSE(DbConvert::ParseCities(CityHeader, "test", none).success);
}

TEST(DbConvertPlaces, ReadsStations)
{
    std::vector<ASOSInfo> stations;
    // The second station's quoted name contains a comma, and its type is W; the other two have an
    // empty type.
    const OpResult read = DbConvert::ParseStations(StationHeader +
                                                       "KDSM,IA,,-93,40,41,32,Des Moines International\n"
                                                       "KAIO,IA,W,-95,3,41,24,\"Atlantic, Municipal\"\n"
                                                       "TJSJ,PR,,-66,0,18,26,San Juan\n",
                                                   "test", stations);
    ASSERT_TRUE(read.success) << read.errorText;
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].m_id, "KDSM");
    // An empty type field is stored as 0.
    EXPECT_EQ(stations[0].m_type, 0);
    // Compared against ASOSInfo's own degree-and-minute conversion, so both sides round alike.
    EXPECT_EQ(stations[0].m_longitude, ASOSInfo::DegMinStrToFloat("-93", "40"));
    EXPECT_EQ(stations[1].m_type, 'W');
    EXPECT_EQ(stations[1].m_name, "Atlantic, Municipal");
    // Minutes are kept as their text as well as in the converted position.
    EXPECT_EQ(stations[2].m_latMin, "26");

    const char* bad[] = {
        "KDSM,IA,X,-93,40,41,32,Des Moines\n",      // unknown type
        "KDSM,IA,,-93.5,40,41,32,Des Moines\n",     // degrees with a fraction
        "KDSM,IA,,-93,40,41, 32,Des Moines\n",      // a blank in the minutes
        ",IA,,-93,40,41,32,Des Moines\n",           // no identifier
        "KDSM,,,-93,40,41,32,Des Moines\n",         // no state
    };
    for (const char* line : bad)
    {
        std::vector<ASOSInfo> refused;
        const OpResult result = DbConvert::ParseStations(StationHeader + line, "test", refused);
        EXPECT_FALSE(result.success) << line;
        EXPECT_NE(result.errorText.find("line 2"), std::string::npos) << result.errorText;
    }
}

TEST(DbConvertPlaces, ConvertsToWhatTheProgramLoads)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zephra-dbconvert-places-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream csv(dir / "cities.csv");
        csv << CityHeader << "Des Moines,US,IA,50309,-93.6212,41.5887\n";
        std::ofstream stations(dir / "stations.csv");
        stations << StationHeader << "KDSM,IA,,-93,40,41,32,Des Moines International\n";
    }
    // Both outputs go into a DB subfolder that does not exist yet.
    OpResult converted = DbConvert::ConvertCities((dir / "cities.csv").string(), (dir / "DB" / "Cities").string());
    ASSERT_TRUE(converted.success) << converted.errorText;
    converted = DbConvert::ConvertStations((dir / "stations.csv").string(), (dir / "DB" / "Stations").string());
    ASSERT_TRUE(converted.success) << converted.errorText;

    const std::vector<uint8_t> cityBytes = ReadBytes((dir / "DB" / "Cities").string());
    std::vector<CityDBInfo> cities;
    // Read back with the program's own loaders to show the output's layout is the one it reads.
    LoadCityDatabase(cityBytes.data(), cityBytes.size(), cities);
    ASSERT_EQ(cities.size(), 1u);
    EXPECT_EQ(cities[0].m_zip, "50309");

    const std::vector<uint8_t> stationBytes = ReadBytes((dir / "DB" / "Stations").string());
    std::vector<ASOSInfo> stations;
    LoadStationDatabase(stationBytes.data(), stationBytes.size(), stations);
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0].m_name, "Des Moines International");
    EXPECT_EQ(stations[0].m_latitude, ASOSInfo::DegMinStrToFloat("41", "32"));

    // A bad source leaves no output behind.
    {
        std::ofstream csv(dir / "bad.csv");
        // "4o" has a letter in the minutes, so the conversion must fail.
        csv << StationHeader << "KDSM,IA,,-93,4o,41,32,Des Moines\n";
    }
    EXPECT_FALSE(DbConvert::ConvertStations((dir / "bad.csv").string(), (dir / "bad").string()).success);
    // A failed conversion leaves no output file at all.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
    // A source file that does not exist also fails.
    EXPECT_FALSE(DbConvert::ConvertCities((dir / "missing.csv").string(), (dir / "bad").string()).success);
    std::filesystem::remove_all(dir);
}

} // namespace
