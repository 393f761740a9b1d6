// The latest-observations rows as a table of cities and reports and the rows
// they give, without a window.
#include <gtest/gtest.h>

#include <string>

#include "locations/City.h"
#include "segments/LatestObsRows.h"
#include "support/Observations.h"

namespace
{

struct Observed
{
    double celsius = WeatherReport::MissingTemperature;
    const char* icon = "";
    const char* weather = "";
    double speed = WeatherReport::MissingWind;
    double direction = WeatherReport::MissingWind;
};

void Observe(CityASOS& city, const Observed& o)
{
    PresentationTest::MakeCurrent(city.m_report);
    city.m_report.m_temperature = o.celsius;
    city.m_report.m_icon = o.icon;
    city.m_report.m_tableConditions = o.weather;
    city.m_report.m_windSpeed = o.speed;
    city.m_report.m_windDirection = o.direction;
}

} // namespace

TEST(LatestObsRows, HeaderColumns)
{
    EXPECT_EQ(LatestObsHeader(), std::string(15, ' ') + static_cast<char>(176) + "f weather   wind");
}

TEST(LatestObsRows, Columns)
{
    struct Case
    {
        Observed observed;
        std::string row; // after the 14 characters of "Ames"
    };
    static const std::string longWeather(6000, 'T');
    const Case cases[] = {
        {{20.0, "Cloudy", "Cloudy", 5, 270}, " 68 Cloudy    W  5"},
        {{-5.0, "Snow", "Snow", 12, 315}, " 23 Snow      NW12"},
        {{-20.0, "Clear1", "Fair", 8, 202.5}, " -4 Fair      SSW8"},
        {{-40.0, "Clear1", "Fair", 15, 202.5}, "-40 Fair      SW15"}, // 3-letter points turn 8-point above 9
        {{0.0, "Fog", "Fog", 0, 0}, " 32 Fog       Calm"},
        {{0.0, "Fog", "Fog", 7, 400}, " 32 Fog       Calm"},                  // variable
        {{10.0, "Rain", "Rain", 100, 90}, " 50 Rain      E100"},
        {{10.0, "Rain", "Rain", 5, -1}, " 50 Rain         5"},                 // direction missing
        {{10.0, "", "Rain", 5, 180}, " 50           S  5"},                    // no icon: no weather word
        {{10.0, "Rain", "Rain", -1, 180}, " 50 Rain      "},                   // no wind speed: the row ends
        {{-100.0, "Rain", "Rain", 5, 180}, "    Rain      S  5"},              // no temperature
        // The weather text keeps to its 10 characters; one that fills them
        // keeps a space before the wind, which moves one character right.
        {{10.0, "Rain", "Heavy Rain", 12, 90}, " 50 Heavy Rain E 12"},
        {{10.0, "TStorm", "Thunderstorm", 12, 90}, " 50 Thundersto E 12"},
        {{10.0, "Mix", "FzRa/Sleet", 0, 0}, " 50 FzRa/Sleet Calm"},
        {{10.0, "TStorm", longWeather.c_str(), 12, 90}, " 50 TTTTTTTTTT E 12"},
        {{10.0, "Mix", "FzRa/Sleet", -1, 0}, " 50 FzRa/Sleet "},
        // The box ends after 33 characters: before the widest wind the text
        // gives up its last letter for the space, never the wind its digit.
        {{10.0, "Rain", "Heavy Rain", 100, 45}, " 50 Heavy Rai NE100"},
        {{10.0, "TStorm", "Thunderstorm", 134, 315}, " 50 Thunderst NW134"},
        {{10.0, "Rain", "Heavy Rain", 100, 90}, " 50 Heavy Rain E100"},
        {{10.0, "Rain", "Heavy Rain", 99, 45}, " 50 Heavy Rain NE99"},
        // A temperature beyond its 3 characters, or a wind beyond 5, is no
        // reading: left out.
        {{1e6, "Rain", "Rain", 1e9, 90}, "    Rain      "},
        {{10.0, "Rain", "Rain", 999, 45}, " 50 Rain      NE999"},
        {{10.0, "Rain", "Rain", 1000, 45}, " 50 Rain      "},
        {{-80.0, "Rain", "Rain", 5, 90}, "    Rain      E  5"}, // -112 F
        {{-70.0, "Rain", "Rain", 5, 90}, "-94 Rain      E  5"},
    };
    for (const Case& c : cases)
    {
        CityASOS city;
        city.SetName("Ames");
        Observe(city, c.observed);
        SCOPED_TRACE(c.row);
        EXPECT_EQ(LatestObsRow(city, false), "Ames          " + c.row);
    }
}

