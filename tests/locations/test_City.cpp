// The city family: validity and missing fields of each kind, the data sets
// each kind hands to a download, names, sun times and darkness, change
// fingerprints, and assignment that copies contents but keeps every data set
// wired to its own city.
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "locations/City.h"

using namespace std::chrono_literals;

namespace {

using TimePoint = std::chrono::system_clock::time_point;
using Digest = std::vector<uint8_t>;

// Hash fills a 32-byte buffer; returning it as a vector lets two digests be compared with ==.
template <class C>
Digest HashOf(const C& city)
{
    Digest digest(32);
    city.Hash(digest.data());
    return digest;
}

// Seconds are zero; the tests give these fields in UTC, as their comments state.
TimePoint At(int year, int month, int day, int hour, int minute = 0)
{
    return DateTime(static_cast<int16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                    static_cast<uint8_t>(hour), static_cast<uint8_t>(minute))
        .timePoint;
}

// Signed and fractional: b 90 seconds after a gives -1.5.
double Minutes(TimePoint a, TimePoint b)
{
    return std::chrono::duration<double, std::ratio<60>>(a - b).count();
}

void SetStation(ASOSInfo& station, const std::string& id, const std::string& state = "IA")
{
    station.m_id = id;
    station.m_state = state;
}

// ---------------------------------------------------------------------------
// Validity and missing fields

TEST(CityValidity, PlainAndStationCities)
{
    // The qualified calls use the base City rule alone, which counts only the empty name as
    // missing.
    CityASOS unnamed;
    EXPECT_FALSE(unnamed.City::IsValid());
    MissingFieldSet missing;
    unnamed.City::CollectMissing(missing);
    EXPECT_EQ(missing, MissingFieldSet{&unnamed.m_name});

    struct Case
    {
        std::string name;
        std::string station;
        bool valid;
        bool nameMissing;
        bool stationMissing;
    };
    // Only a four-character station id is accepted: "KAM" and "KAMWX" both fail, and name and
    // station are judged apart.
    const Case cases[] = {
        {"", "", false, true, true},
        {"Ames", "KAM", false, false, true},
        {"Ames", "KAMWX", false, false, true},
        {"Ames", "KAMW", true, false, false},
        {"", "KAMW", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + "/" + c.station);
        CityASOS city;
        city.SetName(c.name);
        city.m_station.m_id = c.station;
        EXPECT_EQ(city.IsValid(), c.valid);
        MissingFieldSet found;
        city.CollectMissing(found);
        EXPECT_EQ(found.count(&city.m_name), c.nameMissing ? 1u : 0u);
        EXPECT_EQ(found.count(&city.m_station), c.stationMissing ? 1u : 0u);
        // The size check shows that nothing besides name and station is ever collected.
        EXPECT_EQ(found.size(), size_t(c.nameMissing) + size_t(c.stationMissing));
    }

    // A current-conditions city follows the station city's rule.
    CityCC cc;
    // With a name but no station id it is still invalid.
    cc.SetName("Des Moines");
    EXPECT_FALSE(cc.IsValid());
    cc.m_station.m_id = "KDSM";
    EXPECT_TRUE(cc.IsValid());

    // A forecast city needs only its name.
    CityWFD travel;
    EXPECT_FALSE(travel.IsValid());
    travel.SetName("Omaha");
    EXPECT_TRUE(travel.IsValid());
}

// Bit 1 of the flags asks for the report and with it a station, and bit 2 asks for the forecast;
// the name is never reported missing while set.
TEST(CityValidity, RegionalCityFollowsItsFlags)
{
    struct Case
    {
        uint8_t flags;
        std::string station;
        bool valid;
        bool stationMissing;
        size_t collected;
        bool report;
        bool forecast;
    };
    // flags 3 collects both sets, 2 only the forecast and needs no station, 1 only the report, and
    // 0 nothing and is valid without a station.
    const Case cases[] = {
        {3, "", false, true, 2, true, true},  {3, "KOMA", true, false, 2, true, true},
        {2, "", true, false, 1, false, true}, {1, "", false, true, 1, true, false},
        {1, "KOMA", true, false, 1, true, false}, {0, "", true, false, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.flags));
        auto city = std::make_shared<CityRegional>();
        city->SetName("Omaha");
        city->m_flags = c.flags;
        city->m_station.m_id = c.station;
        EXPECT_EQ(city->IsValid(), c.valid);
        MissingFieldSet missing;
        city->CollectMissing(missing);
        EXPECT_EQ(missing.count(&city->m_station), c.stationMissing ? 1u : 0u);
        EXPECT_EQ(missing.count(&city->m_name), 0u);

        DataSetCollection data;
        city->CollectData(data);
        EXPECT_EQ(data.size(), c.collected);
        EXPECT_EQ(data.count(&city->m_report), c.report ? 1u : 0u);
        EXPECT_EQ(data.count(&city->m_forecast), c.forecast ? 1u : 0u);
    }

