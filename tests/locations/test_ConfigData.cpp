// The locale: its defaults (the 24 travel cities), completeness and the set
// of incomplete items, the regional sort, the fingerprint, the time zone, and
// assignment, which resets everything but the live radar data sets and the
// two remembered bulletins.
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "locations/ConfigData.h"
#include "support/SourceZoneRules.h"

namespace {

using Digest = std::vector<uint8_t>;

// Wraps ConfigData::Hash, which writes into a caller-supplied buffer, so tests can compare
// fingerprints with EXPECT_EQ; the buffer is sized at 32 bytes, the digest size used throughout
// these tests.
Digest HashOf(const ConfigData& config)
{
    Digest digest(32);
    config.Hash(digest.data());
    return digest;
}

// Fills in the name, station id and station state of a city, the three things Complete sets for
// every current-conditions and observation city.
void SetStation(CityASOS& city, const std::string& name, const std::string& id)
{
    city.SetName(name);
    city.m_station.m_id = id;
    city.m_station.m_state = "IA";
}

// A locale that IsComplete accepts.
void Complete(ConfigData& config)
{
    // The home city keeps its empty name; state, zone, FIPS and CWA are the home fields that a
    // default locale reports one by one as incomplete.
    config.m_home.m_state = "IA";
    config.m_home.m_zone = "060";
    config.m_home.m_fips = "153";
    config.m_home.m_cwa = "DMX";
    SetStation(config.m_ccPrimary, "Des Moines", "KDSM");
    SetStation(config.m_ccBackup, "Ames", "KAMW");
    // Goes through the m_obsCities pointers, not the store, giving names "Obs 0" to "Obs 6" and
    // ids "K000" to "K006"; later tests read these names to see whether the screen order follows a
    // swap.
    for (size_t i = 0; i < ObservationCityCount; ++i)
        SetStation(*config.m_obsCities[i], "Obs " + std::to_string(i), "K00" + std::to_string(i));
}

// Builds a regional city with station "KOMA" unless told otherwise; the completeness test passes
// "KLN" to get a city whose station is marked incomplete.
std::shared_ptr<CityRegional> Regional(const std::string& name, const std::string& station = "KOMA")
{
    auto city = std::make_shared<CityRegional>();
    city->SetName(name);
    city->m_station.m_id = station;
    return city;
}

TEST(ConfigDataDefaults, TwentyFourTravelCitiesAndNothingElse)
{
    ConfigData config;
    ASSERT_EQ(config.m_travelCities.size(), 24u);
    EXPECT_EQ(config.m_travelCities.front()->GetName(), "Atlanta");
    // The coordinates are compared exactly as floats, so the default table values must match to
    // the last bit.
    EXPECT_EQ(config.m_travelCities.front()->m_longLat, glm::vec2(-84.388054f, 33.74889f));
    // By bytes "San Francisco" sorts before "St. Louis" ('a' is 0x61, 't' is 0x74), so checking
    // both indexes pins the default order rather than a sorted one.
    EXPECT_EQ(config.m_travelCities[18]->GetName(), "St. Louis");
    EXPECT_EQ(config.m_travelCities[19]->GetName(), "San Francisco");
    EXPECT_EQ(config.m_travelCities.back()->GetName(), "Washington DC");
    EXPECT_EQ(config.m_travelCities.back()->m_longLat, glm::vec2(-77.03667f, 38.895f));
    for (const auto& city : config.m_travelCities)
    {
        EXPECT_TRUE(city->IsValid());
        EXPECT_FALSE(city->m_forecast.m_extended);
        // Each travel city's forecast points at that same city's position, so the forecast always
        // reads the city's current coordinates.
        EXPECT_EQ(city->m_forecast.m_lonLat, &city->m_longLat);
    }
    EXPECT_TRUE(config.m_regionalCities.empty());
    EXPECT_EQ(config.m_timeZone, "");
    EXPECT_EQ(config.m_extendedForecastTitle[0], '\0');
    EXPECT_EQ(config.m_lastCrawlBulletin, nullptr);
    ASSERT_NE(config.m_currentRadar, nullptr);
    ASSERT_NE(config.m_localRadar, nullptr);
    EXPECT_TRUE(config.m_currentRadar->m_current);
    EXPECT_FALSE(config.m_localRadar->m_current);
    // The radar data sets hold pointers into this locale's own fields, so a copy or a load has to
    // point them at the new owner's fields.
    EXPECT_EQ(config.m_currentRadar->m_loc, &config.m_home.m_longLat);
    EXPECT_EQ(config.m_localRadar->m_offset, &config.m_radarMapOffset);
    // Out of the box the screen-order pointers point at the store in the same order; swaps later
    // change only the pointers.
    for (size_t i = 0; i < ObservationCityCount; ++i)
        EXPECT_EQ(config.m_obsCities[i], &config.m_obsCityStore[i]);
    // Only the home city has the extended forecast; every travel city has it off.
    EXPECT_TRUE(config.m_home.m_forecast.m_extended);
    EXPECT_FALSE(config.IsComplete());

    // Resetting brings the defaults back, as new cities.
    const CityWFD* first = config.m_travelCities.front().get();
    // Drops to 23 cities first, so the reset has to restore the full count of 24.
    config.m_travelCities.pop_back();
    config.ResetTravelCities();
    EXPECT_EQ(config.m_travelCities.size(), 24u);
    EXPECT_NE(config.m_travelCities.front().get(), first);
}

TEST(ConfigDataCompleteness, IncompleteItemsOfADefaultLocale)
{
    ConfigData config;
    MissingFieldSet incomplete;
    // A stale entry put in before the call must be gone afterwards, which shows CollectIncomplete
    // empties the set before filling it.
    incomplete.insert(&config); // emptied first
    config.CollectIncomplete(incomplete);
    // Items are identified by address: the section objects, each city and each of its fields are
    // separate entries in the set.
    MissingFieldSet expected{&config.m_home,         &config.m_home.m_state, &config.m_home.m_zone,
                             &config.m_home.m_fips,  &config.m_home.m_cwa,   &config.m_ccPrimary,
                             &config.m_ccBackup,     &config.m_obsCities,    &config.m_regionalCities};
    for (const CityCC* city : {&config.m_ccPrimary, &config.m_ccBackup})
    {
        expected.insert(&city->m_name);
        expected.insert(&city->m_station);
    }
    // Every entry of the observation store is incomplete by default, so each city and both of its
    // fields are expected.
    for (const CityASOS& city : config.m_obsCityStore)
    {
        expected.insert(&city);
        expected.insert(&city.m_name);
        expected.insert(&city.m_station);
    }
    EXPECT_EQ(incomplete, expected);
}

TEST(ConfigDataCompleteness, SectionsAreMarkedByWhatIsWrong)
{
    ConfigData config;
    Complete(config);
    EXPECT_TRUE(config.IsComplete());
    MissingFieldSet incomplete;
    // CollectIncomplete is called on the set again and again below; it is emptied each time, so
    // every expectation lists only what the current state marks.
    config.CollectIncomplete(incomplete);
    // An empty regional list is accepted but still marked.
    EXPECT_EQ(incomplete, MissingFieldSet{&config.m_regionalCities});

    // One valid regional city is enough to clear the last mark.
    config.m_regionalCities.push_back(Regional("Omaha"));
    config.CollectIncomplete(incomplete);
    EXPECT_TRUE(incomplete.empty());

    // An invalid regional city marks itself, its field and the section.
    auto broken = Regional("Lincoln", "KLN");
    config.m_regionalCities.push_back(broken);
    EXPECT_FALSE(config.IsComplete());
    config.CollectIncomplete(incomplete);
    EXPECT_EQ(incomplete, (MissingFieldSet{broken.get(), &broken->m_station, &config.m_regionalCities}));
    config.m_regionalCities.pop_back();

    // One travel city fewer or more marks the travel section.
    auto removed = config.m_travelCities.back();
    config.m_travelCities.pop_back();
    EXPECT_FALSE(config.IsComplete());
    config.CollectIncomplete(incomplete);
    EXPECT_EQ(incomplete, MissingFieldSet{&config.m_travelCities});
    config.m_travelCities.push_back(removed);
    // A 25th city fails just as a 23rd does: the travel list must hold exactly 24.
    config.m_travelCities.push_back(std::make_shared<CityWFD>(std::string("Omaha"), glm::vec2(-96.0f, 41.3f)));
    EXPECT_FALSE(config.IsComplete());
    config.CollectIncomplete(incomplete);
    EXPECT_EQ(incomplete, MissingFieldSet{&config.m_travelCities});
    config.m_travelCities.pop_back();

    // An unnamed travel city.
    config.m_travelCities[3]->m_name[0] = '\0';
    config.CollectIncomplete(incomplete);
    EXPECT_EQ(incomplete, (MissingFieldSet{config.m_travelCities[3].get(), &config.m_travelCities[3]->m_name,
                                           &config.m_travelCities}));
    config.m_travelCities[3]->SetName("Cleveland");

    // A current-conditions city is edited inside the home section.
    config.m_ccBackup.m_station.m_id = "KAM";
    EXPECT_FALSE(config.IsComplete());
    config.CollectIncomplete(incomplete);
    EXPECT_EQ(incomplete, (MissingFieldSet{&config.m_home, &config.m_ccBackup, &config.m_ccBackup.m_station}));
    config.m_ccBackup.m_station.m_id = "KAMW";

    // An observation city marks the home section, the observation section and itself.
    CityASOS& obs = *config.m_obsCities[4];
    obs.m_name[0] = '\0';
    EXPECT_FALSE(config.IsComplete());
    config.CollectIncomplete(incomplete);
    EXPECT_EQ(incomplete, (MissingFieldSet{&config.m_home, &config.m_obsCities, &obs, &obs.m_name}));
    obs.SetName("Back");

    // Empty list entries count as invalid and are skipped when marking.
    config.m_regionalCities.push_back(nullptr);
    EXPECT_FALSE(config.IsComplete());
    config.CollectIncomplete(incomplete);
    EXPECT_TRUE(incomplete.empty());
}

TEST(ConfigDataSort, ComparesBytes)
{
    ConfigData config;
    for (const char* name : {"omaha", "Omaha", "Ames", "ames", "Zearing", "Ankeny"})
        config.m_regionalCities.push_back(Regional(name));
    config.SortRegionalCities();
    std::vector<std::string> names;
    for (const auto& city : config.m_regionalCities)
        names.push_back(city->GetName());
    // Plain byte order: all capitals come before all small letters ('Z' is 0x5A, 'a' is 0x61), so
    // "Zearing" precedes "ames", and "Ames" precedes "Ankeny" because 'm' is below 'n'.
    EXPECT_EQ(names, (std::vector<std::string>{"Ames", "Ankeny", "Omaha", "Zearing", "ames", "omaha"}));
}

TEST(ConfigDataHash, EditsChangeItEqualCopiesDoNot)
{
    ConfigData config;
    Complete(config);
    config.m_regionalCities.push_back(Regional("Omaha"));
    const Digest before = HashOf(config);

    ConfigData copy;
    // The copy is made by assignment into a default locale, the same path as the edit lambda
    // below.
    copy = config;
    EXPECT_EQ(HashOf(copy), before);

    // Each edit works on a fresh copy of the baseline, so the edits do not add up and each one is
    // judged against the same fingerprint.
    const auto changes = [&](const char* what, auto edit, bool changes) {
        SCOPED_TRACE(what);
        ConfigData edited;
        edited = config;
        edit(edited);
        EXPECT_EQ(HashOf(edited) != before, changes);
    };
    // 19 is the size of the title buffer, as it is of the name buffers.
    changes("title", [](ConfigData& c) { CopyStringToBuffer("Extended", c.m_extendedForecastTitle, 19); }, true);
    changes("time zone", [](ConfigData& c) { c.m_timeZone = "Chicago"; }, true);
    changes("regional offset", [](ConfigData& c) { c.m_regionalMapOffset.y = 3; }, true);
    changes("radar offset", [](ConfigData& c) { c.m_radarMapOffset.x = -3; }, true);
    changes("reserved text", [](ConfigData& c) { c.m_reservedText = "x"; }, true);
    changes("home position", [](ConfigData& c) { c.m_home.m_longLat.x = -93.0f; }, true);
    changes("observation city", [](ConfigData& c) { c.m_obsCities[6]->m_station.m_id = "KXYZ"; }, true);
    // Swapping two pointers changes no city, yet it changes the fingerprint: the hash follows the
    // screen order.
    changes("observation order", [](ConfigData& c) { std::swap(c.m_obsCities[0], c.m_obsCities[1]); }, true);
    changes("regional flags", [](ConfigData& c) { c.m_regionalCities[0]->m_flags = 1; }, true);
    changes("travel city", [](ConfigData& c) { c.m_travelCities[23]->m_longLat.y = 0.0f; }, true);
    // Edits from here on are left out of the fingerprint: the LDL name, the reserved flag, the
    // load error text and the bulletins.
    changes("LDL name", [](ConfigData& c) { CopyStringToBuffer("DSM", c.m_ccPrimary.m_ldlName, 19); }, false);
    changes("reserved flag", [](ConfigData& c) { c.m_reservedFlag = 1; }, false);
    changes("load error", [](ConfigData& c) { c.m_loadError = "oops"; }, false);
    changes("bulletin", [](ConfigData& c) { c.m_lastCrawlBulletin = std::make_shared<NWSBulletinData>(); }, false);
}

// A name or title edited to a shorter text is the same locale as one where
// the shorter text was typed in from the start: no stale bytes after the
// terminator reach the fingerprint or the file.
TEST(ConfigDataHash, ShortenedTextsEqualFreshOnes)
{
    ConfigData edited;
    Complete(edited);
    ConfigData fresh;
    Complete(fresh);

    // Writing the longer title first leaves its bytes after the new terminator in the buffer.
    CopyStringToBuffer("Extended Forecast", edited.m_extendedForecastTitle, 19);
    CopyStringToBuffer("Extended", edited.m_extendedForecastTitle, 19);
    CopyStringToBuffer("Extended", fresh.m_extendedForecastTitle, 19);
    // The same holds for a current-conditions city name set through SetName, and below for a
    // travel city reached through its shared pointer.
    edited.m_ccPrimary.SetName("Atlantic City");
    edited.m_ccPrimary.SetName("Atlanta");
    fresh.m_ccPrimary.SetName("Atlanta");
    edited.m_travelCities[0]->SetName("San Francisco");
    edited.m_travelCities[0]->SetName("Salem");
    fresh.m_travelCities[0]->SetName("Salem");
    EXPECT_EQ(HashOf(edited), HashOf(fresh));
}

TEST(ConfigDataAssignment, ResetsEverythingButRadarAndBulletins)
{
    ConfigData config;
    Complete(config);
    config.m_reservedText = "reserved";
    config.m_regionalCities.push_back(Regional("Omaha"));
    // Every field below is moved away from its default, so the assignment has something to reset
    // in each one.
    config.m_travelCities.pop_back();
    CopyStringToBuffer("7-Day", config.m_extendedForecastTitle, 19);
    config.m_regionalMapOffset = {10, 20};
    config.m_radarMapOffset = {-5, 5};
    config.m_timeZone = "Chicago";
    std::swap(config.m_obsCities[0], config.m_obsCities[2]);
    // The radar and bulletin pointers are kept to show that the assignment leaves these very
    // objects in place.
    auto radar = config.m_localRadar;
    auto current = config.m_currentRadar;
    // One frame is added to the local radar so the test can see that its frames survive as well.
    radar->m_frames.push_back(std::make_unique<RadarData::Frame>());
    auto scroll = std::make_shared<NWSBulletinData>();
    auto crawl = std::make_shared<NWSBulletinData>();
    config.m_lastScrollBulletin = scroll;
    config.m_lastCrawlBulletin = crawl;

    ConfigData fresh;
    config = fresh;
    EXPECT_EQ(HashOf(config), HashOf(fresh));
    EXPECT_EQ(config.m_reservedText, "");
    EXPECT_TRUE(config.m_regionalCities.empty());
    ASSERT_EQ(config.m_travelCities.size(), 24u);
    // The cities are separate objects after assignment, so editing one locale's city never touches
    // the other's.
    EXPECT_NE(config.m_travelCities[0], fresh.m_travelCities[0]) << "cities are copied, not shared";
    // The forecast pointer is aimed at the copy's own position, not the source city's.
    EXPECT_EQ(config.m_travelCities[0]->m_forecast.m_lonLat, &config.m_travelCities[0]->m_longLat);
    EXPECT_EQ(config.m_extendedForecastTitle[0], '\0');
    EXPECT_EQ(config.m_regionalMapOffset, glm::ivec2(0, 0));
    EXPECT_EQ(config.m_timeZone, "");
    EXPECT_FALSE(config.m_home.IsValid());
    for (size_t i = 0; i < ObservationCityCount; ++i)
        EXPECT_EQ(config.m_obsCityStore[i].GetName(), "");
    // The live radar data sets (and their frames) and the bulletins stay.
    EXPECT_EQ(config.m_localRadar, radar);
    EXPECT_EQ(config.m_currentRadar, current);
    EXPECT_EQ(config.m_localRadar->m_frames.size(), 1u);
    EXPECT_EQ(config.m_lastScrollBulletin, scroll);
    EXPECT_EQ(config.m_lastCrawlBulletin, crawl);

    // Copying a configured locale copies cities in screen order into this
    // locale's own store.
    ConfigData source;
    Complete(source);
    // Swaps the first and third screen positions so the copy has a non-default order to follow.
    std::swap(source.m_obsCities[0], source.m_obsCities[2]);
    source.m_regionalCities.push_back(Regional("Omaha"));
    config = source;
    EXPECT_EQ(HashOf(config), HashOf(source));
    EXPECT_EQ(config.m_obsCities[0]->GetName(), "Obs 2");
    EXPECT_EQ(config.m_obsCities[2]->GetName(), "Obs 0");
    for (const CityASOS* city : config.m_obsCities)
        EXPECT_TRUE(city >= &config.m_obsCityStore[0] && city <= &config.m_obsCityStore[6]);
    ASSERT_EQ(config.m_regionalCities.size(), 1u);
    // The regional city's GUI identifier text is copied along with the city.
    EXPECT_STREQ(config.m_regionalCities[0]->m_guiId, source.m_regionalCities[0]->m_guiId);
    // The report's station pointer is aimed at the copied city's own station id.
    EXPECT_EQ(config.m_regionalCities[0]->m_report.m_stationId, &config.m_regionalCities[0]->m_station.m_id);
}

class ConfigDataTimeZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Uses the zone rules from test support so the Chicago and Denver offsets below come out
        // the same on every machine.
        testsupport::UseSourceZoneRules();
        // Makes the system zone America/Denver, so "local" and "locale" clocks differ by a known
        // amount.
        SetLocalZoneNameForTesting("America/Denver");
        // Logs to memory so a test can count the lines; earlier lines are cleared first.
        LogToMemory() = true;
        LogClearMemory();
    }
    void TearDown() override
    {
        // Restores the real system zone and stops logging to memory so other tests are not
        // affected.
        SetLocalZoneNameForTesting("");
        LogToMemory() = false;
    }
};

