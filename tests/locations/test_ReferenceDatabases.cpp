// Observing-station and city records: the degree/minute conversion, the
// record comparisons, the database layouts (written here byte by byte), the
// refusal of damaged databases, and the databases of the real Data.000.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cereal/archives/portable_binary.hpp>

#include "ByteWriter.h"
#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"
#include "locations/ReferenceDatabases.h"

namespace {

using testsupport::ByteWriter;

// Builds a record through SetLongitude and SetLatitude, so m_longitude and m_latitude hold exactly
// what DegMinStrToFloat gives for the texts; the tests below compare those floats with exact
// equality, which relies on this.
ASOSInfo Station(const std::string& id, const std::string& state, char type, const std::string& name,
                 const std::string& lonDeg, const std::string& lonMin, const std::string& latDeg,
                 const std::string& latMin)
{
    ASOSInfo station;
    station.m_id = id;
    station.m_state = state;
    station.m_type = type;
    station.m_name = name;
    // The setters convert the degree and minute texts; a text the converter refuses throws here,
    // so this helper must only be given valid position texts.
    station.SetLongitude(lonDeg, lonMin);
    station.SetLatitude(latDeg, latMin);
    return station;
}

// One station record in its saved order: the name after the position texts.
void WriteStation(ByteWriter& w, const std::string& id, const std::string& state, char type,
                  const std::string& lonDeg, const std::string& lonMin, const std::string& latDeg,
                  const std::string& latMin, const std::string& name)
{
    // Called for each record; the layout test compares these bytes with the saved ones, where a
    // class version appears only before its class's first record.
    w.ClassVersion("ASOSInfo", 1);
    // The type goes out as a single byte; 0 is the type of the ordinary stations in these tests.
    w.Text(id).Text(state).U8(static_cast<uint8_t>(type));
    // This is the saved field order, which differs from the Station helper's parameters: the name
    // comes last, after the four position texts.
    w.Text(lonDeg).Text(lonMin).Text(latDeg).Text(latMin).Text(name);
}

// The result is degrees plus minutes / 60, with the minutes subtracted when the degree value is
// below 0. Worked example: "-93", "37" gives -93 - 37/60 = -93.616667, while "41", "-30" gives 41
// + (-30)/60 = 40.5.
TEST(ASOSInfo, DegMinStrToFloat)
{
    struct Case
    {
        const char* degrees;
        const char* minutes;
        float expected;
    };
    const Case cases[] = {
        {"-93", "37", -93.616667f},
        {"41", "32", 41.533333f},
        {"41", "-30", 40.5f},   // a negative minute text subtracts
        {"-0", "30", 0.5f},     // -0 is not below 0: its minutes add
        {"-0", "0", 0.0f},
        {"0", "-15", -0.25f},
        {"9999", "9999", 9999.0f + 9999.0f / 60.0f},
        {"", "30", 0.0f},       // an empty text gives 0 whatever the other
        {"12", "", 0.0f},
        {"", "", 0.0f},
    };
    // The 1e-4 tolerance absorbs float rounding; the streamed texts name the failing case.
    for (const Case& c : cases)
        EXPECT_NEAR(ASOSInfo::DegMinStrToFloat(c.degrees, c.minutes), c.expected, 1e-4f) << c.degrees << " " << c.minutes;

    // The single-precision arithmetic: degrees plus minutes / 60 as floats.
    EXPECT_EQ(ASOSInfo::DegMinStrToFloat("-93", "37"), -93.0f - 37.0f / 60.0f);

    // Refused: a five-digit value, a fraction, leading, trailing or inner blanks, a plus sign, a
    // lone or doubled minus, an exponent and letters in the minutes.
    const std::pair<const char*, const char*> refused[] = {
        {"12345", "0"}, {"1.5", "0"}, {" 41", "32"}, {"41 ", "32"}, {"41", "3 2"}, {"+41", "32"},
        {"41", "abc"},  {"-", "0"},   {"--4", "0"},  {"4e1", "0"},
    };
    // Each refused pair must throw ZephraException, and the message must quote both texts in their
    // order.
    for (const auto& [degrees, minutes] : refused)
    {
        try
        {
            ASOSInfo::DegMinStrToFloat(degrees, minutes);
            // ADD_FAILURE rather than FAIL, so the remaining pairs are still tried after one is
            // wrongly accepted.
            ADD_FAILURE() << "accepted '" << degrees << "', '" << minutes << "'";
        }
        catch (const ZephraException& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      std::string("ASOSInfo::DegMinStrToFloat(): Invalid integer value for deg or min: '") + degrees +
                          "', '" + minutes + "'");
        }
    }
}

