// The texts of the lower display line's producers, as tables of cases.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "locations/City.h"
#include "presentation/LDLLines.h"
#include "support/Observations.h"

using namespace PresentationTest;

namespace
{

// One-character string holding the producers' degree sign, appended to every expected temperature
// so the tables match whatever byte ldl_lines uses.
const std::string Deg(1, ldl_lines::Degree);
// Stands for a field that holds no number; the producers are expected to treat it as missing.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One table row: a label printed on failure, a setter that overrides only the report fields the
// row cares about, and the exact line expected.
struct Case
{
    const char* what;
    std::function<void(WeatherReport&)> set;
    std::string expected;
};

// Each row starts from a fresh city named "Des Moines" with a report made current, so no row sees
// values left by an earlier one.
void Check(ldl_lines::Producer producer, const std::vector<Case>& cases)
{
    for (const Case& c : cases)
    {
        CityCC city;
        Name(city, "Des Moines");
        MakeCurrent(city.m_report);
        c.set(city.m_report);
        // The row's label is streamed onto the failure message, so a failed row is reported by
        // name rather than by position.
        EXPECT_EQ(producer(city), c.expected) << c.what;
    }
}

} // namespace

// Only the first eight entries are checked, by address, pinning the order in which the line cycles
// through its texts.
TEST(LDLLines, TheProducersRunInTableOrder)
{
    const auto& p = ldl_lines::Producers();
    EXPECT_EQ(p[0], &ldl_lines::Conditions);
    EXPECT_EQ(p[1], &ldl_lines::Weather);
    EXPECT_EQ(p[2], &ldl_lines::Temperature);
    EXPECT_EQ(p[3], &ldl_lines::Humidity);
    EXPECT_EQ(p[4], &ldl_lines::Pressure);
    EXPECT_EQ(p[5], &ldl_lines::Wind);
    EXPECT_EQ(p[6], &ldl_lines::Visibility);
    EXPECT_EQ(p[7], &ldl_lines::Precipitation);
}

// With a second name given, Conditions shows that one instead of the city's own name.
TEST(LDLLines, ConditionsNameTheCityByItsLDLName)
{
    CityCC city;
    Name(city, "Des Moines");
    EXPECT_EQ(ldl_lines::Conditions(city), "Conditions at Des Moines");
    Name(city, "Des Moines", "DSM Airport");
    EXPECT_EQ(ldl_lines::Conditions(city), "Conditions at DSM Airport");
}

// Leaving the icon as MakeCurrent sets it gives an empty line, while an icon set to empty text or
// the bad-data flag gives the no-report text even when a temperature is present.
TEST(LDLLines, Weather)
{
    Check(ldl_lines::Weather,
          {
              {"observed weather", [](WeatherReport& r) { r.m_icon = "Rain1"; r.m_ldlConditions = "Light Rain"; r.m_temperature = 5; }, "Light Rain"},
              {"no icon", [](WeatherReport& r) { r.m_ldlConditions = "Light Rain"; r.m_temperature = 5; }, ""},
              {"nothing measured", [](WeatherReport& r) { r.m_icon = ""; }, "No Current Report"},
              {"bad report", [](WeatherReport& r) { r.m_icon = "Rain1"; r.m_temperature = 5; r.m_badData = true; }, "No Current Report"},
          });
}

// Report temperatures are Celsius, shown as whole Fahrenheit right-aligned after "Temp:": 20 gives
// 68, -30 gives -22. A wind chill is added only when wind speed and direction are both set (-5
// with 10 of wind gives 13). A heat index comes from temperature with dewpoint (35 and 25 give
// 110). -100 and NaN both blank the line. Large values stop at 32767: 36417 is 65582.6 Fahrenheit,
// far beyond it.
TEST(LDLLines, Temperature)
{
    Check(ldl_lines::Temperature,
          {
              {"mild, wind known", [](WeatherReport& r) { r.m_temperature = 20; r.m_windSpeed = 10; r.m_windDirection = 180; }, "Temp:  68" + Deg + "F"},
              {"cold, wind known", [](WeatherReport& r) { r.m_temperature = -5; r.m_windSpeed = 10; r.m_windDirection = 180; },
               "Temp:  23" + Deg + "F    Wind Chill: 13" + Deg + "F"},
              // 49.98 before rounding: shown as 50 and still with a chill.
              {"just below fifty", [](WeatherReport& r) { r.m_temperature = 9.99; r.m_windSpeed = 0; r.m_windDirection = 0; },
               "Temp:  50" + Deg + "F    Wind Chill: 50" + Deg + "F"},
              {"cold, wind missing", [](WeatherReport& r) { r.m_temperature = -5; }, "Temp:  23" + Deg + "F"},
              {"hot and humid", [](WeatherReport& r) { r.m_temperature = 35; r.m_dewpoint = 25; r.m_windSpeed = 5; r.m_windDirection = 90; },
               "Temp:  95" + Deg + "F    Heat Index:110" + Deg + "F"},
              {"below zero Fahrenheit", [](WeatherReport& r) { r.m_temperature = -30; }, "Temp: -22" + Deg + "F"},
              {"missing", [](WeatherReport& r) { r.m_temperature = -100; r.m_dewpoint = 3; }, ""},
              // A field without a number, as every screen of the report reads it.
              {"not a number", [](WeatherReport& r) { r.m_temperature = NaN; r.m_windSpeed = 10; }, ""},
              // No reading, but none to mistake for one: the largest whole
              // number, as the other screens of the report show it.
              {"past the whole numbers", [](WeatherReport& r) { r.m_temperature = 36417; }, "Temp:32767" + Deg + "F"},
              {"infinite", [](WeatherReport& r) { r.m_temperature = std::numeric_limits<double>::infinity(); },
               "Temp:32767" + Deg + "F"},
          });
}

