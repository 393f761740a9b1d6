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
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "foundation/Crypto.h"
#include "foundation/DateTime.h"
#include "foundation/Text.h"
#include "locations/ConfigData.h"
#include "zephra/BuildSettings.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::ByteWriter;

constexpr int64_t T0 = 1492022880; // 2017-04-12 18:48:00 UTC
constexpr uint32_t NewId = 0x80000000u;
constexpr uint32_t ExactType = 0x40000000u;

Bytes HashOf(const ConfigData& config)
{
    Bytes digest(32);
    config.Hash(digest.data());
    return digest;
}

// ---------------------------------------------------------------------------
// An independent writer of the locale payload, form by form.

struct Station
{
    std::string id = "KDSM";
    std::string state = "IA";
    char type = 0;
    std::string name = "Des Moines Intl";
    std::string lonDeg = "-93";
    std::string lonMin = "39";
    std::string latDeg = "41";
    std::string latMin = "32";
};

struct LocaleLayout
{
    uint32_t version = 3;
    uint32_t homeVersion = 3;
    uint32_t astVersion = 2;
    uint32_t outlookVersion = 2;
    std::string homeName = "Des Moines";
    std::string ldlName = "DSM";
    std::string primaryName = "Des Moines";
    Station primaryStation;
    size_t regionalCount = 2;
    size_t travelCount = 24;
    bool sharedBulletin = true; // the crawl bulletin is the scroll bulletin
    std::string timeZone = "Chicago";
    std::string title = "7-Day Outlook";
    std::vector<uint8_t> codesDigest = std::vector<uint8_t>(32, 0xA5);
    // Written as a big-endian machine writes it (byte order marker 0).
    bool bigEndian = false;
    // Hostile values: the radar data sets' interval and current-flag byte,
    // the bulletins' active byte and expiry year.
    std::optional<int64_t> radarInterval;
    std::optional<uint8_t> radarCurrentByte;
    uint8_t bulletinActiveByte = 1;
    std::optional<int16_t> bulletinExpiresYear;
};

class LocaleWriter
{
public:
    explicit LocaleWriter(const LocaleLayout& layout)
        : w(layout.bigEndian ? ByteWriter::Order::Big : ByteWriter::Order::Little), m_layout(layout)
    {
    }

    Bytes Payload()
    {
        w.ArchiveStart();
        w.ClassVersion("ConfigData", m_layout.version);
        w.Text("reserved");
        w.U8(7);
        Radar(true, 11);
        Radar(false, 12);
        Home();
        CC(m_layout.primaryName, m_layout.primaryStation, m_layout.ldlName, 20);
        Station backup;
        backup.id = "KAMW";
        backup.name = "Ames Municipal";
        CC("Ames", backup, "", 30);
        for (int i = 0; i < 7; ++i)
        {
            Station station;
            station.id = "KOB" + std::to_string(i);
            station.name = "Observation " + std::to_string(i);
            w.ClassVersion("CityASOS", 1);
            w.Chars("Obs " + std::to_string(i), 19);
            StationForm(station);
            Report(40 + i, 10.0 + i);
        }
        w.U64(m_layout.regionalCount);
        for (size_t i = 0; i < m_layout.regionalCount; ++i)
            Regional(i);
        w.U64(m_layout.travelCount);
        for (size_t i = 0; i < m_layout.travelCount; ++i)
            Travel(i);
        w.Chars(m_layout.title, 19);
        w.ClassVersion("ivec2", 0).I32(-120).I32(45);
        w.I32(-30).I32(12);
        if (m_layout.version >= 2)
        {
            Bulletin("TORNADO WARNING");
            if (m_layout.sharedBulletin)
                w.U32(m_nextId - 1);
            else
                Bulletin("FLOOD STATEMENT");
        }
        if (m_layout.version >= 3)
            w.Text(m_layout.timeZone);
        return w.Data();
    }

    ByteWriter w;

private:
    uint32_t NewObject() { return NewId | m_nextId++; }

    void Base(int tag, std::optional<int64_t> interval = std::nullopt)
    {
        w.ClassVersion("DownloadableData", 1);
        w.I64(interval.value_or(300 + tag));
        w.TimePoint(T0 + tag);
        w.TimePoint(T0 + 3600 + tag);
        w.Text("raw " + std::to_string(tag));
        w.Bool(tag % 2 == 1);
    }

    void Radar(bool current, int tag)
    {
        w.U32(ExactType).U32(NewObject());
        w.ClassVersion("RadarData", 1);
        Base(tag, m_layout.radarInterval);
        w.U8(m_layout.radarCurrentByte.value_or(current ? 1 : 0));
    }