    // Without a name it is invalid whatever the flags, and the name is marked once.
    CityRegional unnamed;
    unnamed.m_flags = 0;
    EXPECT_FALSE(unnamed.IsValid());
    MissingFieldSet missing;
    // The flags change after IsValid, so this CollectMissing sees 3 and reports the station along
    // with the name.
    unnamed.m_flags = 3;
    unnamed.CollectMissing(missing);
    EXPECT_EQ(missing, (MissingFieldSet{&unnamed.m_name, &unnamed.m_station}));
}

// Zone and CWA must be exactly three characters, so "60" and "DMXX" both fail, and the name set
// here never counts toward validity.
TEST(CityValidity, HomeCityNeedsItsFourCodesNotItsName)
{
    CityHome home;
    home.SetName("Des Moines");
    EXPECT_FALSE(home.IsValid());
    MissingFieldSet missing;
    home.CollectMissing(missing);
    EXPECT_EQ(missing, (MissingFieldSet{&home.m_state, &home.m_zone, &home.m_fips, &home.m_cwa}));

    CityHome coded;
    coded.m_state = "IA";
    coded.m_zone = "060";
    coded.m_fips = "153";
    coded.m_cwa = "DMX";
    EXPECT_TRUE(coded.IsValid());
    missing.clear();
    coded.CollectMissing(missing);
    EXPECT_TRUE(missing.empty());

    coded.m_zone = "60";
    coded.m_cwa = "DMXX";
    EXPECT_FALSE(coded.IsValid());
    coded.CollectMissing(missing);
    EXPECT_EQ(missing, (MissingFieldSet{&coded.m_zone, &coded.m_cwa}));
}

TEST(CityData, EachKindHandsOverItsDataSets)
{
    CityHome home;
    DataSetCollection data;
    home.CollectData(data);
    EXPECT_EQ(data, (DataSetCollection{&home.m_zoneForecast, &home.m_nowcast, &home.m_outlook, &home.m_forecast}));
    // Only the home city's forecast is extended; the travel city's is not.
    EXPECT_TRUE(home.m_forecast.m_extended);

    CityCC cc;
    data.clear();
    cc.CollectData(data);
    EXPECT_EQ(data, (DataSetCollection{&cc.m_precip, &cc.m_report}));

    CityWFD travel;
    EXPECT_FALSE(travel.m_forecast.m_extended);
    data.clear();
    travel.CollectData(data);
    EXPECT_EQ(data, (DataSetCollection{&travel.m_forecast}));

    // Expire makes every data set bad, whatever the regional flags.
    CityRegional regional;
    regional.m_flags = 0;
    regional.m_report.m_badData = false;
    regional.m_forecast.m_badData = false;
    regional.Expire();
    EXPECT_TRUE(regional.m_report.m_badData);
    EXPECT_TRUE(regional.m_forecast.m_badData);

    home.Expire();
    // All four home data sets are bad after Expire.
    for (DownloadableData* set : {static_cast<DownloadableData*>(&home.m_forecast),
                                  static_cast<DownloadableData*>(&home.m_zoneForecast),
                                  static_cast<DownloadableData*>(&home.m_nowcast),
                                  static_cast<DownloadableData*>(&home.m_outlook)})
        EXPECT_TRUE(set->m_badData);
}

