// The locale file: files of all three class versions written here byte by
// byte from the layout tables (not through the program's own save code) and
// read into a locale, the round trip of the current version (a file read and
// saved again comes back byte for byte), the older nested forms, and the
// failures: unreadable, corrupted and damaged files, unknown versions, counts
// and lengths beyond the data, and pointers that name the wrong object.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "foundation/Crypto.h"
#include "foundation/DateTime.h"
#include "foundation/Text.h"
#include "locations/ConfigData.h"
#include "locations/support/LocaleWriter.h"
#include "zephra/BuildSettings.h"

namespace {

using namespace localetest;

// Same fingerprint helper as in the locale tests: a 32-byte buffer filled by ConfigData::Hash.
Bytes HashOf(const ConfigData& config)
{
    Bytes digest(32);
    config.Hash(digest.data());
    return digest;
}

// Puts a 32-byte HMAC of the payload, keyed with the locale file seed, in front of the payload;
// this is the file layout the loader checks and the digest that Load and Save hand back.
Bytes Guard(const Bytes& payload)
{
    Bytes file(32);
    ComputeHMAC(payload, file.data(), BuildSettings::SeedLocaleFile);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

class LocaleFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, which needs the string's writable buffer;
        // each test gets a directory of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "zephra-locale-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        m_path = m_dir + "/home.zqx";
    }
    // Deletes the whole temporary directory, including any extra files a test saved next to
    // home.zqx.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Writes the bytes as given, with no HMAC added, so tests can store damaged or hand-built
    // files.
    void WriteRaw(const Bytes& file) const { ASSERT_TRUE(WriteFile(m_path, file).success); }
    void WritePayload(const Bytes& payload) const { WriteRaw(Guard(payload)); }
    Bytes ReadBack(const std::string& path) const
    {
        Bytes bytes;
        EXPECT_TRUE(ReadFile(path, bytes).success);
        return bytes;
    }
    // Optionally hands back the file's 32-byte digest through the pointer.
    OpResult Load(ConfigData& config, uint8_t* digest = nullptr) const
    {
        return LoadHMACArchive<ConfigData>(m_path, config, BuildSettings::SeedLocaleFile, digest);
    }
    OpResult Save(const ConfigData& config, const std::string& path, uint8_t* digest = nullptr) const
    {
        return SaveHMACArchive<ConfigData>(path, config, BuildSettings::SeedLocaleFile, digest);
    }
    // Loading fails with "Failure deserializing <path>: " and the locale
    // holds what it held before when nothing was read.
    void ExpectDeserializingFailure(const Bytes& payload, bool untouched) const
    {
        WritePayload(payload);
        ConfigData config;
        // A time zone is set so the locale differs from a default one; a load that resets the
        // locale would then change its fingerprint.
        config.m_timeZone = "Denver";
        const Bytes before = HashOf(config);
        const OpResult result = Load(config);
        EXPECT_FALSE(result.success);
        // rfind with start 0 returning 0 means the error text begins with the expected prefix.
        EXPECT_EQ(result.errorText.rfind("Failure deserializing " + m_path + ": ", 0), 0u) << result.errorText;
        // Only failures that happen before anything is read can promise an unchanged locale; later
        // ones leave part of the file behind.
        if (untouched)
        {
            EXPECT_EQ(HashOf(config), before);
        }
    }

    std::string m_dir;
    std::string m_path;
};

// ---------------------------------------------------------------------------