    void StationForm(const Station& s)
    {
        w.ClassVersion("ASOSInfo", 1);
        w.Text(s.id).Text(s.state).U8(static_cast<uint8_t>(s.type));
        w.Text(s.lonDeg).Text(s.lonMin).Text(s.latDeg).Text(s.latMin).Text(s.name);
    }

    void Report(int tag, double temperature)
    {
        w.ClassVersion("WeatherReport", 1);
        Base(tag);
        for (const char* text : {"Light Rain", "Light Rain", "Rain1", "Lgt Rain", "29.92", "e1", "F", "e2"})
            w.Text(text);
        w.I32(2500);
        w.F64(8.5).F64(270.0).F64(temperature).F64(12.0).F64(0.0).F64(7.0);
        w.TimePoint(T0 - 600);
    }

    void Forecast(int tag, int days)
    {
        w.ClassVersion("WeatherForecast", 1);
        Base(tag);
        w.U64(static_cast<uint64_t>(days));
        for (int d = 0; d < days; ++d)
        {
            w.ClassVersion("ForecastInfo", 0);
            w.Text(std::to_string(70 + d)).Text(std::to_string(50 + d)).Text("Sunny");
            w.Text("Sunny and warm").Text("Sunny").Text("Day " + std::to_string(d)).Text("Sunny90");
            w.U16(static_cast<uint16_t>(d));
        }
    }

    void Position(float x, float y)
    {
        w.ClassVersion("CityLongLat", 1);
        w.ClassVersion("vec2", 0).F32(x).F32(y);
    }

    // The sun part; the position goes with it when the object has none yet.
    void AstPart(float x, float y, bool writePosition)
    {
        w.ClassVersion("CityAst", m_layout.astVersion);
        if (writePosition)
            Position(x, y);
        if (m_layout.astVersion == 1)
        {
            w.ClassVersion("AstronomicalData", 1);
            Base(90);
            w.I32(2);
            w.U64(2).TimePoint(T0).TimePoint(T0 + 86400);
            w.U64(1).TimePoint(T0 + 40000);
        }
    }

    void NWSPart(int tag, const std::vector<std::string>& headlines)
    {
        w.ClassVersion("NWSForecastData", 1);
        Base(tag);
        w.U64(headlines.size());
        for (const std::string& headline : headlines)
            w.Text(headline);
    }

    void Home()
    {
        w.ClassVersion("CityHome", m_layout.homeVersion);
        w.ClassVersion("City", 1).Chars(m_layout.homeName, 19);
        AstPart(-93.6091f, 41.6005f, true);
        w.ClassVersion("CityWFD", 1);
        w.Chars(m_layout.homeName, 19);
        Forecast(1, 3);
        w.Text("IA").Text("060").Text("153").Text("DMX");
        w.ClassVersion("ZoneForecastData", 1);
        NWSPart(2, {"WIND ADVISORY"});
        w.U64(2).Text("SUNNY. HIGHS IN THE 70S.").Text("CLEAR. LOWS IN THE 50S.");
        w.U64(2).Text("TODAY").Text("TONIGHT");
        w.ClassVersion("NowcastData", 1);
        NWSPart(3, {});
        w.Text("LIGHT RAIN THROUGH NOON.");
        w.ClassVersion("OutlookData", m_layout.outlookVersion);
        Base(4);
        if (m_layout.outlookVersion == 1)
            w.Text("old temperature").Text("old precipitation");
        else
            w.U8(5).U8(6).U8(5).U8(0);
        w.U64(1);
        w.ClassVersion("LongLatPoly", 1).Text("Above").U64(3);
        w.F32(-100.0f).F32(30.0f).F32(-80.0f).F32(30.0f).F32(-90.0f).F32(50.0f);
        w.U64(0);
        if (m_layout.homeVersion >= 2)
            w.U8(1);
        if (m_layout.homeVersion >= 3)
            w.Bytes(m_layout.codesDigest);
    }

    void CC(const std::string& name, const Station& station, const std::string& ldlName, int tag)
    {
        w.ClassVersion("CityCC", 1);
        w.ClassVersion("CityASOS", 1);
        w.Chars(name, 19);
        StationForm(station);
        Report(tag, 21.0);
        AstPart(-93.5f + tag, 41.5f, true);
        w.Text(ldlName);
        w.ClassVersion("PrecipData", 1);
        Base(tag + 1);
        w.F64(1.75);
        w.Text("April");
    }

