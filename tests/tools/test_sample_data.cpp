// The sample data server's data, in process: observations, forecasts and
// bulletins that are deterministic, plausible and named with icons that the
// screens have pictures for; its command line and its request log lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FeedReplies.h"
#include "SampleBulletins.h"
#include "SampleForecasts.h"
#include "SampleObservations.h"
#include "SampleServer.h"
#include "SampleServerOptions.h"
#include "feeds/NWSBulletinData.h"
#include "foundation/Text.h"

namespace {

using sampledata::SampleExtendedPeriods;
using sampledata::SampleNextPeriod;
using sampledata::SampleReport;
using testsupport::ForecastPeriod;
using testsupport::ReportRecord;

// 2024-03-04 00:00:00 UTC, a Monday.
constexpr int64_t Monday2024 = 1709510400;
// One hour in seconds.
constexpr int64_t Hour = 3600;
// One day in seconds.
constexpr int64_t Day = 86400;

// The current-conditions screen's icon table, as the screen names its keys.
const std::set<std::string>& CurrentConditionsIcons()
{
    // Built once on first use and shared by every later call.
    static const std::set<std::string> icons = {
        "BlowSnow", "Clear0",    "Clear1",   "Cloudy",      "Fog",      "FreezingRain", "Haze0",
        "Haze1",    "Mix",       "MostlyCloudy0", "MostlyCloudy1", "PartlyCloudy0", "PartlyCloudy1", "Rain",
        "RainSnow", "Showers",   "Sleet",    "SleetIce",    "SleetRain", "SleetSnow",   "Snow",
        "SnowIce",  "SnowShowers", "TStorm", "Thunder",     "ThunderSnow", "WindySnow"};
    return icons;
}

// The pictures of one folder of the asset archive, from its manifest.
std::set<std::string> ArchivePictures(const std::string& folder)
{
    // Each manifest line starts with the entry name and continues after a tab.
    std::ifstream manifest(std::string(ZEPHRA_SOURCE_DIR) + "/assets/manifest.txt");
    std::set<std::string> names;
    std::string line;
    while (std::getline(manifest, line))
    {
        // The name is the text up to the first tab; a line with no tab is taken whole.
        const std::string name = line.substr(0, line.find('\t'));
        // Keeps only names directly inside the folder. For example, "RegionalIcons/9209/Rain"
        // gives "Rain", while a name with a further slash is skipped.
        if (name.compare(0, folder.size(), folder) == 0 && name.find('/', folder.size()) == std::string::npos)
            names.insert(name.substr(folder.size()));
    }
    return names;
}

// The day picture's night twin, as the screens make it.
std::string NightIcon(const std::string& icon)
{
    // "Clear1" becomes "Clear0"; a name not ending in 1, such as "Rain", stays unchanged, and an
    // empty name stays empty.
    return !icon.empty() && icon.back() == '1' ? icon.substr(0, icon.size() - 1) + "0" : icon;
}

std::vector<std::string> Stations()
{
    std::vector<std::string> stations;
    // Three prefixes times twelve endings gives 36 identifiers.
    for (const char* prefix : {"K", "C", "P"})
    {
        for (const char* rest : {"DSM", "AMW", "OTM", "ALO", "MCW", "FOD", "SUX", "CID", "DBQ", "BRL", "OMA", "MSP"})
            stations.push_back(std::string(prefix) + rest);
    }
    return stations;
}

// ---- Observations ------------------------------------------------------------

TEST(SampleObservations, OneStationIsTheSameAllHourAndStationsDiffer)
{
    // 15:53 UTC on the Monday, the observation minute of that hour.
    const int64_t observed = Monday2024 + 15 * Hour + 53 * 60;
    const ReportRecord first = SampleReport("KDSM", observed);
    // The second after, half an hour after and the last second of the hour all give the same
    // report.
    for (const int64_t later : {observed + 1, observed + 30 * 60, observed + Hour - 1})
    {
        const ReportRecord report = SampleReport("KDSM", later);
        EXPECT_EQ(report.rawData, first.rawData);
        EXPECT_EQ(report.temperature, first.temperature);
        EXPECT_EQ(report.icon, first.icon);
        EXPECT_EQ(report.observedAt, observed);
    }
    // Before the minute of observation the report is the previous hour's.
    EXPECT_EQ(SampleReport("KDSM", observed - 1).observedAt, observed - Hour);
    // The next hour's observation differs.
    EXPECT_NE(SampleReport("KDSM", observed + Hour).rawData, first.rawData);

    std::set<double> temperatures;
    std::set<std::string> raw;
    for (const std::string& station : Stations())
    {
        const ReportRecord report = SampleReport(station, observed);
        temperatures.insert(report.temperature);
        raw.insert(report.rawData);
    }
    // Every one of the 36 stations gets its own raw report.
    EXPECT_EQ(raw.size(), Stations().size());
    // At least 18 distinct temperatures among 36 stations, so stations are not all alike.
    EXPECT_GE(temperatures.size(), Stations().size() / 2);
}

TEST(SampleObservations, ValuesArePlausibleAllYear)
{
    const std::set<std::string> regional = ArchivePictures("RegionalIcons/9209/");
    ASSERT_FALSE(regional.empty());
    std::set<std::string> icons;
    // Every fifth day over 366 days is 74 days; times 5 hours and 36 stations, that is 13,320
    // reports.
    for (int64_t day = 0; day < 366; day += 5)
    {
        for (const int64_t hour : {1, 7, 12, 18, 22})
        {
            const int64_t now = Monday2024 + day * Day + hour * Hour;
            for (const std::string& station : Stations())
            {
                const ReportRecord r = SampleReport(station, now);
                // Adds the raw report to any failure below, to show which report broke.
                SCOPED_TRACE(r.rawData);
                icons.insert(r.icon);
                EXPECT_TRUE(CurrentConditionsIcons().count(r.icon));
                // The night twin of each icon needs a picture too, on both the screen and the map.
                EXPECT_TRUE(CurrentConditionsIcons().count(NightIcon(r.icon)));
                EXPECT_TRUE(regional.count(r.icon));
                EXPECT_TRUE(regional.count(NightIcon(r.icon)));
                EXPECT_FALSE(r.ldlConditions.empty());
                EXPECT_FALSE(r.conditions.empty());
                // Table conditions fit in ten characters.
                EXPECT_LE(r.tableConditions.size(), 10u);

                EXPECT_GT(r.temperature, -40.0);
                EXPECT_LT(r.temperature, 45.0);
                EXPECT_LE(r.dewpoint, r.temperature);
                EXPECT_GT(r.dewpoint, -50.0);
                EXPECT_GE(r.windSpeed, 0.0);
                EXPECT_LT(r.windSpeed, 60.0);
                if (r.windSpeed == 0.0)
                    EXPECT_EQ(r.windDirection, 0.0);
                else
                    EXPECT_TRUE(r.windDirection == 400.0 || (r.windDirection >= 10 && r.windDirection <= 360));
                EXPECT_TRUE(r.windGust == 0.0 || r.windGust > r.windSpeed);
                EXPECT_GT(r.visibility, 0.0);
                EXPECT_LE(r.visibility, 10.0);
                // The ceiling is -1, or a multiple of 100 that is at least 100.
                EXPECT_TRUE(r.ceiling == -1 || (r.ceiling >= 100 && r.ceiling % 100 == 0));

                // The pressure is five characters of inches, such as "30.01".
                ASSERT_EQ(r.pressure.size(), 5u);
                const double inches = std::strtod(r.pressure.c_str(), nullptr);
                EXPECT_GT(inches, 29.2);
                EXPECT_LT(inches, 30.8);
                EXPECT_TRUE(r.pressureTendency == "R" || r.pressureTendency == "F" || r.pressureTendency == "S");

                // The observation falls within the hour before now, the expiry falls after now,
                // and the download time is now itself.
                EXPECT_LE(r.observedAt, now);
                EXPECT_GT(r.observedAt, now - Hour);
                EXPECT_GT(r.expiresAt, now);
                EXPECT_EQ(r.downloadAt, now);
                EXPECT_EQ(r.intervalSeconds, 600);
                // The raw report starts with the station and a space.
                EXPECT_EQ(r.rawData.compare(0, station.size() + 1, station + " "), 0);
                EXPECT_NE(r.rawData.find(" RMK SAMPLE DATA"), std::string::npos);
            }
        }
    }
    // Over a year the map shows all kinds of weather.
    EXPECT_GE(icons.size(), 15u);
}

TEST(SampleObservations, SummerIsWarmerThanWinterAndAfternoonsThanNights)
{
    // The mean temperature over all 36 stations at one instant.
    const auto mean = [](int64_t now) {
        double sum = 0;
        for (const std::string& station : Stations())
            sum += SampleReport(station, now).temperature;
        return sum / static_cast<double>(Stations().size());
    };
    // 21:00 UTC is mid-afternoon in the central states, 11:00 UTC dawn.
    const int64_t january = Monday2024 - 50 * Day;
    const int64_t july = Monday2024 + 130 * Day;
    // Summer afternoons average over 15 degrees above winter ones, and over 3 above summer dawns.
    EXPECT_GT(mean(july + 21 * Hour), mean(january + 21 * Hour) + 15.0);
    EXPECT_GT(mean(july + 21 * Hour), mean(july + 11 * Hour) + 3.0);
}

TEST(SampleObservations, RawReportCarriesTheValues)
{
    // 16:00 UTC, so the latest observation is the one at 15:53.
    const int64_t now = Monday2024 + 16 * Hour;
    // The lowercase station text gives the uppercase identifier in the report.
    const ReportRecord r = SampleReport("kdsm", now);
    // 15:53 UTC on the 4th; the identifier as a report writes it.
    EXPECT_EQ(r.rawData.compare(0, 12, "KDSM 041553Z"), 0) << r.rawData;
    // A pressure of "30.01" becomes 3001, so " A3001 " must appear in the report.
    const long pressure = std::lround(std::strtod(r.pressure.c_str(), nullptr) * 100.0);
    EXPECT_NE(r.rawData.find(" A" + std::to_string(pressure) + " "), std::string::npos) << r.rawData;
    // A station text that is no identifier stays out of the raw report.
    EXPECT_EQ(SampleReport("\n<>", now).rawData.compare(0, 5, "XXXX "), 0);
}

TEST(SampleObservations, MetricsWordsReportEverythingWithData)
{
    std::set<uint16_t> words;
    for (const std::string& station : Stations())
    {
        const uint16_t word = sampledata::SampleStationFlags(station);
        // Bit 0x100 is clear and every bit of 0xFB is set, so within the low byte only bit 0x04
        // may vary.
        EXPECT_EQ(word & 0x100, 0);
        EXPECT_EQ(word & 0xFB, 0xFB);
        // Repeating the call gives the same word.
        EXPECT_EQ(word, sampledata::SampleStationFlags(station));
        words.insert(word);
    }
    // Exactly two distinct words occur across the 36 stations.
    EXPECT_EQ(words.size(), 2u);
}

// ---- Forecasts ----------------------------------------------------------------

TEST(SampleForecasts, Positions)
{
    struct Case
    {
        std::string text;
        bool ok;
        double latitude;
        double longitude;
    };
    // Latitude -90 to 90 and longitude -180 to 180 are accepted, including the ends. A missing or
    // third value, trailing text, nan, inf and empty text are refused.
    const Case cases[] = {
        {"41.59,-93.62", true, 41.59, -93.62},
        {"-33.87,151.21", true, -33.87, 151.21},
        {"90,180", true, 90, 180},
        {"90.01,0", false, 0, 0},
        {"0,-180.5", false, 0, 0},
        {"41.59", false, 0, 0},
        {"41.59,", false, 0, 0},
        {",-93.62", false, 0, 0},
        {"41.59,-93.62,1", false, 0, 0},
        {"41.59x,-93.62", false, 0, 0},
        {"nan,0", false, 0, 0},
        {"inf,0", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        double latitude = 0;
        double longitude = 0;
        // Outputs are checked only on success.
        EXPECT_EQ(sampledata::ParsePosition(c.text, latitude, longitude), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(latitude, c.latitude) << c.text;
            EXPECT_DOUBLE_EQ(longitude, c.longitude) << c.text;
        }
    }
}

void ExpectPlausiblePeriod(const ForecastPeriod& period, const std::set<std::string>& extended,
                           const std::set<std::string>& regional)
{
    SCOPED_TRACE(period.day + " " + period.image + " " + period.forecast);
    // High and low are numeric text; std::stoi throws on text without a number, which fails the
    // test.
    const int high = std::stoi(period.high);
    const int low = std::stoi(period.low);
    EXPECT_GT(high, low);
    EXPECT_GT(high, -30);
    EXPECT_LT(high, 115);
    EXPECT_TRUE(extended.count(period.image));
    EXPECT_TRUE(regional.count(period.image));
    // The early image must equal the image.
    EXPECT_EQ(period.early90sImage, period.image);
    // The extended forecast's box shows two lines of ten characters.
    const std::vector<std::string> lines = WordWrap(period.forecast, 10, true);
    EXPECT_LE(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 10u);
    EXPECT_FALSE(period.abrevForecast.empty());
    EXPECT_FALSE(period.badData);
}

TEST(SampleForecasts, NextPeriodIsTodayUntilEarlyAfternoonThenTomorrow)
{
    const std::set<std::string> extended = ArchivePictures("ExtendedIcons/9209/");
    const std::set<std::string> regional = ArchivePictures("RegionalIcons/9209/");
    // Des Moines keeps six hours behind UTC in this model.
    bool highFirst = false;
    // 14:00 UTC is 08:00 at the model's six-hour offset, so the period is today's, high first.
    const ForecastPeriod morning = SampleNextPeriod(41.59, -93.62, Monday2024 + 14 * Hour, highFirst);
    EXPECT_TRUE(highFirst);
    EXPECT_EQ(morning.day, "Monday");
    ExpectPlausiblePeriod(morning, extended, regional);
    // Expires at 20:00 UTC, 14:00 local, when the choice switches to tomorrow.
    EXPECT_EQ(morning.expiresAt, Monday2024 + 20 * Hour);

    // 23:00 UTC is 17:00 local, past the switch, so the next period is Tuesday with its low first.
    const ForecastPeriod evening = SampleNextPeriod(41.59, -93.62, Monday2024 + 23 * Hour, highFirst);
    EXPECT_FALSE(highFirst);
    EXPECT_EQ(evening.day, "Tuesday");
    ExpectPlausiblePeriod(evening, extended, regional);
    // Tonight's low is the low of the morning's period.
    EXPECT_EQ(evening.low, morning.low);

    // Local dates: 03:00 UTC Tuesday is still Monday evening in Iowa.
    EXPECT_EQ(SampleNextPeriod(41.59, -93.62, Monday2024 + 27 * Hour, highFirst).day, "Tuesday");
    EXPECT_FALSE(highFirst);
}

TEST(SampleForecasts, ABatchNamesOnePeriodForEveryPosition)
{
    // The travel list spans the country: at 19:30 UTC New York (five hours
    // behind in this model) is past early afternoon while Des Moines and
    // Seattle are not. The reply's one HighFirst flag and the one day its
    // screens name hold for every city of it, whichever comes first.
    const std::string desMoines = "41.59,-93.62";
    const std::string newYork = "40.71,-74.01";
    const std::string seattle = "47.61,-122.33";
    struct Case
    {
        std::vector<std::string> positions;
        bool highFirst;
        const char* day;
    };
    // The first position decides the flag and day for the whole batch: Des Moines or Seattle first
    // gives Monday, high first; New York first gives Tuesday.
    const Case cases[] = {
        {{desMoines, newYork, seattle}, true, "Monday"},
        {{newYork, desMoines, seattle}, false, "Tuesday"},
        // A position that cannot be read leaves the choice to the next one.
        {{"north pole", seattle, newYork}, true, "Monday"},
    };
    for (const Case& c : cases)
    {
        // Starts with the opposite value, so a pass shows the call set the flag.
        bool highFirst = !c.highFirst;
        const std::vector<ForecastPeriod> nodes =
            sampledata::SampleBatchPeriods(c.positions, Monday2024 + 19 * Hour + 30 * 60, highFirst);
        ASSERT_EQ(nodes.size(), c.positions.size());
        EXPECT_EQ(highFirst, c.highFirst) << c.positions.front();
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            double latitude = 0;
            double longitude = 0;
            if (!sampledata::ParsePosition(c.positions[i], latitude, longitude))
            {
                // An unreadable position gets a node marked as bad data, in its own place.
                EXPECT_TRUE(nodes[i].badData);
                continue;
            }
            EXPECT_EQ(nodes[i].day, c.day) << c.positions.front() << ", node " << i;
            // Each city keeps its own weather for that day.
            bool own = false;
            const ForecastPeriod alone =
                SampleNextPeriod(latitude, longitude, Monday2024 + (c.highFirst ? 12 : 23) * Hour, own);
            EXPECT_EQ(nodes[i].high, alone.high) << c.positions.front() << ", node " << i;
            EXPECT_EQ(nodes[i].image, alone.image) << c.positions.front() << ", node " << i;
        }
    }
}

TEST(SampleForecasts, ExtendedDaysStartTheDayAfterTomorrow)
{
    const std::set<std::string> extended = ArchivePictures("ExtendedIcons/9209/");
    const std::set<std::string> regional = ArchivePictures("RegionalIcons/9209/");
    // On Monday the extended days begin on Wednesday and run for ExtendedDays days, named in
    // order.
    const std::vector<ForecastPeriod> days = SampleExtendedPeriods(41.59, -93.62, Monday2024 + 15 * Hour);
    ASSERT_EQ(days.size(), sampledata::ExtendedDays);
    const std::vector<std::string> names = {"Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (size_t i = 0; i < days.size(); ++i)
    {
        EXPECT_EQ(days[i].day, names[i]);
        ExpectPlausiblePeriod(days[i], extended, regional);
    }
    // The same request an hour later gives the same days.
    const std::vector<ForecastPeriod> again = SampleExtendedPeriods(41.59, -93.62, Monday2024 + 16 * Hour);
    for (size_t i = 0; i < days.size(); ++i)
    {
        EXPECT_EQ(again[i].high, days[i].high);
        EXPECT_EQ(again[i].image, days[i].image);
    }
}

TEST(SampleForecasts, PlausibleEverywhereAllYear)
{
    const std::set<std::string> extended = ArchivePictures("ExtendedIcons/9209/");
    const std::set<std::string> regional = ArchivePictures("RegionalIcons/9209/");
    std::set<std::string> images;
    double southSummer = 0;
    double northWinter = 0;
    for (int64_t day = 0; day < 366; day += 3)
    {
        // Seven positions ranging from 25.76 to 61.22 degrees north, plus one in the southern
        // hemisphere.
        for (const auto& [latitude, longitude] : std::vector<std::pair<double, double>>{
                 {25.76, -80.19}, {33.75, -84.39}, {41.59, -93.62}, {44.98, -93.27}, {47.61, -122.33},
                 {61.22, -149.90}, {-33.87, 151.21}})
        {
            bool highFirst = false;
            const int64_t now = Monday2024 + day * Day + 18 * Hour;
            const ForecastPeriod period = SampleNextPeriod(latitude, longitude, now, highFirst);
            ExpectPlausiblePeriod(period, extended, regional);
            images.insert(period.image);
            // Days 111 to 168 after 4 March fall between late June and mid August.
            if (latitude == 25.76 && day > 110 && day < 170)
                southSummer = std::max(southSummer, std::stod(period.high));
            // Days 303 to 363 fall between 1 January and early March of the next year.
            if (latitude == 44.98 && day > 300)
                northWinter = std::max(northWinter, std::stod(period.high));
        }
    }
    EXPECT_GE(images.size(), 12u);
    // The warmest southern summer high must beat the warmest northern winter high by over 30
    // degrees.
    EXPECT_GT(southSummer, northWinter + 30.0);
}

// ---- Bulletins ----------------------------------------------------------------

std::multimap<std::string, std::string> BulletinParams(const std::string& state, const std::string& zone,
                                                       const std::string& after)
{
    // Request parameters as the program sends them; a multimap allows repeated keys.
    return {{"cwa", "DMX"}, {"zone", zone}, {"fips", "153"}, {"st", state}, {"after", after}};
}

std::vector<std::string> Pieces(const std::vector<uint8_t>& reply)
{
    // A reply is pieces separated by '\x03'; the first piece is a 14-digit timestamp of now.
    return Split(std::string(reply.begin(), reply.end()), '\x03');
}

TEST(SampleBulletins, NoneWithoutAZone)
{
    // With no zone configured, the reply holds only the timestamp.
    const int64_t now = Monday2024 + 12 * Hour + 60;
    const std::vector<std::string> pieces =
        Pieces(sampledata::SampleBulletinReply(BulletinParams("IA", "060", "19700101000000"), std::nullopt, now));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], testsupport::Timestamp14(now));
}