TEST_F(LocaleFile, VersionThreeIsReadFieldByField)
{
    // A default layout is a complete version-3 file with every section filled.
    LocaleLayout layout;
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData config;
    // Kept to show that a load replaces the radar data sets, unlike assignment, which keeps them.
    auto oldRadar = config.m_currentRadar;
    Bytes digest(32);
    const OpResult result = Load(config, digest.data());
    ASSERT_TRUE(result.success) << result.errorText;
    EXPECT_EQ(result.errorText, "");
    const Bytes file = ReadBack(m_path);
    // The digest handed back is the file's own HMAC, its first 32 bytes.
    EXPECT_EQ(digest, Bytes(file.begin(), file.begin() + 32));

    EXPECT_EQ(config.m_reservedText, "reserved");
    EXPECT_EQ(config.m_reservedFlag, 7);
    ASSERT_NE(config.m_currentRadar, oldRadar);
    EXPECT_TRUE(config.m_currentRadar->m_current);
    EXPECT_FALSE(config.m_localRadar->m_current);
    EXPECT_EQ(config.m_currentRadar->m_rawData, "raw 11");
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(config.m_localRadar->m_updateInterval).count(), 312);
    // After the load the radar pointers are aimed at this locale's home position and radar offset.
    EXPECT_EQ(config.m_localRadar->m_loc, &config.m_home.m_longLat);
    EXPECT_EQ(config.m_localRadar->m_offset, &config.m_radarMapOffset);

    const CityHome& home = config.m_home;
    EXPECT_EQ(home.GetName(), "Des Moines");
    EXPECT_EQ(home.m_longLat, glm::vec2(-93.6091f, 41.6005f));
    EXPECT_EQ(home.m_forecast.m_days.size(), 3u);
    EXPECT_EQ(home.m_forecast.m_days[2].Day, "Day 2");
    EXPECT_EQ(home.m_forecast.m_days[2].Code16, 2);
    // The four home codes are concatenated so a single comparison checks state "IA", zone "060",
    // FIPS "153" and CWA "DMX".
    EXPECT_EQ(home.m_state + home.m_zone + home.m_fips + home.m_cwa, "IA060153DMX");
    EXPECT_EQ(home.m_zoneForecast.m_headlines, std::vector<std::string>{"WIND ADVISORY"});
    EXPECT_EQ(home.m_zoneForecast.m_periodHeaders, (std::vector<std::string>{"TODAY", "TONIGHT"}));
    EXPECT_EQ(home.m_nowcast.m_nowcastText, "LIGHT RAIN THROUGH NOON.");
    EXPECT_EQ(home.m_outlook.m_temperatureMonths[0], 5);
    EXPECT_EQ(home.m_outlook.m_precipitationMonths[0], 5);
    ASSERT_EQ(home.m_outlook.m_temperaturePolygons.size(), 1u);
    EXPECT_EQ(home.m_outlook.m_temperaturePolygons[0].points.size(), 3u);
    EXPECT_EQ(home.m_manualEdit, 1);
    EXPECT_EQ(home.m_codesDigest[0], 0xA5);
    EXPECT_EQ(home.m_codesDigest[31], 0xA5);

    EXPECT_EQ(config.m_ccPrimary.GetName(), "Des Moines");
    EXPECT_EQ(config.m_ccPrimary.GetLDLName(), "DSM");
    EXPECT_EQ(config.m_ccPrimary.m_station.m_id, "KDSM");
    EXPECT_FLOAT_EQ(config.m_ccPrimary.m_station.m_longitude, -93.65f);
    EXPECT_EQ(config.m_ccPrimary.m_report.m_temperature, 21.0);
    EXPECT_EQ(config.m_ccPrimary.m_report.m_icon, "Rain1");
    EXPECT_EQ(config.m_ccPrimary.m_longLat, glm::vec2(-73.5f, 41.5f));
    EXPECT_EQ(config.m_ccPrimary.m_precip.m_total, 1.75);
    EXPECT_EQ(config.m_ccPrimary.m_precip.m_monthName, "April");
    EXPECT_EQ(config.m_ccBackup.GetLDLName(), "Ames");
    EXPECT_EQ(config.m_ccBackup.m_station.m_id, "KAMW");

    for (size_t i = 0; i < ObservationCityCount; ++i)
    {
        EXPECT_EQ(config.m_obsCities[i], &config.m_obsCityStore[i]);
        EXPECT_EQ(config.m_obsCities[i]->GetName(), "Obs " + std::to_string(i));
        EXPECT_EQ(config.m_obsCities[i]->m_report.m_temperature, 10.0 + static_cast<double>(i));
    }

    ASSERT_EQ(config.m_regionalCities.size(), 2u);
    const CityRegional& regional = *config.m_regionalCities[1];
    EXPECT_EQ(regional.GetName(), "Regional 1");
    EXPECT_EQ(regional.m_station.m_id, "KRG1");
    EXPECT_EQ(regional.m_longLat, glm::vec2(-96.0f, 40.0f));
    EXPECT_EQ(regional.m_pixelOffset, glm::ivec2(3, -1));
    EXPECT_EQ(regional.m_flags, 2);
    EXPECT_EQ(regional.m_forecast.m_days.size(), 1u);
    // A loaded regional city's identifier is "regcity##" followed by the address of the city
    // object, so it is new for each object.
    EXPECT_EQ(std::string(regional.m_guiId),
              "regcity##" + std::to_string(reinterpret_cast<uintptr_t>(config.m_regionalCities[1].get())));
    EXPECT_EQ(regional.m_forecast.m_lonLat, &regional.m_longLat);

    ASSERT_EQ(config.m_travelCities.size(), 24u);
    EXPECT_EQ(config.m_travelCities[5]->GetName(), "Travel 5");
    EXPECT_EQ(config.m_travelCities[5]->m_longLat, glm::vec2(-85.0f, 31.25f));
    EXPECT_FALSE(config.m_travelCities[5]->m_forecast.m_extended);

    EXPECT_STREQ(config.m_extendedForecastTitle, "7-Day Outlook");
    EXPECT_EQ(config.m_regionalMapOffset, glm::ivec2(-120, 45));
    EXPECT_EQ(config.m_radarMapOffset, glm::ivec2(-30, 12));
    ASSERT_NE(config.m_lastScrollBulletin, nullptr);
    EXPECT_EQ(config.m_lastScrollBulletin->m_text, "TORNADO WARNING");
    EXPECT_EQ(config.m_lastScrollBulletin->m_priority, 123456789u);
    EXPECT_EQ(DateTime(config.m_lastScrollBulletin->m_expires).SecondsSinceEpoch(), T0 + 7200);
    // The default layout writes one bulletin and refers to it a second time; it is read back as a
    // single shared object.
    EXPECT_EQ(config.m_lastCrawlBulletin, config.m_lastScrollBulletin);
    EXPECT_EQ(config.m_timeZone, "Chicago");
    EXPECT_TRUE(config.IsComplete());
}