    void Regional(size_t i)
    {
        w.U32(ExactType).U32(NewObject());
        w.ClassVersion("CityRegional", 1);
        w.ClassVersion("CityASOS", 1);
        w.Chars("Regional " + std::to_string(i), 19);
        Station station;
        station.id = "KRG" + std::to_string(i);
        StationForm(station);
        Report(60 + static_cast<int>(i), 15.0);
        AstPart(-95.0f - static_cast<float>(i), 40.0f, true);
        w.ClassVersion("CityWFD", 1);
        Forecast(70 + static_cast<int>(i), 1);
        w.ClassVersion("ivec2", 0).I32(static_cast<int32_t>(i) * 3).I32(-static_cast<int32_t>(i));
        w.U8(static_cast<uint8_t>(1 + i % 3));
    }

    void Travel(size_t i)
    {
        w.U32(ExactType).U32(NewObject());
        w.ClassVersion("CityWFD", 1);
        Position(-80.0f - static_cast<float>(i), 30.0f + static_cast<float>(i) / 4.0f);
        w.ClassVersion("City", 1).Chars("Travel " + std::to_string(i), 19);
        Forecast(100 + static_cast<int>(i), 1);
    }

    void Bulletin(const std::string& text)
    {
        w.U32(NewObject());
        w.ClassVersion("NWSBulletinData", 1);
        w.Text(text).U8(1).U8(m_layout.bulletinActiveByte);
        w.DateTimeValue(T0);
        if (m_layout.bulletinExpiresYear)
            w.DateTimeFields(*m_layout.bulletinExpiresYear, 1, 1, 0, 0, 0);
        else
            w.DateTimeValue(T0 + 7200);
        w.U64(123456789);
    }

    LocaleLayout m_layout;
    uint32_t m_nextId = 1;
};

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
        std::string pattern = (std::filesystem::temp_directory_path() / "zephra-locale-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        m_path = m_dir + "/home.zqx";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void WriteRaw(const Bytes& file) const { ASSERT_TRUE(WriteFile(m_path, file).success); }
    void WritePayload(const Bytes& payload) const { WriteRaw(Guard(payload)); }
    Bytes ReadBack(const std::string& path) const
    {
        Bytes bytes;
        EXPECT_TRUE(ReadFile(path, bytes).success);
        return bytes;
    }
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
        config.m_timeZone = "Denver";
        const Bytes before = HashOf(config);
        const OpResult result = Load(config);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.errorText.rfind("Failure deserializing " + m_path + ": ", 0), 0u) << result.errorText;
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
    LocaleLayout layout;
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData config;
    auto oldRadar = config.m_currentRadar;
    Bytes digest(32);
    const OpResult result = Load(config, digest.data());
    ASSERT_TRUE(result.success) << result.errorText;
    EXPECT_EQ(result.errorText, "");
    const Bytes file = ReadBack(m_path);
    EXPECT_EQ(digest, Bytes(file.begin(), file.begin() + 32));

    EXPECT_EQ(config.m_reservedText, "reserved");
    EXPECT_EQ(config.m_reservedFlag, 7);
    ASSERT_NE(config.m_currentRadar, oldRadar);
    EXPECT_TRUE(config.m_currentRadar->m_current);
    EXPECT_FALSE(config.m_localRadar->m_current);
    EXPECT_EQ(config.m_currentRadar->m_rawData, "raw 11");
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(config.m_localRadar->m_updateInterval).count(), 312);
    EXPECT_EQ(config.m_localRadar->m_loc, &config.m_home.m_longLat);
    EXPECT_EQ(config.m_localRadar->m_offset, &config.m_radarMapOffset);

    const CityHome& home = config.m_home;
    EXPECT_EQ(home.GetName(), "Des Moines");
    EXPECT_EQ(home.m_longLat, glm::vec2(-93.6091f, 41.6005f));
    EXPECT_EQ(home.m_forecast.m_days.size(), 3u);
    EXPECT_EQ(home.m_forecast.m_days[2].Day, "Day 2");
    EXPECT_EQ(home.m_forecast.m_days[2].Code16, 2);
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
    EXPECT_EQ(config.m_lastCrawlBulletin, config.m_lastScrollBulletin);
    EXPECT_EQ(config.m_timeZone, "Chicago");
    EXPECT_TRUE(config.IsComplete());
}