// The setters convert before they assign, so a refused text leaves the stored texts and floats
// exactly as they were.
TEST(ASOSInfo, SettersConvertFirstAndKeepTheRecordOnFailure)
{
    ASOSInfo station = Station("KDSM", "IA", 0, "Des Moines International", "-93", "40", "41", "32");
    EXPECT_EQ(station.GetLongLat().x, ASOSInfo::DegMinStrToFloat("-93", "40"));
    EXPECT_EQ(station.GetLongLat().y, ASOSInfo::DegMinStrToFloat("41", "32"));

    // Equality ignores the floats (see Comparisons), so the floats are compared separately after
    // the failed calls.
    const ASOSInfo before = station;
    EXPECT_THROW(station.SetLongitude("-93.5", "0"), ZephraException);
    EXPECT_THROW(station.SetLatitude("41", "x"), ZephraException);
    EXPECT_EQ(station, before);
    EXPECT_EQ(station.m_lonDeg, "-93");
    EXPECT_EQ(station.m_latMin, "32");
    EXPECT_EQ(station.m_longitude, before.m_longitude);
    EXPECT_EQ(station.m_latitude, before.m_latitude);
}

// Equality covers the texts and the type but not the floats; ordering uses the identifier alone.
TEST(ASOSInfo, Comparisons)
{
    const ASOSInfo a = Station("KDSM", "IA", 0, "Des Moines", "-93", "40", "41", "32");

    // The floats play no part in equality.
    ASOSInfo moved = a;
    moved.m_longitude = 10.0f;
    EXPECT_TRUE(moved == a);

    // Same identifier, other name: unequal, and neither orders before the other.
    ASOSInfo renamed = a;
    renamed.m_name = "Des Moines Intl";
    EXPECT_TRUE(renamed != a);
    // Because < looks only at m_id, a sort treats these two as equivalent even though == calls
    // them different.
    EXPECT_FALSE(renamed < a);
    EXPECT_FALSE(a < renamed);

    ASOSInfo typed = a;
    typed.m_type = 'W';
    EXPECT_NE(typed, a);

    // Byte-wise by identifier, a proper prefix first.
    ASOSInfo shorter = a;
    shorter.m_id = "KDS";
    ASOSInfo later = a;
    later.m_id = "KDSN";
    // "KDS" orders before "KDSM" as a proper prefix; "KDSM" orders before "KDSN" because 'M' is
    // below 'N'.
    EXPECT_TRUE(shorter < a);
    EXPECT_TRUE(a < later);
    EXPECT_FALSE(later < a);
}