TEST_F(LocaleFile, CurrentVersionRoundTripsByteForByte)
{
    // Runs all four combinations: one shared or two separate bulletins, and zero or three regional
    // cities.
    for (bool shared : {true, false})
    {
        for (size_t regional : {size_t(0), size_t(3)})
        {
            SCOPED_TRACE(std::to_string(shared) + "/" + std::to_string(regional));
            LocaleLayout layout;
            layout.sharedBulletin = shared;
            layout.regionalCount = regional;
            const Bytes file = Guard(LocaleWriter(layout).Payload());
            WriteRaw(file);

            ConfigData config;
            ASSERT_TRUE(Load(config).success);
            const std::string again = m_dir + "/again.zqx";
            Bytes digest(32);
            const OpResult saved = Save(config, again, digest.data());
            ASSERT_TRUE(saved.success) << saved.errorText;
            const Bytes written = ReadBack(again);
            // Saving what was read has to reproduce the hand-written file exactly, HMAC included.
            EXPECT_EQ(written, file);
            EXPECT_EQ(digest, Bytes(file.begin(), file.begin() + 32));

            ConfigData reloaded;
            // The saved copy is read back from its own path and must give the same fingerprint.
            ASSERT_TRUE(LoadHMACArchive<ConfigData>(again, reloaded, BuildSettings::SeedLocaleFile).success);
            EXPECT_EQ(HashOf(reloaded), HashOf(config));
        }
    }
}

TEST_F(LocaleFile, ProgramLocaleRoundTrips)
{
    ConfigData config;
    config.m_home.SetName("Ames");
    config.m_home.m_state = "IA";
    config.m_home.m_zone = "048";
    config.m_home.m_fips = "169";
    config.m_home.m_cwa = "DMX";
    config.m_ccPrimary.SetName("Ames");
    config.m_ccPrimary.m_station.m_id = "KAMW";
    config.m_ccPrimary.m_station.m_state = "IA";
    auto city = std::make_shared<CityRegional>();
    city->SetName("Boone");
    city->m_pixelOffset = {-75, 75};
    config.m_regionalCities.push_back(city);
    config.m_timeZone = "Chicago";
    // Only the crawl bulletin is set; the scroll bulletin stays null, and a null pointer has to
    // come back as null.
    config.m_lastCrawlBulletin = std::make_shared<NWSBulletinData>();
    config.m_lastCrawlBulletin->m_issued = std::chrono::system_clock::from_time_t(T0);
    config.m_lastCrawlBulletin->m_expires = std::chrono::system_clock::from_time_t(T0);

    Bytes digest(32);
    ASSERT_TRUE(Save(config, m_path, digest.data()).success);
    const Bytes file = ReadBack(m_path);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 32), digest);
    // The payload begins with the archive's flag and the class version 3.
    EXPECT_EQ(Bytes(file.begin() + 32, file.begin() + 37), (Bytes{1, 3, 0, 0, 0}));

    ConfigData loaded;
    ASSERT_TRUE(Load(loaded).success);
    EXPECT_EQ(HashOf(loaded), HashOf(config));
    EXPECT_EQ(loaded.m_lastScrollBulletin, nullptr);
    ASSERT_NE(loaded.m_lastCrawlBulletin, nullptr);
    EXPECT_EQ(loaded.m_regionalCities[0]->m_pixelOffset, glm::ivec2(-75, 75));
    // The loaded city's identifier differs from the saved city's because it is built from the new
    // object's address.
    EXPECT_STRNE(loaded.m_regionalCities[0]->m_guiId, city->m_guiId);

    // The home city's name is written twice.
    const std::string payload(file.begin() + 32, file.end());
    // Names are stored in fixed 19-byte fields padded with zeros; the second search starts 19
    // bytes after the first match, so it can only find a further copy.
    const std::string name("Ames\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 19);
    const size_t first = payload.find(name);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(payload.find(name, first + 19), std::string::npos);
}