TEST_F(ConfigDataTimeZone, NamesAndTheLocaleClock)
{
    using std::chrono::minutes;
    ConfigData config;
    // With no time zone set there is no zone name, and the local clock matches the system clock to
    // within a minute.
    EXPECT_EQ(config.GetTimeZoneName(), "");
    EXPECT_NEAR(std::chrono::duration_cast<minutes>(config.GetLocalNow() - DateTime::Now().timePoint).count(), 0, 1);

    config.m_timeZone = "Chicago";
    // The short name stored in the locale is turned into the full name by putting "America/" in
    // front.
    EXPECT_EQ(config.GetTimeZoneName(), "America/Chicago");
    EXPECT_EQ(config.GetUsableTimeZoneName(), "America/Chicago");
    EXPECT_NEAR(std::chrono::duration_cast<minutes>(config.GetLocaleNow() -
                                                    DateTime::NowInZone("America/Chicago").timePoint)
                    .count(),
                0, 1);
    // Chicago is an hour ahead of Denver all year.
    EXPECT_NEAR(std::chrono::duration_cast<minutes>(config.GetLocalNow() - DateTime::Now().timePoint).count(), 60, 1);
}

TEST_F(ConfigDataTimeZone, AZoneOutsideTheDatabaseFallsBackToTheSystemZone)
{
    using std::chrono::minutes;
    ConfigData config;
    config.m_timeZone = "Atlantis";
    // An unknown short name still gets the prefix, but the usable name is empty because the zone
    // cannot be found.
    EXPECT_EQ(config.GetTimeZoneName(), "America/Atlantis");
    EXPECT_EQ(config.GetUsableTimeZoneName(), "");
    // The clock falls back to the system zone, so the difference is 0 minutes, not an offset.
    EXPECT_NEAR(std::chrono::duration_cast<minutes>(config.GetLocalNow() - DateTime::Now().timePoint).count(), 0, 1);
    (void)config.GetLocalNow();

    // The second GetLocalNow call above means two clock readings; only one log line may name the
    // unknown zone.
    size_t logged = 0;
    for (const std::string& line : LogMemoryLines())
        if (line.find("America/Atlantis") != std::string::npos)
            ++logged;
    EXPECT_EQ(logged, 1u) << "logged once, not at every clock reading";
}

} // namespace