// 20 with a dewpoint of 10 gives 53% and 50°F. Without a usable temperature only the dewpoint part
// remains, and without a dewpoint the whole line is empty.
TEST(LDLLines, Humidity)
{
    Check(ldl_lines::Humidity,
          {
              {"both", [](WeatherReport& r) { r.m_temperature = 20; r.m_dewpoint = 10; }, "Humidity:  53%   Dewpoint: 50" + Deg + "F"},
              {"dewpoint only", [](WeatherReport& r) { r.m_dewpoint = 10; }, "Dewpoint: 50" + Deg + "F"},
              {"no dewpoint", [](WeatherReport& r) { r.m_temperature = 20; }, ""},
              {"dewpoint not a number", [](WeatherReport& r) { r.m_temperature = 20; r.m_dewpoint = NaN; }, ""},
              {"temperature not a number", [](WeatherReport& r) { r.m_temperature = NaN; r.m_dewpoint = 10; },
               "Dewpoint: 50" + Deg + "F"},
          });
}

// A tendency is printed as given, in place of the "in." unit. Without a pressure the line is
// empty, even when a tendency is set.
TEST(LDLLines, Pressure)
{
    Check(ldl_lines::Pressure,
          {
              {"rising", [](WeatherReport& r) { r.m_pressure = "30.12"; r.m_pressureTendency = "R"; }, "Barometric Pressure: 30.12 R"},
              {"no trend", [](WeatherReport& r) { r.m_pressure = "29.92"; }, "Barometric Pressure: 29.92 in."},
              {"none", [](WeatherReport& r) { r.m_pressureTendency = "F"; }, ""},
          });
}

// Direction 400 reads as calm whatever the speed. Degrees map to compass names: 180 is S, 202 is
// SSW, 300 is WNW. The name is padded to three characters, the speed to two, and the gust to
// three. Speeds and gusts are rounded to whole miles per hour before they are tested, so 0.4 is
// calm and a gust of 0.4 drops the gust part.
TEST(LDLLines, Wind)
{
    Check(ldl_lines::Wind,
          {
              {"calm", [](WeatherReport& r) { r.m_windSpeed = 0; r.m_windDirection = 0; }, "Wind: Calm"},
              {"variable at any speed", [](WeatherReport& r) { r.m_windSpeed = 12; r.m_windDirection = 400; }, "Wind: Calm"},
              {"south", [](WeatherReport& r) { r.m_windSpeed = 9; r.m_windDirection = 180; }, "Wind: S    9 MPH"},
              {"gusty", [](WeatherReport& r) { r.m_windSpeed = 21; r.m_windDirection = 300; r.m_windGust = 34; },
               "Wind: WNW 21 MPH  Gusts to  34"},
              // The wind reads as the current-conditions screen and the
              // latest observations read it: by its whole miles per hour.
              {"north, rounding to no speed", [](WeatherReport& r) { r.m_windSpeed = 0.4; r.m_windDirection = 0; }, "Wind: Calm"},
              {"north, rounding to one", [](WeatherReport& r) { r.m_windSpeed = 0.5; r.m_windDirection = 0; }, "Wind: N    1 MPH"},
              {"a gust rounding to none", [](WeatherReport& r) { r.m_windSpeed = 6.4; r.m_windDirection = 202; r.m_windGust = 0.4; },
               "Wind: SSW  6 MPH"},
              {"a gust rounding to one", [](WeatherReport& r) { r.m_windSpeed = 6.4; r.m_windDirection = 202; r.m_windGust = 0.5; },
               "Wind: SSW  6 MPH  Gusts to   1"},
              {"missing", [](WeatherReport& r) { r.m_windDirection = 180; }, ""},
              {"speed not a number", [](WeatherReport& r) { r.m_windSpeed = NaN; r.m_windDirection = 180; }, ""},
          });
}