TEST_F(LocaleFile, TakenOverLocaleKeepsEachRegionalCityItsOwnIdentifier)
{
    // The program reads a file into a locale of its own and takes that over;
    // the read locale (and every city in it) goes right after. Here the file
    // is opened again and again, and a regional city added after each time.
    LocaleLayout layout;
    // Three regional cities come from the file in every round, and one more is added afterwards.
    layout.regionalCount = 3;
    WritePayload(LocaleWriter(layout).Payload());
    ConfigData config;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        {
            ConfigData loaded;
            ASSERT_TRUE(Load(loaded).success);
            config.TakeRead(loaded);
        }
        ASSERT_EQ(config.m_regionalCities.size(), 3u);
        EXPECT_EQ(config.m_regionalCities[1]->GetName(), "Regional 1");
        for (const auto& city : config.m_regionalCities)
        {
            // Each identifier must name the object now held by this locale, not one in the
            // destroyed read locale.
            EXPECT_EQ(std::string(city->m_guiId),
                      "regcity##" + std::to_string(reinterpret_cast<uintptr_t>(city.get())));
            EXPECT_EQ(city->m_forecast.m_lonLat, &city->m_longLat);
        }

        // Each city's panel has an identifier of its own.
        config.m_regionalCities.push_back(std::make_shared<CityRegional>());
        std::set<std::string> identifiers;
        for (const auto& city : config.m_regionalCities)
            identifiers.insert(city->m_guiId);
        EXPECT_EQ(identifiers.size(), config.m_regionalCities.size());
    }
}

TEST_F(LocaleFile, VersionTwoHasBulletinsButNoTimeZone)
{
    LocaleLayout layout;
    // The locale and its home city are both written as version 2, with two separate bulletins.
    layout.version = 2;
    layout.homeVersion = 2;
    layout.sharedBulletin = false;
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData config;
    // Pre-set values show what the load does to fields the older version lacks: the time zone is
    // cleared while the digest is left alone.
    config.m_timeZone = "Denver";
    std::memset(config.m_home.m_codesDigest, 0x11, 32);
    ASSERT_TRUE(Load(config).success);
    EXPECT_EQ(config.m_timeZone, "");
    ASSERT_NE(config.m_lastScrollBulletin, nullptr);
    ASSERT_NE(config.m_lastCrawlBulletin, nullptr);
    EXPECT_EQ(config.m_lastCrawlBulletin->m_text, "FLOOD STATEMENT");
    EXPECT_EQ(config.m_home.m_manualEdit, 1);
    EXPECT_EQ(config.m_home.m_codesDigest[0], 0x11) << "a version-2 home city has no digest";
    EXPECT_EQ(config.m_travelCities.size(), 24u);
}

TEST_F(LocaleFile, VersionOneWithTheOldestNestedForms)
{
    LocaleLayout layout;
    // Every nested form is at its oldest: locale, home city, sun tables and outlook.
    layout.version = 1;
    layout.homeVersion = 1;
    layout.astVersion = 1;
    layout.outlookVersion = 1;
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData config;
    // These pre-set values must be cleared by the load, since a version-1 file has no bulletins,
    // time zone or manual-edit flag.
    config.m_timeZone = "Denver";
    config.m_home.m_manualEdit = 1;
    config.m_lastScrollBulletin = std::make_shared<NWSBulletinData>();
    config.m_lastCrawlBulletin = std::make_shared<NWSBulletinData>();
    const OpResult result = Load(config);
    ASSERT_TRUE(result.success) << result.errorText;
    EXPECT_EQ(config.m_lastScrollBulletin, nullptr);
    EXPECT_EQ(config.m_lastCrawlBulletin, nullptr);
    EXPECT_EQ(config.m_timeZone, "");
    EXPECT_EQ(config.m_home.m_manualEdit, 0);
    // The sun tables were read past: everything after them is in place.
    EXPECT_EQ(config.m_ccPrimary.GetLDLName(), "DSM");
    EXPECT_EQ(config.m_ccBackup.m_precip.m_monthName, "April");
    EXPECT_EQ(config.m_regionalCities[1]->m_pixelOffset, glm::ivec2(3, -1));
    EXPECT_STREQ(config.m_extendedForecastTitle, "7-Day Outlook");
    EXPECT_EQ(config.m_radarMapOffset, glm::ivec2(-30, 12));
    // The old outlook is dropped and fetched again.
    EXPECT_TRUE(config.m_home.m_outlook.m_badData);
    EXPECT_EQ(config.m_home.m_outlook.m_temperaturePolygons.size(), 1u);

    // Saved again it is a version-3 file that reads back the same.
    ASSERT_TRUE(Save(config, m_path).success);
    ConfigData again;
    ASSERT_TRUE(Load(again).success);
    EXPECT_EQ(HashOf(again), HashOf(config));
}