// ---------------------------------------------------------------------------
// Names

TEST(CityNames, StationNameAndLdlName)
{
    // GetName falls back to the station's name until SetName gives the city its own.
    CityASOS station;
    station.m_station.m_name = "Des Moines Intl";
    EXPECT_EQ(station.GetName(), "Des Moines Intl");
    station.SetName("Des Moines");
    EXPECT_EQ(station.GetName(), "Des Moines");

    // The LDL name is empty until a name is set, follows the name after that, and once the buffer
    // is written directly it stays apart from the name.
    CityCC cc;
    cc.m_station.m_name = "Ames Municipal";
    EXPECT_EQ(cc.GetLDLName(), "");
    cc.SetName("Ames");
    EXPECT_EQ(cc.GetLDLName(), "Ames");
    CopyStringToBuffer("AMES", cc.m_ldlName, sizeof(cc.m_ldlName));
    EXPECT_EQ(cc.GetLDLName(), "AMES");
    EXPECT_EQ(cc.GetName(), "Ames");

    // Names are cut to 18 characters; travel names made from text to 14.
    CityWFD named(std::string("Twentyone characters!"), glm::vec2(-93.0f, 42.0f));
    // "Twentyone characters!" is cut to its first 14 characters.
    EXPECT_EQ(named.GetName(), "Twentyone char");
    EXPECT_EQ(named.m_longLat, glm::vec2(-93.0f, 42.0f));
    named.SetName("A name much longer than eighteen");
    // Cut to its first 18 characters.
    EXPECT_EQ(named.GetName(), "A name much longer");
}

TEST(CityNames, RegionalIdentifierIsMadeFromTheAddress)
{
    auto a = std::make_shared<CityRegional>();
    auto b = std::make_shared<CityRegional>();
    // The id is "regcity##" followed by the object's address in decimal, so two live cities never
    // share one.
    EXPECT_EQ(std::string(a->m_guiId),
              "regcity##" + std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.get()))));
    EXPECT_STRNE(a->m_guiId, b->m_guiId);
    // A new regional city has flags 3: observations and forecast both on.
    EXPECT_EQ(a->m_flags, 3);
    EXPECT_TRUE(a->HasObservations());
    EXPECT_TRUE(a->HasForecast());
    a->m_flags = 2;
    EXPECT_FALSE(a->HasObservations());

    // -93 degrees 37 minutes is -93.61667 (the minutes take the degrees' sign) and 41 degrees 32
    // minutes is 41.53333.
    a->m_station.SetLongitude("-93", "37");
    a->m_station.SetLatitude("41", "32");
    a->UseStationPosition();
    EXPECT_FLOAT_EQ(a->m_longLat.x, -93.61667f);
    EXPECT_FLOAT_EQ(a->m_longLat.y, 41.53333f);
}

// ---------------------------------------------------------------------------
// Sun times and darkness