// Whole miles from 2 up are right-aligned in three characters. 1, 1.5 and 2.5 carry one decimal.
// The ceiling is four wide with a leading zero below 100 (50 gives " 050"). A ceiling of -1 reads
// Unlimited. Either part may appear without the other.
TEST(LDLLines, Visibility)
{
    Check(ldl_lines::Visibility,
          {
              {"ten miles, 2500 ft", [](WeatherReport& r) { r.m_visibility = 10; r.m_ceiling = 2500; }, "Visib:  10 mi. Ceiling: 2500 ft."},
              {"800 ft", [](WeatherReport& r) { r.m_visibility = 10; r.m_ceiling = 800; }, "Visib:  10 mi. Ceiling:  800 ft."},
              {"50 ft", [](WeatherReport& r) { r.m_visibility = 10; r.m_ceiling = 50; }, "Visib:  10 mi. Ceiling:  050 ft."},
              {"unlimited", [](WeatherReport& r) { r.m_visibility = 10; r.m_ceiling = -1; }, "Visib:  10 mi. Ceiling Unlimited"},
              {"one and a half", [](WeatherReport& r) { r.m_visibility = 1.5; }, "Visib: 1.5 mi. "},
              {"one", [](WeatherReport& r) { r.m_visibility = 1; }, "Visib: 1.0 mi. "},
              {"two", [](WeatherReport& r) { r.m_visibility = 2; }, "Visib:   2 mi. "},
              {"two and a half", [](WeatherReport& r) { r.m_visibility = 2.5; }, "Visib: 2.5 mi. "},
              // Past the largest whole number the report prints: its limit,
              // never a number of the wrong sign.
              {"beyond 64 bits", [](WeatherReport& r) { r.m_visibility = 1e20; }, "Visib:9200000000000000000 mi. "},
              {"infinite", [](WeatherReport& r) { r.m_visibility = std::numeric_limits<double>::infinity(); },
               "Visib:9200000000000000000 mi. "},
              {"ceiling only", [](WeatherReport& r) { r.m_ceiling = 1200; }, "Ceiling: 1200 ft."},
              {"neither", [](WeatherReport&) {}, ""},
          });
    // Both parts together make 6 + 4 + 5 + 9 + 4 + 4 = 32 characters: "Visib:", "  10", " mi. ",
    // "Ceiling: ", "2500", " ft.".
    CityCC city;
    city.m_report.m_visibility = 10;
    city.m_report.m_ceiling = 2500;
    EXPECT_EQ(ldl_lines::Visibility(city).size(), 32u);
}

// The monthly total is printed with two decimals, right-aligned in five characters, after the
// month name. 12.5 fills the field exactly, and 123.456 overflows it to "123.46" but is still
// shown.
TEST(LDLLines, Precipitation)
{
    CityCC city;
    EXPECT_EQ(ldl_lines::Precipitation(city), "") << "never downloaded";
    MakeGood(city.m_precip, 1.234, "March");
    EXPECT_EQ(ldl_lines::Precipitation(city), "March Precipitation: 1.23 in");
    MakeGood(city.m_precip, 12.5, "April");
    EXPECT_EQ(ldl_lines::Precipitation(city), "April Precipitation:12.50 in");
    MakeGood(city.m_precip, 123.456, "May");
    EXPECT_EQ(ldl_lines::Precipitation(city), "May Precipitation:123.46 in");
    MakeGood(city.m_precip, 1234.5, "June");
    // 1234.5 prints as "1234.50", seven characters, and the line is dropped instead of shown.
    EXPECT_EQ(ldl_lines::Precipitation(city), "") << "seven characters";
    city.m_precip.m_total = 1.0;
    city.m_precip.m_badData = true;
    // The bad-data flag blanks the line even with a small total that would otherwise fit.
    EXPECT_EQ(ldl_lines::Precipitation(city), "");
}

// The conversion is C × 1.8 + 32 with halves rounded away from zero: -17.5 gives 0.5, rounded to
// 1, and -22.5 gives -8.5, rounded to -9.
TEST(LDLLines, FahrenheitRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(ldl_lines::ToFahrenheit(20.0), 68);
    EXPECT_EQ(ldl_lines::ToFahrenheit(-5.0), 23);
    EXPECT_EQ(ldl_lines::ToFahrenheit(9.99), 50);
    EXPECT_EQ(ldl_lines::ToFahrenheit(-17.5), 1);  // 0.5
    EXPECT_EQ(ldl_lines::ToFahrenheit(-22.5), -9); // -8.5
}