TEST(SampleBulletins, AWarningThenAStatementForTheZone)
{
    // 12:15 UTC, the start of a quarter-hour cycle.
    const int64_t quarter = Monday2024 + 12 * Hour + 15 * 60;
    const std::optional<std::string> zone = "IAZ060";
    const auto reply = [&](const std::string& state, const std::string& number, const std::string& after,
                           int64_t now) {
        return Pieces(sampledata::SampleBulletinReply(BulletinParams(state, number, after), zone, now));
    };

    // The 1970 stamp asks for everything issued so far: timestamp, warning and statement.
    const std::vector<std::string> pieces = reply("IA", "060", "19700101000000", quarter + 60);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], testsupport::Timestamp14(quarter + 60));
    // As the program reads them.
    const NWSBulletinData warning(pieces[1]);
    const NWSBulletinData statement(pieces[2]);
    EXPECT_TRUE(warning.m_active);
    EXPECT_EQ(warning.m_category, NWSBulletinData::CategoryWarning);
    EXPECT_EQ(warning.m_issued, NWSBulletinData::TimePoint(std::chrono::seconds(quarter)));
    // The warning is issued at the quarter and expires six minutes later; the statement expires
    // fifteen minutes after the quarter.
    EXPECT_EQ(warning.m_expires, NWSBulletinData::TimePoint(std::chrono::seconds(quarter + 6 * 60)));
    EXPECT_NE(warning.m_text.find("ZONE IAZ060"), std::string::npos);
    EXPECT_NE(warning.m_text.find("NOT A REAL WARNING"), std::string::npos);
    EXPECT_TRUE(statement.m_active);
    EXPECT_EQ(statement.m_category, NWSBulletinData::CategoryStatement);
    EXPECT_EQ(statement.m_expires, NWSBulletinData::TimePoint(std::chrono::seconds(quarter + 15 * 60)));
    EXPECT_NE(statement.m_text.find('\n'), std::string::npos);
    // Distinct ranks, so that the program's set keeps both.
    EXPECT_NE(warning.m_priority, statement.m_priority);

    // Only what was issued after the stamp sent, and not in the future.
    EXPECT_EQ(reply("IA", "060", testsupport::Timestamp14(quarter), quarter + 60).size(), 2u);
    EXPECT_EQ(reply("IA", "060", testsupport::Timestamp14(quarter + 1), quarter + 60).size(), 1u);
    EXPECT_EQ(reply("IA", "060", "19700101000000", quarter).size(), 2u);
    // The zone is compared without regard to case; other zones get none.
    EXPECT_EQ(reply("ia", "060", "19700101000000", quarter + 60).size(), 3u);
    EXPECT_EQ(reply("IA", "061", "19700101000000", quarter + 60).size(), 1u);
    EXPECT_EQ(reply("MA", "060", "19700101000000", quarter + 60).size(), 1u);
    // A stamp that is not one asks for everything.
    EXPECT_EQ(reply("IA", "060", "2024", quarter + 60).size(), 3u);
    EXPECT_EQ(reply("IA", "060", "20241399000000", quarter + 60).size(), 3u);
}