class SunTimes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Logging goes to memory so LoggedPosition can scan the lines; TearDown turns it off
        // again.
        LogToMemory() = true;
        LogClearMemory();
    }
    void TearDown() override { LogToMemory() = false; }

    // True when any logged line contains "longlat ".
    static bool LoggedPosition()
    {
        for (const std::string& line : LogMemoryLines())
            if (line.find("longlat ") != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(SunTimes, DaytimeGivesTodaysSunsetAndTomorrowsSunrise)
{
    CityCC desMoines;
    desMoines.m_longLat = {-93.6091f, 41.6005f};
    // 21 June 2017 at noon local (17:00 UTC): sunset 20:52 CDT and the next
    // sunrise 5:40 CDT, that is 01:52 UTC and 10:40 UTC on the 22nd.
    TimePoint rise;
    TimePoint set;
    // From midday the answer is the next rise, on the next UTC day, and the set of the same local
    // evening.
    desMoines.GetSunriseSunset(At(2017, 6, 21, 17), rise, set);
    EXPECT_NEAR(Minutes(set, At(2017, 6, 22, 1, 52)), 0.0, 4.0);
    EXPECT_NEAR(Minutes(rise, At(2017, 6, 22, 10, 40)), 0.0, 4.0);

    // Exactly at a computed rise the next day's rise is the answer.
    TimePoint nextRise;
    TimePoint nextSet;
    // Feeding the rise back as now must move both results on by a day.
    desMoines.GetSunriseSunset(rise, nextRise, nextSet);
    EXPECT_GT(nextRise, rise);
    EXPECT_NEAR(Minutes(nextRise, rise), 24.0 * 60.0, 3.0);
    EXPECT_NEAR(Minutes(nextSet, set), 24.0 * 60.0, 3.0) << "the set after that rise is the same evening's";
    // Whole minutes.
    EXPECT_EQ(DateTime(rise).second, 0);
}

TEST_F(SunTimes, EasternLongitudeRisesBeforeMidnightUtc)
{
    // Tokyo: the sunrise of a local day lies on the UTC day before.
    CityCC tokyo;
    tokyo.m_longLat = {139.6917f, 35.6895f};
    TimePoint rise;
    TimePoint set;
    const TimePoint now = At(2017, 6, 21, 3); // 12:00 JST
    tokyo.GetSunriseSunset(now, rise, set);
    EXPECT_GT(rise, now);
    EXPECT_GT(set, now);
    // 19:00 JST sunset = 10:00 UTC; the next sunrise 04:25 JST on the 22nd = 19:25 UTC on the 21st.
    EXPECT_NEAR(Minutes(set, At(2017, 6, 21, 10, 0)), 0.0, 4.0);
    EXPECT_NEAR(Minutes(rise, At(2017, 6, 21, 19, 25)), 0.0, 4.0);
}

TEST_F(SunTimes, NoDayIsLeftOutNearTheDateLine)
{
    // Adak, Alaska (HST, UTC-10), where the sun crosses the meridian about
    // midnight UTC: on 21 February 2024 it rises at 8:49 am and sets at
    // 7:11 pm, 18:49 UTC that day and 05:11 UTC on the 22nd.
    CityCC adak;
    adak.m_longLat = {-176.634f, 51.874f};
    struct Case
    {
        TimePoint now;
        bool dark;
        TimePoint rise;
        TimePoint set;
    };
    // At 6 am local, before the rise, it is dark and the rise is later that day; at 1 pm the next
    // rise falls on the following day, about two minutes earlier, while the set is unchanged.
    const Case cases[] = {
        {At(2024, 2, 21, 16), true, At(2024, 2, 21, 18, 49), At(2024, 2, 22, 5, 11)},  // 6 am
        {At(2024, 2, 21, 23), false, At(2024, 2, 22, 18, 47), At(2024, 2, 22, 5, 11)}, // 1 pm
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(DateTime(c.now).ToString());
        TimePoint rise;
        TimePoint set;
        adak.GetSunriseSunset(c.now, rise, set);
        EXPECT_NEAR(Minutes(rise, c.rise), 0.0, 4.0);
        EXPECT_NEAR(Minutes(set, c.set), 0.0, 4.0);
        EXPECT_EQ(adak.IsDarkAt(c.now), c.dark);
    }
}

TEST_F(SunTimes, PolarNightAndMidnightSun)
{
    CityCC svalbard;
    svalbard.m_longLat = {15.6f, 78.2f};
    TimePoint dawn;
    TimePoint dusk;
    // Below the polar circle in winter the sun never rises, which counts as dark at any hour.
    EXPECT_EQ(svalbard.GetSunTimes(At(2017, 12, 21, 12), dawn, dusk, false), CityAst::SunAlwaysDown);
    EXPECT_TRUE(svalbard.IsDarkAt(At(2017, 12, 21, 12)));
    // Under the midnight sun it never sets, so even 00:00 UTC counts as light.
    EXPECT_EQ(svalbard.GetSunTimes(At(2017, 6, 21, 0), dawn, dusk, false), CityAst::SunAlwaysUp);
    EXPECT_FALSE(svalbard.IsDarkAt(At(2017, 6, 21, 0)));
    // Times are still after now and within two days of it.
    for (TimePoint t : {dawn, dusk})
    {
        EXPECT_GT(t, At(2017, 6, 21, 0));
        EXPECT_LT(t, At(2017, 6, 23, 0));
    }
    // The polar cases log the position they were computed for.
    EXPECT_TRUE(LoggedPosition());
}

TEST_F(SunTimes, WildLongitudeGivesTimesNearNow)
{
    // A position from a damaged or hand-edited locale file: the sunrise
    // routine gives hours hundreds (1e4) or billions (-2.5e11, seconds of
    // stepping a day at a time) away from the day.
    const TimePoint now = At(2017, 6, 21, 17);
    for (const float longitude : {1.0e4f, -2.5e11f})
    {
        SCOPED_TRACE(longitude);
        CityCC city;
        city.m_longLat = {longitude, 41.6f};
        TimePoint rise;
        TimePoint set;
        city.GetSunriseSunset(now, rise, set);
        for (TimePoint t : {rise, set})
        {
            EXPECT_GT(t, now);
            // Both times are after now and less than three days away, even for these longitudes.
            EXPECT_LT(t, now + 72h);
        }
    }
}

TEST_F(SunTimes, DarknessAtDuskAndDawn)
{
    CityCC desMoines;
    desMoines.m_longLat = {-93.6091f, 41.6005f};
    EXPECT_FALSE(desMoines.IsDarkAt(At(2017, 6, 21, 17)));  // noon CDT
    EXPECT_TRUE(desMoines.IsDarkAt(At(2017, 6, 22, 5)));    // midnight CDT
    EXPECT_FALSE(desMoines.IsDarkAt(At(2017, 6, 22, 1, 50))); // sunset, civil twilight still
    EXPECT_TRUE(desMoines.IsDarkAt(At(2017, 6, 22, 3)));

    // The darkness checks must log a rise and a set in that month as well as the position.
    const std::vector<std::string> lines = LogMemoryLines();
    bool rise = false;
    bool set = false;
    for (const std::string& line : lines)
    {
        rise = rise || line.find("rise: 2017-06-") != std::string::npos;
        set = set || line.find("set: 2017-06-") != std::string::npos;
    }
    EXPECT_TRUE(LoggedPosition());
    EXPECT_TRUE(rise);
    EXPECT_TRUE(set);
}

TEST_F(SunTimes, NightIconsOnlyAfterDark)
{
    // On the equator, where the sun now stands at its lowest and its highest.
    const auto now = std::chrono::system_clock::now();
    // Hours since 00:00 UTC, as a fraction: 06:30 gives 6.5.
    const double utcHours = std::chrono::duration<double, std::ratio<3600>>(
                                now - std::chrono::floor<std::chrono::days>(now))
                                .count();
    // Folds a longitude into -180 up to but not including 180: 270 becomes -90.
    const auto wrap = [](double longitude) {
        while (longitude >= 180.0)
            longitude -= 360.0;
        while (longitude < -180.0)
            longitude += 360.0;
        return static_cast<float>(longitude);
    };
    CityCC night;
    // Local solar midnight is at longitude (24 - utcHours) * 15 and noon at (12 - utcHours) * 15;
    // at 06:00 UTC the night city sits at -90 and the day city at 90.
    night.m_longLat = {wrap((24.0 - utcHours) * 15.0), 0.0f};
    CityCC day;
    day.m_longLat = {wrap((12.0 - utcHours) * 15.0), 0.0f};

    // An icon without the day form is returned unchanged, and the sky position is not even
    // computed for it.
    for (const char* unchanged : {"Clear0", "Cloudy", ""})
    {
        std::string icon = unchanged;
        night.ApplyNightIcon(icon);
        EXPECT_EQ(icon, unchanged);
    }
    EXPECT_FALSE(LoggedPosition()) << "the sky is only looked at for a day icon";

    std::string icon = "Clear1";
    night.ApplyNightIcon(icon);
    // Only where it is dark does Clear1 become Clear0.
    EXPECT_EQ(icon, "Clear0");
    icon = "Clear1";
    day.ApplyNightIcon(icon);
    EXPECT_EQ(icon, "Clear1");
}

// ---------------------------------------------------------------------------
// Fingerprints

TEST(CityFingerprints, EditsChangeThemEqualCopiesDoNot)
{
    CityHome home;
    home.m_state = "IA";
    home.m_zone = "060";
    home.m_fips = "153";
    home.m_cwa = "DMX";
    home.m_longLat = {-93.6f, 41.6f};
    const Digest homeHash = HashOf(home);
    CityHome homeCopy;
    homeCopy = home;
    EXPECT_EQ(HashOf(homeCopy), homeHash);
    homeCopy.SetName("Renamed");
    EXPECT_EQ(HashOf(homeCopy), homeHash) << "the home city's name is not covered";
    // The manual-edit flag is covered by the home city's fingerprint.
    homeCopy.m_manualEdit = 1;
    EXPECT_NE(HashOf(homeCopy), homeHash);
    homeCopy = home;
    homeCopy.m_longLat.y += 0.01f;
    EXPECT_NE(HashOf(homeCopy), homeHash);
    homeCopy = home;
    homeCopy.m_cwa = "OAX";
    EXPECT_NE(HashOf(homeCopy), homeHash);

    // Location codes: their own digest, equal for equal codes.
    uint8_t codes[32];
    uint8_t copyCodes[32];
    home.HashLocationCodes(codes);
    homeCopy = home;
    homeCopy.m_manualEdit = 1;
    homeCopy.HashLocationCodes(copyCodes);
    // The codes digest ignores the manual-edit flag, so equal codes hash equally.
    EXPECT_EQ(std::memcmp(codes, copyCodes, 32), 0);
    homeCopy.m_zone = "061";
    homeCopy.HashLocationCodes(copyCodes);
    EXPECT_NE(std::memcmp(codes, copyCodes, 32), 0);

    CityCC cc;
    cc.SetName("Ames");
    SetStation(cc.m_station, "KAMW");
    const Digest ccHash = HashOf(cc);
    CityCC ccCopy;
    ccCopy = cc;
    EXPECT_EQ(HashOf(ccCopy), ccHash);
    CopyStringToBuffer("AMES", ccCopy.m_ldlName, sizeof(ccCopy.m_ldlName));
    EXPECT_EQ(HashOf(ccCopy), ccHash) << "the LDL name is not covered";
    ccCopy.m_station.m_state = "MN";
    EXPECT_NE(HashOf(ccCopy), ccHash);
    ccCopy = cc;
    ccCopy.m_longLat.x = 1.0f;
    EXPECT_NE(HashOf(ccCopy), ccHash);

    // Bytes after the terminator count.
    CityASOS a;
    CityASOS b;
    a.SetName("Ames");
    b.SetName("Ames");
    EXPECT_EQ(HashOf(a), HashOf(b));
    // "Ames" fills bytes 0 to 4 with its terminator; byte 10 lies past it, yet the digest changes,
    // so the whole name buffer is covered.
    b.m_name[10] = 'x';
    EXPECT_NE(HashOf(a), HashOf(b));

    auto regional = std::make_shared<CityRegional>();
    regional->SetName("Omaha");
    auto regionalCopy = std::make_shared<CityRegional>();
    *regionalCopy = *regional;
    EXPECT_EQ(HashOf(*regionalCopy), HashOf(*regional));
    // Both the pixel offset and the flags are covered by the regional fingerprint.
    regionalCopy->m_pixelOffset.x = -5;
    EXPECT_NE(HashOf(*regionalCopy), HashOf(*regional));
    *regionalCopy = *regional;
    regionalCopy->m_flags = 1;
    EXPECT_NE(HashOf(*regionalCopy), HashOf(*regional));

    CityWFD travel("Omaha", {-96.0f, 41.3f});
    CityWFD travelCopy;
    travelCopy = travel;
    EXPECT_EQ(HashOf(travelCopy), HashOf(travel));
    travelCopy.m_longLat.x = -96.1f;
    EXPECT_NE(HashOf(travelCopy), HashOf(travel));
    travelCopy = travel;
    travelCopy.m_outsideCoverage = 1;
    // The outside-coverage flag is not covered.
    EXPECT_EQ(HashOf(travelCopy), HashOf(travel));

    // The forecast city's fingerprint is not its name's alone.
    Digest nameOnly(32);
    travel.City::Hash(nameOnly.data());
    EXPECT_NE(nameOnly, HashOf(travel));
}

// ---------------------------------------------------------------------------
// Assignment

TEST(CityAssignment, CopiesContentsAndKeepsEachDataSetOnItsOwnCity)
{
    CityCC source;
    source.SetName("Ames");
    SetStation(source.m_station, "KAMW");
    source.m_station.m_type = 'W';
    source.m_report.m_temperature = 21.5;
    source.m_report.m_downloadState = 2;
    source.m_precip.m_total = 1.25;
    CopyStringToBuffer("AMES", source.m_ldlName, sizeof(source.m_ldlName));

    CityCC target;
    target = source;
    EXPECT_EQ(target.GetName(), "Ames");
    EXPECT_EQ(target.GetLDLName(), "AMES");
    EXPECT_EQ(target.m_report.m_temperature, 21.5);
    EXPECT_EQ(target.m_precip.m_total, 1.25);
    // Assignment points the copied data sets at the target's own station fields, not the source's.
    EXPECT_EQ(target.m_report.m_stationId, &target.m_station.m_id);
    EXPECT_EQ(target.m_precip.m_stationId, &target.m_station.m_id);
    EXPECT_EQ(target.m_precip.m_stationState, &target.m_station.m_state);
    EXPECT_EQ(target.m_precip.m_stationType, &target.m_station.m_type);
    EXPECT_EQ(target.m_report.m_downloadState, 0) << "transfer state belongs to the object";

    CityHome home;
    home.m_state = "IA";
    home.m_zone = "060";
    home.m_nowcast.m_nowcastText = "RAIN";
    home.m_forecast.m_days.resize(3);
    CityHome homeCopy;
    homeCopy = home;
    EXPECT_EQ(homeCopy.m_nowcast.m_nowcastText, "RAIN");
    EXPECT_EQ(homeCopy.m_forecast.m_days.size(), 3u);
    // The home copy's zone forecast, nowcast and forecast refer to the copy's own codes and
    // position.
    EXPECT_EQ(homeCopy.m_zoneForecast.m_state, &homeCopy.m_state);
    EXPECT_EQ(homeCopy.m_zoneForecast.m_zone, &homeCopy.m_zone);
    EXPECT_EQ(homeCopy.m_nowcast.m_zone, &homeCopy.m_zone);
    EXPECT_EQ(homeCopy.m_forecast.m_lonLat, &homeCopy.m_longLat);
    EXPECT_EQ(homeCopy.m_zoneForecast.ZoneCode(), "060");

    auto regional = std::make_shared<CityRegional>();
    regional->SetName("Omaha");
    regional->m_pixelOffset = {4, -7};
    regional->m_flags = 2;
    auto regionalCopy = std::make_shared<CityRegional>();
    *regionalCopy = *regional;
    // The copy carries the source's gui id rather than one built from its own address.
    EXPECT_STREQ(regionalCopy->m_guiId, regional->m_guiId);
    EXPECT_EQ(regionalCopy->m_pixelOffset, glm::ivec2(4, -7));
    EXPECT_EQ(regionalCopy->m_flags, 2);
    EXPECT_EQ(regionalCopy->m_forecast.m_lonLat, &regionalCopy->m_longLat);
    EXPECT_EQ(regionalCopy->m_report.m_stationId, &regionalCopy->m_station.m_id);
}

} // namespace