TEST_F(LocaleFile, CurrentConditionsCityRules)
{
    LocaleLayout layout;
    // The LDL name is longer than its field; 18 characters are kept, "A very long lower " with its
    // trailing space, leaving room for the terminator.
    layout.ldlName = "A very long lower display line name";
    // The primary station is written with no state, which empties its station id after the load
    // while the backup keeps "KAMW".
    layout.primaryStation.state = "";
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData config;
    ASSERT_TRUE(Load(config).success);
    EXPECT_EQ(config.m_ccPrimary.GetLDLName(), "A very long lower ");
    EXPECT_EQ(config.m_ccPrimary.m_station.m_id, "") << "a station without state must be chosen again";
    EXPECT_FALSE(config.m_ccPrimary.IsValid());
    EXPECT_EQ(config.m_ccBackup.m_station.m_id, "KAMW");
}

TEST_F(LocaleFile, StationPositionThatIsNoNumberFailsTheLoad)
{
    LocaleLayout layout;
    // A longitude text that is not a number fails the load partway through, so the locale is not
    // expected to be unchanged.
    layout.primaryStation.lonDeg = "93W";
    ExpectDeserializingFailure(LocaleWriter(layout).Payload(), false);
}

TEST_F(LocaleFile, NamesWithoutTerminatorAreTerminated)
{
    LocaleLayout layout;
    // The name fills all 19 bytes with no terminator; the last byte is overwritten with one,
    // keeping 18 characters.
    layout.homeName = "ABCDEFGHIJKLMNOPQRS"; // all 19 bytes used
    // A name with a zero byte in the middle: only the part before it is the name.
    layout.primaryName.assign("Name\0after", 10);
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData config;
    ASSERT_TRUE(Load(config).success);
    EXPECT_EQ(config.m_home.m_name[18], '\0');
    EXPECT_EQ(config.m_home.GetName(), "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(config.m_ccPrimary.GetName(), "Name");
    // The bytes after the terminator are cleared: the name is the same name
    // as one typed in, in fingerprints and when saved again.
    EXPECT_EQ(std::string(config.m_ccPrimary.m_name, 19), std::string("Name") + std::string(15, '\0'));
}

// A locale read from a file with bytes after its terminators, copied the way
// the configuration interface copies locales, shows no unsaved change.
TEST_F(LocaleFile, BytesAfterTerminatorsLeaveNoTraceInACopy)
{
    LocaleLayout layout;
    // Each text carries leftover bytes after its terminator, as a file saved from an edited field
    // could.
    layout.title.assign("7-Day\0leftover", 14);
    layout.homeName.assign("Ames\0old name", 13);
    layout.primaryName.assign("Boone\0x", 7);
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData loaded;
    ASSERT_TRUE(Load(loaded).success);
    // The title buffer holds "7-Day" followed by 14 zero bytes, the leftover text having been
    // wiped.
    EXPECT_EQ(std::string(loaded.m_extendedForecastTitle, 19), std::string("7-Day") + std::string(14, '\0'));
    ConfigData copy;
    copy = loaded;
    EXPECT_EQ(HashOf(copy), HashOf(loaded));

    // And it is the locale of the clean names.
    LocaleLayout clean;
    clean.title = "7-Day";
    clean.homeName = "Ames";
    clean.primaryName = "Boone";
    WritePayload(LocaleWriter(clean).Payload());
    ConfigData typed;
    ASSERT_TRUE(Load(typed).success);
    // The file with leftovers and the file with clean names give the same locale fingerprint.
    EXPECT_EQ(HashOf(typed), HashOf(loaded));
}

// Character arrays are raw bytes whatever the byte order the file declares:
// a big-endian file swaps its numbers, never its names.
TEST_F(LocaleFile, BigEndianFileReadsLikeTheLittleEndianOne)
{
    LocaleLayout layout;
    // Digest bytes 0x10 to 0x2F are all different, so any reordering of the array would show in
    // the comparison.
    layout.codesDigest.clear();
    for (uint8_t i = 0; i < 32; ++i)
        layout.codesDigest.push_back(static_cast<uint8_t>(0x10 + i));
    const Bytes littleFile = Guard(LocaleWriter(layout).Payload());
    layout.bigEndian = true;
    const Bytes bigPayload = LocaleWriter(layout).Payload();
    // The first payload byte, the byte-order flag, is 0 for this file; the program's own files
    // begin with 1.
    ASSERT_EQ(bigPayload[0], 0);

    WritePayload(bigPayload);
    ConfigData big;
    const OpResult result = Load(big);
    ASSERT_TRUE(result.success) << result.errorText;
    EXPECT_EQ(big.m_home.GetName(), "Des Moines");
    EXPECT_EQ(big.m_ccPrimary.GetName(), "Des Moines");
    EXPECT_EQ(big.m_ccPrimary.GetLDLName(), "DSM");
    EXPECT_EQ(big.m_obsCities[6]->GetName(), "Obs 6");
    EXPECT_EQ(big.m_regionalCities[1]->GetName(), "Regional 1");
    EXPECT_EQ(big.m_travelCities[23]->GetName(), "Travel 23");
    EXPECT_STREQ(big.m_extendedForecastTitle, "7-Day Outlook");
    EXPECT_EQ(Bytes(big.m_home.m_codesDigest, big.m_home.m_codesDigest + 32), layout.codesDigest);
    EXPECT_EQ(big.m_home.m_longLat, glm::vec2(-93.6091f, 41.6005f));
    EXPECT_EQ(big.m_ccPrimary.m_report.m_temperature, 21.0);
    EXPECT_EQ(big.m_regionalMapOffset, glm::ivec2(-120, 45));
    EXPECT_EQ(DateTime(big.m_lastScrollBulletin->m_expires).SecondsSinceEpoch(), T0 + 7200);
    EXPECT_EQ(big.m_timeZone, "Chicago");

    // Saved again it is exactly the little-endian file.
    const std::string again = m_dir + "/again.zqx";
    ASSERT_TRUE(Save(big, again).success);
    // A save always writes little-endian, so the big-endian file comes back as the little-endian
    // one byte for byte.
    EXPECT_EQ(ReadBack(again), littleFile);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(LocaleFile, MissingAndCorruptedFiles)
{
    ConfigData config;
    config.m_timeZone = "Denver";
    const Bytes before = HashOf(config);

    // No file has been written yet, so the first load fails at opening.
    OpResult result = Load(config);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText.rfind("Unable to open '" + m_path + "'", 0), 0u) << result.errorText;

    const Bytes good = Guard(LocaleWriter(LocaleLayout()).Payload());
    // One bit is flipped in the first and last byte of the HMAC, the first payload byte, one byte
    // in the middle and the very last byte; the HMAC check catches each of them before anything is
    // read.
    for (size_t at : {size_t(0), size_t(31), size_t(32), size_t(200), good.size() - 1})
    {
        SCOPED_TRACE(at);
        Bytes bad = good;
        bad[at] ^= 0x01;
        WriteRaw(bad);
        result = Load(config);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorText, "File " + m_path + " is corrupted");
        EXPECT_EQ(HashOf(config), before);
    }
    // An extra byte or a file of 20 bytes, shorter than the HMAC itself, is reported as corrupted
    // as well.
    Bytes longer = good;
    longer.push_back(0);
    WriteRaw(longer);
    EXPECT_EQ(Load(config).errorText, "File " + m_path + " is corrupted");
    WriteRaw(Bytes(good.begin(), good.begin() + 20));
    EXPECT_EQ(Load(config).errorText, "File " + m_path + " is corrupted");
    EXPECT_EQ(HashOf(config), before);
    EXPECT_EQ(config.m_timeZone, "Denver");
}