TEST(SampleBulletins, AnyZoneNamesOnlyWellShapedCodes)
{
    const int64_t now = Monday2024 + 60;
    const std::vector<std::string> pieces = Pieces(
        sampledata::SampleBulletinReply(BulletinParams("I\nA", "06", "19700101000000"), std::string("any"), now));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NE(NWSBulletinData(pieces[1]).m_text.find("FOR YOUR AREA"), std::string::npos);
}

TEST(SampleBulletins, ACycleBegunInThePastPutsItsWarningInForceNow)
{
    // The benchmark's cycle: begun five minutes ago, so that its warning is
    // in force for one minute more and its statement after that.
    const int64_t now = Monday2024 + 12 * Hour + 7 * 60 + 13;
    // The cycle began five minutes before now; the six-minute warning expires at now plus 60.
    const int64_t cycleStart = now + 60 - 6 * 60;
    // Arguments: the area text, the cycle start, the `after` time and now.
    const std::vector<std::string> pieces = sampledata::SampleBulletinPieces("ZONE IAZ060", cycleStart, 0, now);
    ASSERT_EQ(pieces.size(), 2u);
    const NWSBulletinData warning(pieces[0]);
    const NWSBulletinData statement(pieces[1]);
    EXPECT_EQ(warning.m_category, NWSBulletinData::CategoryWarning);
    EXPECT_EQ(warning.m_expires, NWSBulletinData::TimePoint(std::chrono::seconds(now + 60)));
    EXPECT_NE(warning.m_text.find("ZONE IAZ060"), std::string::npos);
    EXPECT_EQ(statement.m_category, NWSBulletinData::CategoryStatement);
    EXPECT_EQ(statement.m_expires, NWSBulletinData::TimePoint(std::chrono::seconds(cycleStart + 15 * 60)));
    // The reply of the server's own cycle is made of the same pieces.
    const int64_t quarter = Monday2024 + 12 * Hour;
    EXPECT_EQ(Pieces(sampledata::SampleBulletinReply(BulletinParams("IA", "060", "19700101000000"),
                                                     std::string("IAZ060"), now)),
              (std::vector<std::string>{testsupport::Timestamp14(now),
                                        sampledata::SampleBulletinPieces("ZONE IAZ060", quarter, 0, now)[0],
                                        sampledata::SampleBulletinPieces("ZONE IAZ060", quarter, 0, now)[1]}));
    // Nothing of a cycle that begins later, nor what was issued by `after`.
    EXPECT_TRUE(sampledata::SampleBulletinPieces("ZONE IAZ060", now + 1, 0, now).empty());
    // With `after` equal to the cycle start, the warning issued then is dropped and only the
    // statement remains.
    EXPECT_EQ(sampledata::SampleBulletinPieces("ZONE IAZ060", cycleStart, cycleStart, now).size(), 1u);
}