// The columns count characters as the font draws them, not bytes: a UTF-8
// character of several bytes is one column and is never cut in two, so the
// columns after a name or a weather text with one stay in place.
TEST(LatestObsRows, ColumnsCountCharactersNotBytes)
{
    struct Case
    {
        const char* name;
        Observed observed;
        std::string row;
    };
    const Case cases[] = {
        {"Espa\xC3\xB1ola", {20.0, "Cloudy", "Cloudy", 5, 270}, "Espa\xC3\xB1ola       68 Cloudy    W  5"},
        {"Ames", {10.0, "Fog", "Fog\xE2\x80\x93Mist", 5, 270}, "Ames           50 Fog\xE2\x80\x93Mist  W  5"},
        {"Ames", {10.0, "TStorm", "Thunder\xE2\x80\x93Storm", 12, 90}, "Ames           50 Thunder\xE2\x80\x93St E 12"},
        {"Ames", {10.0, "TStorm", "Thunder\xE2\x80\x93Storm", 134, 315},
         "Ames           50 Thunder\xE2\x80\x93S NW134"},
        {"Ames", {10.0, "Fog", "\xEF\xBB\xBF" "Fog", 5, 270}, "Ames           50 \xEF\xBB\xBF" "Fog       W  5"},
        // A byte outside a well-formed sequence is a column of its own.
        {"Ames", {10.0, "Fog", "Fog\xB0Mist", 5, 270}, "Ames           50 Fog\xB0Mist  W  5"},
        // An ellipsis is drawn as three dots and takes their three columns:
        // one that would pass the column's end stays out whole.
        {"Ames", {10.0, "Rain", "Rain\xE2\x80\xA6" "Fog", 5, 270}, "Ames           50 Rain\xE2\x80\xA6" "Fog W  5"},
        {"Ames", {10.0, "Rain", "Drizzles\xE2\x80\xA6" "Fog", 5, 270}, "Ames           50 Drizzles  W  5"},
        {"Ames", {10.0, "Rain", "Drizzl\xE2\x80\xA6", 5, 270}, "Ames           50 Drizzl\xE2\x80\xA6 W  5"},
        // A ligature drawn as two letters takes two.
        {"\xC3\x86rsk\xC3\xB8" "bing Harbour", {20.0, "Cloudy", "Cloudy", 5, 270},
         "\xC3\x86rsk\xC3\xB8" "bing Har 68 Cloudy    W  5"},
    };
    for (const Case& c : cases)
    {
        CityASOS city;
        city.SetName(c.name);
        Observe(city, c.observed);
        EXPECT_EQ(LatestObsRow(city, false), c.row) << c.observed.weather;
    }
}

TEST(LatestObsRows, CityColumnAndUnusableReports)
{
    CityASOS longName;
    longName.SetName("Cedar Rapids Municipal");
    Observe(longName, {20.0, "Cloudy", "Cloudy", 0, 0});
    EXPECT_EQ(LatestObsRow(longName, false).substr(0, 15), "Cedar Rapids M ");

    // An unnamed city shows its station's name, or its identifier when the
    // station has no name either.
    CityASOS station;
    station.m_station.m_id = "KJFK";
    Observe(station, {20.0, "Cloudy", "Cloudy", 0, 0});
    EXPECT_EQ(LatestObsRow(station, false).substr(0, 14), "KJFK          ");
    station.m_station.m_name = "New York JFK";
    EXPECT_EQ(LatestObsRow(station, false).substr(0, 14), "New York JFK  ");

    // Reports that cannot be used: never downloaded, bad, expired, empty.
    CityASOS des;
    des.SetName("Des Moines");
    EXPECT_EQ(LatestObsRow(des, false), "Des Moines        No Report");
    Observe(des, {20.0, "Cloudy", "Cloudy", 5, 90});
    des.m_report.m_badData = true;
    EXPECT_EQ(LatestObsRow(des, false), "Des Moines        No Report");
    Observe(des, {20.0, "Cloudy", "Cloudy", 5, 90});
    des.m_report.m_expiresAt = std::chrono::system_clock::now() - std::chrono::minutes(1);
    EXPECT_EQ(LatestObsRow(des, false), "Des Moines        No Report");
    Observe(des, {});
    EXPECT_EQ(LatestObsRow(des, false), "Des Moines        No Report");

    // The preview needs no report.
    CityASOS fresh;
    fresh.SetName("Waterloo");
    EXPECT_EQ(LatestObsRow(fresh, true), "Waterloo       71 Fair      Calm");
}