// The saved bytes must match a stream built by hand: the archive start, a 64-bit count of 2, then
// the two records.
TEST(StationDatabase, LayoutAndRoundTrip)
{
    const std::vector<ASOSInfo> stations = {
        Station("KDSM", "IA", 0, "Des Moines International", "-93", "40", "41", "32"),
        Station("KAIO", "IA", 'W', "Atlantic", "-95", "3", "41", "24"),
    };
    ByteWriter w;
    w.ArchiveStart().U64(2);
    WriteStation(w, "KDSM", "IA", 0, "-93", "40", "41", "32", "Des Moines International");
    WriteStation(w, "KAIO", "IA", 'W', "-95", "3", "41", "24", "Atlantic");
    EXPECT_EQ(SaveStationDatabase(stations), w.Data());

    // The vector starts with one default record, so the load must replace the contents rather than
    // append.
    std::vector<ASOSInfo> loaded = {ASOSInfo()};
    LoadStationDatabase(w.Data().data(), w.Size(), loaded);
    ASSERT_EQ(loaded.size(), 2u);
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        EXPECT_EQ(loaded[i], stations[i]);
        // The floats are recomputed from the texts on load and must match those of the records
        // built in memory exactly.
        EXPECT_EQ(loaded[i].m_longitude, stations[i].m_longitude);
        EXPECT_EQ(loaded[i].m_latitude, stations[i].m_latitude);
    }
    EXPECT_EQ(loaded[1].m_type, 'W');
    EXPECT_EQ(loaded[0].m_name, "Des Moines International");

    // No stations: the flag and a zero count, no class version.
    const std::vector<uint8_t> empty = SaveStationDatabase({});
    EXPECT_EQ(empty, std::vector<uint8_t>({1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // `loaded` holds two records at this point; an empty database must clear it.
    LoadStationDatabase(empty.data(), empty.size(), loaded);
    EXPECT_TRUE(loaded.empty());
}

// The position texts are converted during the load, so a bad text fails with ZephraException
// rather than the archive library's exception.
TEST(StationDatabase, BadPositionTextFailsTheRead)
{
    ByteWriter w;
    w.ArchiveStart().U64(1);
    WriteStation(w, "KDSM", "IA", 0, "-93.5", "40", "41", "32", "Des Moines");
    std::vector<ASOSInfo> loaded;
    EXPECT_THROW(LoadStationDatabase(w.Data().data(), w.Size(), loaded), ZephraException);
}

// City records store the floats themselves, after name, country, state and ZIP, under class
// version 0; nothing is derived from text.
TEST(CityDatabase, LayoutAndRoundTrip)
{
    CityDBInfo city;
    city.m_name = "Des Moines";
    city.m_country = "US";
    city.m_state = "IA";
    city.m_zip = "50309";
    city.m_longitude = -93.6212f;
    city.m_latitude = 41.5887f;

    ByteWriter w;
    w.ArchiveStart().U64(1).ClassVersion("CityDBInfo", 0);
    w.Text("Des Moines").Text("US").Text("IA").Text("50309").F32(-93.6212f).F32(41.5887f);
    EXPECT_EQ(SaveCityDatabase({city}), w.Data());

    std::vector<CityDBInfo> loaded;
    LoadCityDatabase(w.Data().data(), w.Size(), loaded);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], city);
}

// A damaged or hostile database fails with the archive library's exception:
// whatever its count or text lengths claim, and wherever it is cut.
TEST(ReferenceDatabases, DamagedDatabasesFailCleanly)
{
    // Counts that the bytes cannot hold, up to the largest 64-bit value.
    for (uint64_t count : {uint64_t{3}, uint64_t{1} << 40, std::numeric_limits<uint64_t>::max()})
    {
        // A count above the records present must end in cereal::Exception; any other outcome, such
        // as an allocation failure for 2^40 or the 64-bit maximum, fails the test.
        ByteWriter stations;
        stations.ArchiveStart().U64(count);
        WriteStation(stations, "KDSM", "IA", 0, "-93", "40", "41", "32", "Des Moines");
        WriteStation(stations, "KAIO", "IA", 'W', "-95", "3", "41", "24", "Atlantic");
        std::vector<ASOSInfo> loadedStations;
        EXPECT_THROW(LoadStationDatabase(stations.Data().data(), stations.Size(), loadedStations), cereal::Exception)
            << count;

        ByteWriter cities;
        // The city stream for the same count holds only one record.
        cities.ArchiveStart().U64(count).ClassVersion("CityDBInfo", 0);
        cities.Text("Ames").Text("US").Text("IA").Text("50010").F32(-93.6f).F32(42.0f);
        std::vector<CityDBInfo> loadedCities;
        EXPECT_THROW(LoadCityDatabase(cities.Data().data(), cities.Size(), loadedCities), cereal::Exception) << count;
    }

    // A text length far beyond the entry.
    ByteWriter longText;
    // The first text of the record claims 2^50 bytes, but only 100 bytes of 'K' follow.
    longText.ArchiveStart().U64(1).ClassVersion("ASOSInfo", 1).U64(uint64_t{1} << 50).Fill(100, 'K');
    std::vector<ASOSInfo> loaded;
    EXPECT_THROW(LoadStationDatabase(longText.Data().data(), longText.Size(), loaded), cereal::Exception);

    // Every cut of a good database, the empty entry included.
    const std::vector<uint8_t> good =
        SaveStationDatabase({Station("KDSM", "IA", 0, "Des Moines", "-93", "40", "41", "32")});
    // Every prefix from 0 bytes up to one byte short of the full database must fail; `loaded` is
    // reused across the cuts.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_THROW(LoadStationDatabase(good.data(), size, loaded), cereal::Exception) << size;
}