// ---- Command line and log ----------------------------------------------------------

TEST(SampleServerOptions, Endpoints)
{
    struct Case
    {
        std::string url;
        bool ok;
        std::string host;
        int port;
    };
    // Only http is accepted. A missing port means 80, brackets are stripped from an IPv6 host, the
    // port must be 1 to 65535, and a lone "/" is the only path allowed.
    const Case cases[] = {
        {"http://127.0.0.1:8470", true, "127.0.0.1", 8470},
        {"http://localhost", true, "localhost", 80},
        {"http://localhost/", true, "localhost", 80},
        {"http://[::1]:9000", true, "::1", 9000},
        {"http://[::1]", true, "::1", 80},
        {"https://127.0.0.1:8470", false, "", 0},
        {"ftp://127.0.0.1", false, "", 0},
        {"http://:8470", false, "", 0},
        {"http://127.0.0.1:0", false, "", 0},
        {"http://127.0.0.1:65536", false, "", 0},
        {"http://127.0.0.1:84x", false, "", 0},
        {"http://[::1", false, "", 0},
        {"http://[::1]x", false, "", 0},
        {"http://127.0.0.1/v4data.php", false, "", 0},
    };
    for (const Case& c : cases)
    {
        std::string host;
        int port = 0;
        std::string error;
        EXPECT_EQ(sampledata::ParseEndpoint(c.url, host, port, error), c.ok) << c.url;
        if (c.ok)
        {
            EXPECT_EQ(host, c.host) << c.url;
            EXPECT_EQ(port, c.port) << c.url;
        }
        else
        {
            // The error quotes the URL that was refused.
            EXPECT_NE(error.find(c.url), std::string::npos) << error;
        }
    }
}