TEST_F(LocaleFile, CurrentVersionRoundTripsByteForByte)
{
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
            EXPECT_EQ(written, file);
            EXPECT_EQ(digest, Bytes(file.begin(), file.begin() + 32));

            ConfigData reloaded;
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
    EXPECT_STRNE(loaded.m_regionalCities[0]->m_guiId, city->m_guiId);

    // The home city's name is written twice.
    const std::string payload(file.begin() + 32, file.end());
    const std::string name("Ames\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 19);
    const size_t first = payload.find(name);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(payload.find(name, first + 19), std::string::npos);
}

TEST_F(LocaleFile, VersionTwoHasBulletinsButNoTimeZone)
{
    LocaleLayout layout;
    layout.version = 2;
    layout.homeVersion = 2;
    layout.sharedBulletin = false;
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData config;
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
    layout.version = 1;
    layout.homeVersion = 1;
    layout.astVersion = 1;
    layout.outlookVersion = 1;
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData config;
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
    layout.ldlName = "A very long lower display line name";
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
    layout.primaryStation.lonDeg = "93W";
    ExpectDeserializingFailure(LocaleWriter(layout).Payload(), false);
}

TEST_F(LocaleFile, NamesWithoutTerminatorAreTerminated)
{
    LocaleLayout layout;
    layout.homeName = "ABCDEFGHIJKLMNOPQRS"; // all 19 bytes used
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
    layout.title.assign("7-Day\0leftover", 14);
    layout.homeName.assign("Ames\0old name", 13);
    layout.primaryName.assign("Boone\0x", 7);
    WritePayload(LocaleWriter(layout).Payload());

    ConfigData loaded;
    ASSERT_TRUE(Load(loaded).success);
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
    EXPECT_EQ(HashOf(typed), HashOf(loaded));
}

// Character arrays are raw bytes whatever the byte order the file declares:
// a big-endian file swaps its numbers, never its names.
TEST_F(LocaleFile, BigEndianFileReadsLikeTheLittleEndianOne)
{
    LocaleLayout layout;
    layout.codesDigest.clear();
    for (uint8_t i = 0; i < 32; ++i)
        layout.codesDigest.push_back(static_cast<uint8_t>(0x10 + i));
    const Bytes littleFile = Guard(LocaleWriter(layout).Payload());
    layout.bigEndian = true;
    const Bytes bigPayload = LocaleWriter(layout).Payload();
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
    EXPECT_EQ(ReadBack(again), littleFile);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(LocaleFile, MissingAndCorruptedFiles)
{
    ConfigData config;
    config.m_timeZone = "Denver";
    const Bytes before = HashOf(config);

    OpResult result = Load(config);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText.rfind("Unable to open '" + m_path + "'", 0), 0u) << result.errorText;

    const Bytes good = Guard(LocaleWriter(LocaleLayout()).Payload());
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
    for (uint32_t version : {0u, 4u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(version);
        LocaleLayout layout;
        layout.version = version;
        ExpectDeserializingFailure(LocaleWriter(layout).Payload(), true);
    }
    LocaleLayout home;
    home.homeVersion = 9;
    ExpectDeserializingFailure(LocaleWriter(home).Payload(), false);
    LocaleLayout ast;
    ast.astVersion = 3;
    ExpectDeserializingFailure(LocaleWriter(ast).Payload(), false);
}

// Replaces the 8 bytes at the offset of the count that follows a marker.
Bytes WithCountAfter(Bytes payload, const Bytes& marker, uint64_t count)
{
    auto at = std::search(payload.begin(), payload.end(), marker.begin(), marker.end());
    EXPECT_NE(at, payload.end());
    at += static_cast<long>(marker.size());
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
    const auto name = std::search(payload.begin(), payload.end(), lastObs.begin(), lastObs.end());
    ASSERT_NE(name, payload.end());
    Bytes counts(8, 0);
    counts.push_back(24);
    counts.insert(counts.end(), 7, 0);
    auto at = std::search(name, payload.end(), counts.begin(), counts.end());
    ASSERT_NE(at, payload.end());
    const size_t regionalAt = static_cast<size_t>(at - payload.begin());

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
    layout.regionalCount = 0;
    layout.travelCount = 0;
    LocaleWriter writer(layout);
    Bytes payload = writer.Payload();
    const std::string title = "7-Day Outlook";
    const auto titleAt = std::search(payload.begin(), payload.end(), title.begin(), title.end());
    ASSERT_NE(titleAt, payload.end());
    const size_t travelCountAt = static_cast<size_t>(titleAt - payload.begin()) - 8;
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
    radarReference.U32(ExactType).U32(2);
    ExpectDeserializingFailure(withTravelEntry(radarReference.Data()), false);

    ByteWriter unknownId;
    unknownId.U32(ExactType).U32(77);
    ExpectDeserializingFailure(withTravelEntry(unknownId.Data()), false);

    ByteWriter empty;
    empty.U32(0);
    ExpectDeserializingFailure(withTravelEntry(empty.Data()), false);

    ByteWriter named;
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
    const std::string path = m_dir + "/missing-dir/home.zqx";
    const OpResult result = Save(config, path);
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.errorText.find(path), std::string::npos) << result.errorText;
    EXPECT_FALSE(FileExists(path));
}

} // namespace