// The databases that the build converts from assets/db/ and packs into
// Data.000, read the way the program reads them at start-up.
class ArchiveDatabases : public ::testing::Test
{
protected:
    // Runs once for the suite: it opens the runtime directory, where an empty string means
    // success, and fills the static vectors that every test of the fixture reads.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/"), "");
        ReadStationDatabase(s_stations);
        ReadCityDatabase(s_cities);
    }

    // Close pairs with the Open of the suite set-up.
    static void TearDownTestSuite() { DataManager::Close(); }

    static std::vector<ASOSInfo> s_stations;
    static std::vector<CityDBInfo> s_cities;
};

// Definitions of the fixture's static members, shared by every test of the suite.
std::vector<ASOSInfo> ArchiveDatabases::s_stations;
std::vector<CityDBInfo> ArchiveDatabases::s_cities;

TEST_F(ArchiveDatabases, StationsHoldDesMoinesInternational)
{
    // The lower bound on the count catches a database that is truncated or empty.
    ASSERT_GT(s_stations.size(), 2000u);
    const ASOSInfo* kdsm = nullptr;
    for (const ASOSInfo& station : s_stations)
    {
        if (station.m_id == "KDSM")
            kdsm = &station;
        EXPECT_EQ(station.m_id.size(), 4u) << station.m_id;
        EXPECT_EQ(station.m_state.size(), 2u) << station.m_id;
        // Only Iowa stations may carry the type 'W'; all others must be 0.
        EXPECT_TRUE(station.m_type == 0 || (station.m_type == 'W' && station.m_state == "IA")) << station.m_id;
        // Exact equality shows that the loader derived the longitude from the stored texts.
        EXPECT_EQ(station.m_longitude, ASOSInfo::DegMinStrToFloat(station.m_lonDeg, station.m_lonMin));
    }
    ASSERT_NE(kdsm, nullptr);
    EXPECT_EQ(kdsm->m_state, "IA");
    EXPECT_EQ(kdsm->m_type, 0);
    EXPECT_EQ(kdsm->m_name, "Des Moines International");
    // KDSM's texts "-93", "40" give -93 - 40/60 ≈ -93.667, which lies within 0.02 of -93.67.
    EXPECT_NEAR(kdsm->GetLongLat().x, -93.67f, 0.02f);
    EXPECT_NEAR(kdsm->GetLongLat().y, 41.53f, 0.02f);
}

TEST_F(ArchiveDatabases, CitiesFindDesMoinesByNameAndZip)
{
    ASSERT_GT(s_cities.size(), 40000u);
    std::vector<const CityDBInfo*> byName;
    std::vector<const CityDBInfo*> byZipPrefix;
    for (const CityDBInfo& city : s_cities)
    {
        if (city.m_name == "Des Moines" && city.m_state == "IA")
            byName.push_back(&city);
        // rfind with position 0 is a prefix test: it matches "50309" and "50301" but not "15030".
        if (city.m_zip.rfind("5030", 0) == 0)
            byZipPrefix.push_back(&city);
    }
    // Returns the first listed city whose ZIP is exactly "50309", or null when there is none.
    auto has50309 = [](const std::vector<const CityDBInfo*>& list) {
        for (const CityDBInfo* city : list)
        {
            if (city->m_zip == "50309")
                return city;
        }
        return static_cast<const CityDBInfo*>(nullptr);
    };
    const CityDBInfo* named = has50309(byName);
    const CityDBInfo* zipped = has50309(byZipPrefix);
    ASSERT_NE(named, nullptr);
    // Comparing pointers shows that the name search and the ZIP search reach the same single
    // record.
    EXPECT_EQ(named, zipped);
    EXPECT_GT(byZipPrefix.size(), 5u);
    EXPECT_EQ(named->m_country, "US");
    EXPECT_NEAR(named->m_longitude, -93.62f, 0.05f);
    EXPECT_NEAR(named->m_latitude, 41.59f, 0.05f);
    // Every ZIP that starts with 5030 must belong to Iowa.
    for (const CityDBInfo* city : byZipPrefix)
        EXPECT_EQ(city->m_state, "IA") << city->m_zip;
}

} // namespace