TEST(SampleServerOptions, Arguments)
{
    const std::string endpoint = "http://127.0.0.1:8470";
    struct Case
    {
        std::vector<std::string> arguments;
        std::string error; // empty: accepted
    };
    // Expected errors are prefixes; an empty one means the arguments are accepted.
    const Case cases[] = {
        {{}, ""},
        {{"--port", "0"}, ""},
        {{"--address", "::1", "--port", "9000", "--bulletins", "IAZ060", "--quit-after", "5"}, ""},
        {{"--bulletins", "any"}, ""},
        {{"--bulletins", "iaz060"}, ""},
        {{"--probe"}, ""},
        {{"--port"}, "--port needs a value"},
        {{"--port", "-1"}, "--port needs a port number"},
        {{"--port", "65536"}, "--port needs a port number"},
        {{"--quit-after", "0"}, "--quit-after needs"},
        {{"--quit-after", "1.5"}, "--quit-after needs"},
        {{"--bulletins", "IA060"}, "--bulletins needs a zone"},
        {{"--bulletins", "IAZ06O"}, "--bulletins needs a zone"},
        {{"--address", ""}, "--address needs a host"},
        {{"--probe", "--port", "0"}, "--probe needs a port"},
        {{"--verbose"}, "unknown argument '--verbose'"},
    };
    for (const Case& c : cases)
    {
        sampledata::SampleServerOptions options;
        std::string error;
        const bool ok = sampledata::ParseOptions(c.arguments, endpoint, options, error);
        EXPECT_EQ(ok, c.error.empty()) << error;
        if (!c.error.empty())
        {
            EXPECT_EQ(error.compare(0, c.error.size(), c.error), 0) << error;
        }
    }

    sampledata::SampleServerOptions options;
    std::string error;
    // With no arguments, host and port come from the default endpoint.
    ASSERT_TRUE(sampledata::ParseOptions({}, endpoint, options, error));
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 8470);
    EXPECT_FALSE(options.bulletinZone);
    // Both optional settings are left unset.
    EXPECT_FALSE(options.quitAfterSeconds);
    ASSERT_TRUE(sampledata::ParseOptions({"--port", "9001", "--bulletins", "IAZ060", "--quit-after", "30"}, endpoint,
                                         options, error));
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 9001);
    EXPECT_EQ(options.bulletinZone, "IAZ060");
    EXPECT_EQ(options.quitAfterSeconds, 30);

    // A build whose data server is a secure remote host: only a full address
    // on the command line will do.
    EXPECT_FALSE(sampledata::ParseOptions({"--port", "9001"}, "https://data.example", options, error));
    EXPECT_NE(error.find("--address"), std::string::npos);
    EXPECT_TRUE(sampledata::ParseOptions({"--address", "127.0.0.1", "--port", "9001"}, "https://data.example",
                                         options, error));
}