TEST_F(LocaleFile, CutPayloadFailsAndKeepsWhatWasRead)
{
    const Bytes payload = LocaleWriter(LocaleLayout()).Payload();
    // Cuts after 1 byte, 5 bytes, half the payload and all but the last byte; each gets a valid
    // HMAC, so the failure comes from reading.
    for (size_t length : {size_t(1), size_t(5), payload.size() / 2, payload.size() - 1})
    {
        SCOPED_TRACE(length);
        ExpectDeserializingFailure(Bytes(payload.begin(), payload.begin() + static_cast<long>(length)), false);
    }
    // Cut in the middle: what came before the cut is in the locale.
    WritePayload(Bytes(payload.begin(), payload.begin() + static_cast<long>(payload.size() / 2)));
    ConfigData config;
    EXPECT_FALSE(Load(config).success);
    EXPECT_EQ(config.m_reservedText, "reserved");
    EXPECT_EQ(config.m_home.m_cwa, "DMX");
}

TEST_F(LocaleFile, UnknownVersionIsAFailureAndTouchesNothing)
{
    // Version 0, version 4 and the largest 32-bit value are all rejected before any field is read.
    for (uint32_t version : {0u, 4u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(version);
        LocaleLayout layout;
        layout.version = version;
        ExpectDeserializingFailure(LocaleWriter(layout).Payload(), true);
    }
    LocaleLayout home;
    // A bad home-city or sun-table version is found only after the earlier fields were read, so
    // the locale is changed.
    home.homeVersion = 9;
    ExpectDeserializingFailure(LocaleWriter(home).Payload(), false);
    LocaleLayout ast;
    ast.astVersion = 3;
    ExpectDeserializingFailure(LocaleWriter(ast).Payload(), false);
}

// Replaces the 8 bytes at the offset of the count that follows a marker.
Bytes WithCountAfter(Bytes payload, const Bytes& marker, uint64_t count)
{
    // Takes the first occurrence of the marker; the test fails if there is none.
    auto at = std::search(payload.begin(), payload.end(), marker.begin(), marker.end());
    EXPECT_NE(at, payload.end());
    at += static_cast<long>(marker.size());
    // Stores the count as 8 bytes, least significant first, the byte order of the default
    // little-endian payload.
    for (int i = 0; i < 8; ++i)
        *(at + i) = static_cast<uint8_t>(count >> (8 * i));
    return payload;
}

TEST_F(LocaleFile, HugeCountsAndLengthsFailCleanly)
{
    LocaleLayout layout;
    layout.regionalCount = 0;
    const Bytes payload = LocaleWriter(layout).Payload();

    // The regional count 0 and the travel count 24 follow the last
    // observation city: the first 8-byte 0 followed by an 8-byte 24 after its
    // station name.
    const std::string lastObs = "Observation 6";
    // The search for the counts starts at the last observation station's name, so an earlier run
    // of the same bytes cannot match.
    const auto name = std::search(payload.begin(), payload.end(), lastObs.begin(), lastObs.end());
    ASSERT_NE(name, payload.end());
    Bytes counts(8, 0);
    // The pattern is 8 zero bytes (regional count 0) followed by 24 stored as 8 little-endian
    // bytes (travel count 24).
    counts.push_back(24);
    counts.insert(counts.end(), 7, 0);
    auto at = std::search(name, payload.end(), counts.begin(), counts.end());
    ASSERT_NE(at, payload.end());
    const size_t regionalAt = static_cast<size_t>(at - payload.begin());

    // 2^40, 2^62 and the largest 64-bit value are each tried in place of the regional count and
    // then of the travel count.
    for (uint64_t huge : {uint64_t(1) << 40, uint64_t(1) << 62, ~uint64_t(0)})
    {
        SCOPED_TRACE(huge);
        Bytes regional = payload;
        for (int i = 0; i < 8; ++i)
            regional[regionalAt + static_cast<size_t>(i)] = static_cast<uint8_t>(huge >> (8 * i));
        ExpectDeserializingFailure(regional, false);
        Bytes travel = payload;
        for (int i = 0; i < 8; ++i)
            travel[regionalAt + 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(huge >> (8 * i));
        ExpectDeserializingFailure(travel, false);
    }

    // A text length far beyond the data (the reserved text, the first item).
    ExpectDeserializingFailure(WithCountAfter(payload, Bytes{1, 3, 0, 0, 0}, uint64_t(1) << 60), false);
}

// Values a bool, a duration or a date cannot hold fail the load with the
// usual "Failure deserializing" text, instead of undefined behaviour.
TEST_F(LocaleFile, ValuesOutOfRangeFailTheLoad)
{
    struct Case
    {
        const char* name;
        std::function<void(LocaleLayout&)> change;
        std::string reason;
    };
    // 11 * 366 * 86400 = 347846400 seconds is too long, while 10 * 366 * 86400 = 316224000 is
    // accepted in the loop below, so the limit lies between the two.
    const Case cases[] = {
        {"interval of 2^62 s", [](LocaleLayout& l) { l.radarInterval = int64_t(1) << 62; },
         "update interval of 4611686018427387904 s is out of range"},
        {"largest interval", [](LocaleLayout& l) { l.radarInterval = std::numeric_limits<int64_t>::max(); },
         "update interval of 9223372036854775807 s is out of range"},
        {"negative interval", [](LocaleLayout& l) { l.radarInterval = -300; },
         "update interval of -300 s is out of range"},
        {"eleven years", [](LocaleLayout& l) { l.radarInterval = int64_t(11) * 366 * 86400; },
         "update interval of 347846400 s is out of range"},
        {"radar flag 2", [](LocaleLayout& l) { l.radarCurrentByte = 2; }, "Invalid boolean byte 2"},
        {"bulletin flag 255", [](LocaleLayout& l) { l.bulletinActiveByte = 255; }, "Invalid boolean byte 255"},
        {"bulletin expiring in 3000", [](LocaleLayout& l) { l.bulletinExpiresYear = 3000; },
         "stored date 3000-01-01 00:00:00 lies outside the representable range"},
        {"bulletin expiring in 1600", [](LocaleLayout& l) { l.bulletinExpiresYear = 1600; },
         "stored date 1600-01-01 00:00:00 lies outside the representable range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LocaleLayout layout;
        c.change(layout);
        WritePayload(LocaleWriter(layout).Payload());
        ConfigData config;
        const OpResult result = Load(config);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorText, "Failure deserializing " + m_path + ": " + c.reason);
    }

    // The sane ends still load: no interval and a year's, ten years.
    for (int64_t interval : {int64_t(0), int64_t(31536000), int64_t(10) * 366 * 86400})
    {
        LocaleLayout layout;
        layout.radarInterval = interval;
        WritePayload(LocaleWriter(layout).Payload());
        ConfigData config;
        ASSERT_TRUE(Load(config).success) << interval;
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(config.m_localRadar->m_updateInterval).count(),
                  interval);
    }
}

TEST_F(LocaleFile, PointersMustNameAnObjectOfTheirOwnType)
{
    // A travel city that refers back to the local radar (id 2).
    LocaleLayout layout;
    // With no regional and no travel cities, the travel count 0 lies just before the title, 8
    // bytes ahead of "7-Day Outlook".
    layout.regionalCount = 0;
    layout.travelCount = 0;
    LocaleWriter writer(layout);
    Bytes payload = writer.Payload();
    const std::string title = "7-Day Outlook";
    const auto titleAt = std::search(payload.begin(), payload.end(), title.begin(), title.end());
    ASSERT_NE(titleAt, payload.end());
    const size_t travelCountAt = static_cast<size_t>(titleAt - payload.begin()) - 8;
    // Rebuilds the payload with the travel count changed to 1 and the given entry placed after it.
    const auto withTravelEntry = [&](const Bytes& entry) {
        Bytes bytes(payload.begin(), payload.begin() + static_cast<long>(travelCountAt));
        ByteWriter count;
        count.U64(1);
        bytes.insert(bytes.end(), count.Data().begin(), count.Data().end());
        bytes.insert(bytes.end(), entry.begin(), entry.end());
        bytes.insert(bytes.end(), payload.begin() + static_cast<long>(travelCountAt) + 8, payload.end());
        return bytes;
    };

    ByteWriter radarReference;
    // A reference to existing object 2, the local radar, used where a travel city is expected,
    // fails the load.
    radarReference.U32(ExactType).U32(2);
    ExpectDeserializingFailure(withTravelEntry(radarReference.Data()), false);

    ByteWriter unknownId;
    // A reference to an id that was never read fails as well.
    unknownId.U32(ExactType).U32(77);
    ExpectDeserializingFailure(withTravelEntry(unknownId.Data()), false);

    ByteWriter empty;
    // An entry with tag 0 in place of a city is rejected as well.
    empty.U32(0);
    ExpectDeserializingFailure(withTravelEntry(empty.Data()), false);

    ByteWriter named;
    // A new object with a type name that is not registered for this pointer fails, and the error
    // names the type.
    named.U32(NewId | 1).Text("CityHome");
    WritePayload(withTravelEntry(named.Data()));
    ConfigData config;
    const OpResult result = Load(config);
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.errorText.find("unregistered polymorphic type (CityHome)"), std::string::npos)
        << result.errorText;

    // The valid entries themselves load.
    LocaleLayout plain = layout;
    WritePayload(LocaleWriter(plain).Payload());
    EXPECT_TRUE(Load(config).success);
    EXPECT_TRUE(config.m_travelCities.empty());
}

TEST_F(LocaleFile, UnwritableFile)
{
    ConfigData config;
    // The parent directory does not exist, so the save fails, the error names the path and no file
    // is left behind.
    const std::string path = m_dir + "/missing-dir/home.zqx";
    const OpResult result = Save(config, path);
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.errorText.find(path), std::string::npos) << result.errorText;
    EXPECT_FALSE(FileExists(path));
}

} // namespace
