// The date of the locale's clock, not of the machine's zone, where the two
// stand on either side of midnight at the end of a month or a year: the
// month-to-date precipitation that the line shows asks for the month and the
// days that the clock on screen shows, and the season whose playlist plays is
// that of the clock's date.
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Simulator.h"
#include "feeds/LoopbackEnvironment.h"
#include "feeds/WebDownload.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "presentation/Flavor.h"
#include "presentation/LocaleClock.h"
#include "support/SourceZoneRules.h"

namespace
{

const std::string DailyPath = "/cgi-bin/request/daily.py";

// The instant of a UTC wall clock.
DateTime::TimePoint Utc(int16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute = 0)
{
    return DateTime(year, month, day, hour, minute).timePoint;
}

// A locale zone and a machine zone, and an instant at which their dates differ.
struct ZonesAt
{
    const char* what;
    const char* localeZone; // the locale's setting, without "America/"
    const char* machineZone;
    DateTime::TimePoint instant;
};

class LocaleDateTest : public ::testing::Test
{
protected:
    LocaleDateTest() : simulator(".", "./zephra", ".", ".", Quorin::Audio::OutputMode::Manual) {}

    void SetUp() override
    {
        testsupport::UseSourceZoneRules();
        LogMuted() = true;
    }

    void TearDown() override
    {
        SetLocaleInstantSource(nullptr);
        SetLocalZoneNameForTesting("");
        LogMuted() = false;
    }

    // The locale's clock and the machine's zone as the case has them.
    void Stand(const ZonesAt& zones)
    {
        simulator.m_config.m_timeZone = zones.localeZone;
        SetLocalZoneNameForTesting(zones.machineZone);
        const DateTime::TimePoint instant = zones.instant;
        SetLocaleInstantSource([instant] { return instant; });
    }

    Simulator simulator;
};

} // namespace

TEST_F(LocaleDateTest, PrecipitationAsksForTheMonthTheClockShows)
{
    testsupport::DataServer& server = LoopbackEnvironment::Server();
    server.AddRawRoute(DailyPath, [](const testsupport::RawRequest&) {
        testsupport::RawResponse response;
        response.body = "station,day,max_temp_f,min_temp_f,max_dewpoint_f,min_dewpoint_f,precip_in\n";
        return response;
    });
    CityCC& city = simulator.m_config.m_ccPrimary;
    city.m_station.m_id = "KDSM";
    city.m_station.m_state = "IA";
    city.m_station.m_type = 'A';

    struct Case
    {
        ZonesAt zones;
        std::string dates;
        std::string month;
    };
    const Case cases[] = {
        {{"the year's last evening in Chicago, the new year in UTC", "Chicago", "UTC", Utc(2027, 1, 1, 2)},
         "year1=2026&month1=12&day1=1&year2=2026&month2=12&day2=31", "December"},
        {{"a leap day's evening in Chicago, March in UTC", "Chicago", "UTC", Utc(2028, 3, 1, 3, 30)},
         "year1=2028&month1=2&day1=1&year2=2028&month2=2&day2=29", "February"},
        {{"the first night of December in New York, November on a Pacific machine", "New_York",
          "America/Los_Angeles", Utc(2026, 12, 1, 6)},
         "year1=2026&month1=12&day1=1&year2=2026&month2=12&day2=1", "December"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zones.what);
        Stand(c.zones);
        server.ClearRequests();
        city.m_precip.Update();
        WebDownload::Pump();
        city.m_precip.ProcessDownload();

        const std::vector<testsupport::RecordedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, DailyPath + "?network=IA_ASOS&stations=DSM&" + c.dates);
        EXPECT_EQ(city.m_precip.m_monthName, c.month);
        EXPECT_FALSE(city.m_precip.IsBadData());
    }
}

TEST_F(LocaleDateTest, TheSeasonPlayedIsThatOfTheClocksDate)
{
    // A season for each side of the first of December and of the new year.
    const auto AddSeason = [&](const char* name, std::vector<Season::SeasonDate> dates) {
        auto season = std::make_shared<Season>();
        std::strncpy(season->m_name, name, sizeof(season->m_name) - 1);
        season->m_dates.insert(dates.begin(), dates.end());
        season->m_playlist.resize(1);
        season->m_playlist[0].flavor = std::make_shared<Flavor>(name);
        simulator.m_profile.m_seasons.push_back(season);
    };
    simulator.m_profile.m_seasons.clear();
    AddSeason("Fall", {{9, 21}});
    AddSeason("Christmas", {{12, 1}});
    AddSeason("Winter", {{1, 1}});

    struct Case
    {
        ZonesAt zones;
        std::string season;
    };
    const Case cases[] = {
        {{"the last evening of November in Chicago, December in UTC", "Chicago", "UTC", Utc(2026, 12, 1, 2)},
         "Fall"},
        {{"the first night of December in New York, November on a Pacific machine", "New_York",
          "America/Los_Angeles", Utc(2026, 12, 1, 6)},
         "Christmas"},
        {{"the year's last evening in Chicago, the new year in UTC", "Chicago", "UTC", Utc(2027, 1, 1, 2)},
         "Christmas"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zones.what);
        Stand(c.zones);
        simulator.StartSimulation();
        ASSERT_NE(simulator.m_currentFlavor, nullptr);
        EXPECT_EQ(std::string(simulator.m_currentFlavor->m_name), c.season);
    }
}