TEST(SampleServerLog, OneLinePerRequestWithoutTheToken)
{
    const int64_t now = Monday2024 + 12 * Hour + 3 * 60 + 9;
    // A token 116 characters long that must never appear in a log line.
    const std::string token(116, 'A');
    struct Case
    {
        testsupport::RecordedRequest request;
        std::string line;
    };
    // The vtok parameter is dropped. A GET with nothing else is logged as "login", a POST shows
    // its body and the remaining query parameters, a refusal adds its reason, and control
    // characters become "?".
    const Case cases[] = {
        {{"GET", "/v4data.php?vtok=" + token, "", 200, ""}, "2024-03-04 12:03:09 GET login -> 200"},
        {{"POST", "/v4data.php?vtok=" + token, "metarList=KDSM,KAMW", 200, ""},
         "2024-03-04 12:03:09 POST metarList=KDSM,KAMW -> 200"},
        {{"POST", "/v4data.php?vtok=" + token + "&metarMetrics=1", "metarList=KDSM", 200, ""},
         "2024-03-04 12:03:09 POST metarList=KDSM metarMetrics=1 -> 200"},
        {{"GET", "/v4data.php?listLatLon=41.59,-93.62&ef=1&vtok=" + token, "", 200, ""},
         "2024-03-04 12:03:09 GET listLatLon=41.59,-93.62&ef=1 -> 200"},
        {{"GET", "/v4data.php?cwa=DMX&zone=060&vtok=XYZ", "", 403, "malformed token"},
         "2024-03-04 12:03:09 GET cwa=DMX&zone=060 -> 403 refused: malformed token"},
        {{"GET", "/favicon.ico", "", 404, ""}, "2024-03-04 12:03:09 GET /favicon.ico -> 404"},
        {{"GET", "/v4data.php?cwa=\x1b[2J\n", "", 200, ""}, "2024-03-04 12:03:09 GET cwa=?[2J? -> 200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampledata::RequestLogLine(c.request, now), c.line);

    const testsupport::RecordedRequest longRequest{"POST", "/v4data.php", "metarList=" + std::string(500, 'K'), 200,
                                                   ""};
    const std::string line = sampledata::RequestLogLine(longRequest, now);
    // A 500-character body is cut so the line stays under 220 characters, marked with "...".
    EXPECT_LT(line.size(), 220u);
    EXPECT_NE(line.find("... -> 200"), std::string::npos) << line;
}

} // namespace
