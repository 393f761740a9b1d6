/*
 * Builds one sample observation report for a station and the current hour. A dice object seeded
 * from the hashed station name gives the station's lasting traits, and a second one, seeded from
 * the name and the hour index, gives every hourly draw, so the report stays the same all hour.
 * Temperature comes from the climate normals, the regional departure and a daily curve that
 * wetness flattens. Wind is drawn next, and the weather kind is picked from weights that depend on
 * wetness, temperature and wind. The record is filled from the matching WeatherTable row, and
 * RawReport then codes the same values into the text of a raw report.
 */
#include "SampleObservations.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "SampleClimate.h"
#include "Printed.h"
#include "SampleDice.h"

namespace sampledata {

namespace {

// Where every station is assumed to be.
constexpr double StationLatitude = 41.0;
// Passed to LocalTime for every station, so all stations share one local clock and only the
// latitude differs between them.
constexpr double StationLongitude = -90.0;
// Routine observations are taken at this minute of every hour.
constexpr int64_t ObservationMinute = 53;
// expiresAt is observedAt plus this, so a report observed at 12:53 expires at 14:53, an hour after
// the next one is taken.
constexpr int64_t ReportValidity = 2 * SecondsPerHour;
// Copied into every report's intervalSeconds field.
constexpr int64_t UpdateIntervalSeconds = 600;

// Feeds SmoothNoise in PressureAt and does not depend on the station, so all stations share one
// pressure swing and differ only by their pressureShift.
constexpr uint64_t PressureSeed = 0x7C3A91E5D20B46F8ull;

// Chooses how SampleReport sets the ceiling and which cover group SkyGroup writes.
enum class Sky
{
    Clear,     // no clouds: unlimited ceiling
    Scattered, // some clouds: unlimited ceiling
    // Ceiling drawn between 2500 and 9000 feet in SampleReport.
    Broken,
    // Ceiling between 600 and 3000 feet when the row has a present-weather group, otherwise
    // between 700 and 4500 feet.
    Overcast,
    Obscured // fog: the ceiling is the vertical visibility
};

// One kind of observed weather with everything the reply says about it.
struct ObservedWeather
{
    // Several rows share an icon, for example both rain rows use "Rain".
    const char* icon;
    const char* ldlConditions;   // lower display line
    const char* conditions;      // current-conditions screen (word-wrapped there)
    const char* tableConditions; // latest-observations table: at most 10 characters
    const char* metarWeather;    // present-weather group of the raw report
    Sky sky;
    // SampleReport draws between visibilityLow and visibilityHigh + 0.25, then rounds down to a
    // VisibilitySteps entry.
    double visibilityLow, visibilityHigh; // statute miles
    double spreadLow, spreadHigh;         // temperature minus dewpoint, degrees Celsius
};

// SampleReport indexes WeatherTable with these values, so their order must match the table rows
// one for one, and WeatherCount sets the table's size.
enum Weather
{
    Fair,
    PartlyCloudy,
    MostlyCloudy,
    Overcast,
    Haze,
    Fog,
    LightRain,
    Rain,
    RainShower,
    Thunderstorm,
    ThunderNearby,
    LightSnow,
    Snow,
    SnowShower,
    BlowingSnow,
    SnowAndWind,
    Thundersnow,
    RainAndSnow,
    WintryMix,
    Sleet,
    FreezingRain,
    SleetAndSnow,
    RainAndSleet,
    FreezingRainAndSleet,
    SnowAndFreezingRain,
    WeatherCount
};

// clang-format off
const std::array<ObservedWeather, WeatherCount> WeatherTable = {{
    {"Clear1",        "Fair",                    "Fair",                    "Fair",       "",       Sky::Clear,     10, 10,    6, 14},
    {"PartlyCloudy1", "Partly Cloudy",           "Partly Cloudy",           "Pt Cloudy",  "",       Sky::Scattered, 10, 10,    5, 12},
    {"MostlyCloudy1", "Mostly Cloudy",           "Mostly Cloudy",           "M Cloudy",   "",       Sky::Broken,    8, 10,     3, 9},
    {"Cloudy",        "Cloudy",                  "Cloudy",                  "Cloudy",     "",       Sky::Overcast,  6, 10,     2, 6},
    {"Haze1",         "Haze",                    "Haze",                    "Haze",       "HZ",     Sky::Scattered, 3, 6,      4, 10},
    {"Fog",           "Fog",                     "Fog",                     "Fog",        "FG",     Sky::Obscured,  0.25, 0.8, 0, 1},
    {"Rain",          "Light Rain",              "Light Rain",              "Lgt Rain",   "-RA",    Sky::Overcast,  4, 8,      0.5, 3},
    {"Rain",          "Rain",                    "Rain",                    "Rain",       "RA",     Sky::Overcast,  2, 5,      0, 2},
    {"Showers",       "Rain Shower",             "Rain Shower",             "Showers",    "SHRA",   Sky::Broken,    3, 9,      1, 4},
    {"TStorm",        "Thunderstorm",            "Thunderstorm",            "T-Storm",    "TSRA",   Sky::Broken,    1, 5,      1, 4},
    {"Thunder",       "Thunder in the Vicinity", "Thunder in the Vicinity", "Thunder",    "VCTS",   Sky::Broken,    7, 10,     3, 8},
    {"Snow",          "Light Snow",              "Light Snow",              "Lgt Snow",   "-SN",    Sky::Overcast,  1, 4,      0, 2},
    {"Snow",          "Snow",                    "Snow",                    "Snow",       "SN",     Sky::Overcast,  0.25, 1.5, 0, 1},
    {"SnowShowers",   "Snow Shower",             "Snow Shower",             "Snow Shwr",  "SHSN",   Sky::Broken,    1, 5,      1, 3},
    {"BlowSnow",      "Blowing Snow",            "Blowing Snow",            "Blw Snow",   "BLSN",   Sky::Overcast,  0.25, 1,   1, 3},
    {"WindySnow",     "Snow and Wind",           "Snow and Wind",           "Snow/Wind",  "SN BLSN", Sky::Overcast, 0.5, 2,    0, 2},
    {"ThunderSnow",   "Thundersnow",             "Thundersnow",             "T-Snow",     "TSSN",   Sky::Overcast,  0.5, 2,    0, 1},
    {"RainSnow",      "Rain and Snow",           "Rain and Snow",           "Rain/Snow",  "RASN",   Sky::Overcast,  1, 4,      0, 2},
    {"Mix",           "Wintry Mix",              "Wintry Mix",              "Wintry Mix", "RAPLSN", Sky::Overcast,  1, 4,      0, 2},
    {"Sleet",         "Sleet",                   "Sleet",                   "Sleet",      "PL",     Sky::Overcast,  1, 5,      0, 2},
    {"FreezingRain",  "Freezing Rain",           "Freezing Rain",           "Frz Rain",   "FZRA",   Sky::Overcast,  1, 4,      0, 1},
    {"SleetSnow",     "Sleet and Snow",          "Sleet and Snow",          "Sleet/Snow", "PLSN",   Sky::Overcast,  0.5, 3,    0, 1.5},
    {"SleetRain",     "Rain and Sleet",          "Rain and Sleet",          "Rain/Sleet", "RAPL",   Sky::Overcast,  1, 5,      0, 2},
    {"SleetIce",      "Freezing Rain and Sleet", "Freezing Rain and Sleet", "FzRa/Sleet", "FZRAPL", Sky::Overcast,  1, 4,      0, 1},
    {"SnowIce",       "Snow and Freezing Rain",  "Snow and Freezing Rain",  "Snow/FzRa",  "FZRASN", Sky::Overcast,  0.5, 3,    0, 1},
}};
// clang-format on

// The visibilities a report gives, with their raw-report form.
struct VisibilityStep
{
    double miles;
    const char* text;
};
// Kept in ascending order, which VisibilityAtMost relies on.
const std::array<VisibilityStep, 17> VisibilitySteps = {{{0.25, "1/4SM"},
                                                         {0.5, "1/2SM"},
                                                         {0.75, "3/4SM"},
                                                         {1, "1SM"},
                                                         {1.25, "1 1/4SM"},
                                                         {1.5, "1 1/2SM"},
                                                         {1.75, "1 3/4SM"},
                                                         {2, "2SM"},
                                                         {2.5, "2 1/2SM"},
                                                         {3, "3SM"},
                                                         {4, "4SM"},
                                                         {5, "5SM"},
                                                         {6, "6SM"},
                                                         {7, "7SM"},
                                                         {8, "8SM"},
                                                         {9, "9SM"},
                                                         {10, "10SM"}}};

// Returns the last step whose miles are no more than the given value, allowing 1e-9 for rounding:
// 3.7 gives "3SM" and 12 gives "10SM". Anything below 0.25 still gives the first step, "1/4SM".
const VisibilityStep& VisibilityAtMost(double miles)
{
    const VisibilityStep* chosen = &VisibilitySteps.front();
    for (const VisibilityStep& step : VisibilitySteps)
    {
        if (step.miles <= miles + 1e-9)
            chosen = &step;
    }
    return *chosen;
}

// Picks a precipitation kind by temperature band: snow kinds at or below -1 °C, mixed kinds up to
// 2 °C, and rain kinds above that. A zero weight shuts a kind out, so blowing snow needs at least
// 20 mph of wind, and at 1.0 °C the three freezing-rain kinds cannot be chosen.
Weather PickPrecipitation(SampleDice& dice, double celsius, double windMph)
{
    if (celsius <= -1.0)
    {
        return dice.Pick<Weather>({{LightSnow, 4},
                                   {Snow, 2},
                                   {SnowShower, 2},
                                   {BlowingSnow, windMph >= 20 ? 3.0 : 0.0},
                                   {SnowAndWind, windMph >= 25 ? 2.0 : 0.0},
                                   {Thundersnow, 0.2}});
    }
    if (celsius <= 2.0)
    {
        const double freezing = celsius <= 0.5 ? 1.0 : 0.0;
        return dice.Pick<Weather>({{RainAndSnow, 3},
                                   {WintryMix, 2},
                                   {Sleet, 1.5},
                                   {SleetAndSnow, 1},
                                   {RainAndSleet, 1},
                                   {FreezingRain, 1.5 * freezing},
                                   {FreezingRainAndSleet, 0.7 * freezing},
                                   {SnowAndFreezingRain, 0.7 * freezing}});
    }
    // Thunder kinds are possible only above 15 °C, and showers get weight 3 above 8 °C but only
    // 0.5 below that.
    const double warm = celsius > 15.0 ? 1.0 : 0.0;
    return dice.Pick<Weather>({{LightRain, 3},
                               {Rain, 2},
                               {RainShower, celsius > 8.0 ? 3.0 : 0.5},
                               {Thunderstorm, 2 * warm},
                               {ThunderNearby, warm}});
}

Weather PickWeather(SampleDice& dice, double wetness, double celsius, double windMph, double localHour)
{
    const double dry = 1.0 - wetness;
    const Weather sky = dice.Pick<Weather>({{Fair, 4 * dry * dry},
                                            {PartlyCloudy, 3 * dry + 0.5},
                                            {MostlyCloudy, 1 + 2 * wetness},
                                            {Overcast, 0.3 + 2.5 * wetness},
                                            {Fog, 0.35},
                                            {Rain, 4 * wetness * wetness}});
    if (sky == Rain)
        return PickPrecipitation(dice, celsius, windMph);
    // Fog after 10 local time and above 15 °C is reported as haze instead.
    if (sky == Fog && localHour > 10.0 && celsius > 15.0)
        return Haze;
    return sky;
}

// Temperature of the day's curve at an hour: the low near dawn, the high in
// mid-afternoon.
double DiurnalTemperature(double low, double high, double hour)
{
    const double range = high - low;
    // A rising half cosine from the low at 6:00 to the high at 15:00: at 10:30 the factor is (1 -
    // cos(pi/2)) / 2 = 0.5, the midpoint.
    if (hour >= 6.0 && hour <= 15.0)
        return low + range * (1.0 - std::cos(std::numbers::pi * (hour - 6.0) / 9.0)) / 2.0;
    // The falling side spans the 15 hours from 15:00 to 6:00, so 3:00 is 12 hours past the high.
    // At 6:00 sinceHigh is 15 and the result is exactly the low, matching the rising side.
    const double sinceHigh = hour > 15.0 ? hour - 15.0 : hour + 9.0;
    return high - range * (1.0 - std::cos(std::numbers::pi * sinceHigh / 15.0)) / 2.0;
}

double PressureAt(double hours, double wetness, double stationShift)
{
    // The swing is 0.25 * (1 - 2 * noise): a noise of 0 gives +0.25 and a noise of 1 gives -0.25.
    // Dividing the hours by 30 makes the noise change over days rather than hours.
    const double swing = 0.25 * (1.0 - 2.0 * SmoothNoise(PressureSeed, hours / 30.0));
    return 30.0 + swing - 0.25 * wetness + stationShift;
}

std::string TemperatureGroup(double celsius)
{
    // Rounds to whole degrees and writes at least two digits, with an M for a negative value: -3.4
    // gives "M03" and 7.6 gives "08". -0.4 rounds to 0 and gives "00" with no M.
    const long whole = std::lround(celsius);
    return Printed("%s%02ld", whole < 0 ? "M" : "", std::labs(whole));
}

// The station's own identifier in the raw report: letters and digits only.
std::string StationText(const std::string& station)
{
    std::string text;
    for (const char c : station)
    {
        // Keeps at most 8 letters and digits, upper-cased, so "kord-1" becomes "KORD1". A name
        // with none of them becomes "XXXX".
        if (std::isalnum(static_cast<unsigned char>(c)) && text.size() < 8)
            text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return text.empty() ? "XXXX" : text;
}

// Calm wind is checked first, so the direction is ignored when there is no wind. 400 is the value
// SampleReport stores for variable wind. For 270 degrees at 15 knots with gusts to 25 the group is
// "27015G25KT".
std::string WindGroup(int knots, int gustKnots, double direction)
{
    if (knots == 0)
        return "00000KT";
    if (direction == 400.0)
        return Printed("VRB%02dKT", knots);
    const int degrees = static_cast<int>(direction);
    if (gustKnots > 0)
        return Printed("%03d%02dG%02dKT", degrees, knots, gustKnots);
    return Printed("%03d%02dKT", degrees, knots);
}

// Heights are written in hundreds of feet, cut down to the hundred: a 2500-foot ceiling gives
// "BKN025". Scattered cloud uses scatteredBase because its ceiling is -1.
std::string SkyGroup(Sky sky, int32_t ceiling, int scatteredBase)
{
    switch (sky)
    {
    case Sky::Clear:
        return "CLR";
    case Sky::Scattered:
        return Printed("SCT%03d", scatteredBase / 100);
    case Sky::Broken:
        return Printed("BKN%03d", ceiling / 100);
    case Sky::Overcast:
        return Printed("OVC%03d", ceiling / 100);
    case Sky::Obscured:
        return Printed("VV%03d", ceiling / 100);
    }
    // Reached only for a Sky value outside the five cases.
    return std::string();
}

// The report in the coded form of a real one, marked as sample data.
std::string RawReport(const std::string& station, const testsupport::ReportRecord& report, int windKnots,
                      int gustKnots, const VisibilityStep& visibility, const ObservedWeather& weather,
                      int scatteredBase, double pressure)
{
    // The day-and-time group is taken in UTC from observedAt, so an observation at 14:53 on the
    // 5th gives "051453Z".
    const std::chrono::sys_seconds instant{std::chrono::seconds{report.observedAt}};
    const std::chrono::sys_days date = std::chrono::floor<std::chrono::days>(instant);
    const std::chrono::hh_mm_ss<std::chrono::seconds> time{instant - date};
    const unsigned dayOfMonth = static_cast<unsigned>(std::chrono::year_month_day{date}.day());

    std::string text = StationText(station);
    text += Printed(" %02u%02d%02dZ ", dayOfMonth, static_cast<int>(time.hours().count()),
                    static_cast<int>(time.minutes().count()));
    text += WindGroup(windKnots, gustKnots, report.windDirection);
    text += std::string(" ") + visibility.text;
    // Rows with an empty present-weather group add no group at all.
    if (weather.metarWeather[0] != '\0')
        text += std::string(" ") + weather.metarWeather;
    text += " " + SkyGroup(weather.sky, report.ceiling, scatteredBase);
    text += " " + TemperatureGroup(report.temperature) + "/" + TemperatureGroup(report.dewpoint);
    // The pressure goes in hundredths, so 29.87 gives "A2987".
    text += Printed(" A%04ld", std::lround(pressure * 100.0));
    return text + " RMK SAMPLE DATA";
}

} // namespace

testsupport::ReportRecord SampleReport(const std::string& station, int64_t now)
{
    // Observations fall at minute 53, so the report is the latest xx:53 at or before now. For now
    // at 10:20 the shifted time is 9:27, the hour index is 9 and observedAt is 9:53.
    const int64_t minuteShift = ObservationMinute * 60;
    const int64_t hourIndex = FloorDivide(now - minuteShift, SecondsPerHour);
    const int64_t observedAt = hourIndex * SecondsPerHour + minuteShift;
    const double hours = static_cast<double>(observedAt) / SecondsPerHour;

    const uint64_t seed = HashText(station);
    // What belongs to the station whatever the hour: its climate and its
    // barometer's small offset.
    SampleDice stationDice(seed);
    // The station's dice give the same latitude, warmth and pressure offset every hour: up to 5
    // degrees of latitude either side of 41, and up to 3 degrees warmer or colder.
    const double latitude = StationLatitude + stationDice.Uniform(-5.0, 5.0);
    const double warmth = stationDice.Uniform(-3.0, 3.0);
    const double pressureShift = stationDice.Uniform(-0.03, 0.03);
    // Adding the hour index changes every draw from this point on each hour but keeps them fixed
    // within the hour.
    SampleDice dice(seed, {hourIndex});

    const LocalClock clock = LocalTime(observedAt, StationLongitude);
    const double wetness = Wetness(ObservationRegion, hours);
    double high = 0;
    double low = 0;
    NormalHighLow(latitude, clock.dayOfYear, high, low);
    const double departure = Departure(ObservationRegion, static_cast<double>(clock.dayNumber) + clock.hour / 24.0);
    // Both the high and the low move together by the regional departure at this moment plus the
    // station's own warmth.
    high += departure + warmth;
    low += departure + warmth;
    // Clouds keep the afternoon cooler and the night warmer.
    const double middle = (high + low) / 2.0;
    // Wetness pulls the curve toward its middle. With low 40, high 60 and wetness 0.6, the damping
    // is 0.7, so the 15:00 reading is 50 + 10 * 0.7 = 57 before the ±1.5 noise.
    const double damping = 1.0 - 0.5 * wetness;
    const double fahrenheit = middle + (DiurnalTemperature(low, high, clock.hour) - middle) * damping +
                              dice.Uniform(-1.5, 1.5);
    // Rounded to tenths of a degree Celsius before the weather and dewpoint use it.
    const double celsius = std::round(FahrenheitToCelsius(fahrenheit) * 10.0) / 10.0;

    // Wetter weather raises the wind by up to 12 knots, and calm is possible only with a chance of
    // 8 % scaled by dryness.
    int windKnots = static_cast<int>(std::lround(dice.Uniform(0.0, 12.0) + 12.0 * wetness));
    if (dice.Chance(0.08 * (1.0 - wetness)))
        windKnots = 0;
    // Only light winds of 1 to 6 knots can be variable, 12 % of the time.
    const bool variable = windKnots > 0 && windKnots <= 6 && dice.Chance(0.12);
    const int direction = 10 * dice.Whole(1, 36);
    // Gusts appear only at 14 knots or more, 45 % of the time, and add Whole(6, 14) knots to the
    // wind.
    const int gustKnots = windKnots >= 14 && dice.Chance(0.45) ? windKnots + dice.Whole(6, 14) : 0;
    const double knotsToMph = 1.150779;
    // The record stores wind and gusts in mph, while the raw report keeps them in knots.
    const double windMph = windKnots * knotsToMph;

    const Weather kind = PickWeather(dice, wetness, celsius, windMph, clock.hour);
    const ObservedWeather& weather = WeatherTable[kind];

    testsupport::ReportRecord report;
    report.intervalSeconds = UpdateIntervalSeconds;
    report.downloadAt = now;
    report.expiresAt = observedAt + ReportValidity;
    report.observedAt = observedAt;
    report.ldlConditions = weather.ldlConditions;
    report.conditions = weather.conditions;
    report.icon = weather.icon;
    report.tableConditions = weather.tableConditions;

    report.temperature = celsius;
    // Dry air is drier still in the cold.
    const double spread = dice.Uniform(weather.spreadLow, weather.spreadHigh) * (celsius < 0.0 ? 0.6 : 1.0);
    report.dewpoint = std::round((celsius - spread) * 10.0) / 10.0;

    report.windSpeed = windMph;
    // 0 for calm and 400 for variable, the value WindGroup looks for.
    report.windDirection = windKnots == 0 ? 0.0 : (variable ? 400.0 : static_cast<double>(direction));
    report.windGust = gustKnots * knotsToMph;

    const VisibilityStep& visibility =
        VisibilityAtMost(dice.Uniform(weather.visibilityLow, weather.visibilityHigh + 0.25));
    report.visibility = visibility.miles;

    // Needed only for the scattered cover group, since a scattered sky reports no ceiling.
    int scatteredBase = 0;
    switch (weather.sky)
    {
    case Sky::Clear:
        // -1 is stored for every sky with no ceiling.
        report.ceiling = -1;
        break;
    case Sky::Scattered:
        report.ceiling = -1;
        scatteredBase = 100 * dice.Whole(35, 120);
        break;
    case Sky::Broken:
        report.ceiling = 100 * dice.Whole(25, 90);
        break;
    case Sky::Overcast:
        report.ceiling = 100 * (weather.metarWeather[0] != '\0' ? dice.Whole(6, 30) : dice.Whole(7, 45));
        break;
    case Sky::Obscured:
        // For fog the ceiling is the vertical visibility, 100 to 500 feet.
        report.ceiling = 100 * dice.Whole(1, 5);
        break;
    }

    const double pressure = PressureAt(hours, wetness, pressureShift);
    // The tendency compares with the pressure three hours earlier, using that hour's wetness. A
    // rise of more than 0.02 gives "R", a fall of more than 0.02 gives "F", and anything between
    // gives "S".
    const double before = PressureAt(hours - 3.0, Wetness(ObservationRegion, hours - 3.0), pressureShift);
    report.pressure = Printed("%.2f", pressure);
    report.pressureTendency = pressure - before > 0.02 ? "R" : (pressure - before < -0.02 ? "F" : "S");

    report.rawData = RawReport(station, report, windKnots, gustKnots, visibility, weather, scatteredBase, pressure);
    return report;
}

// The dice depend only on the station, so a station always gets the same word. About one station
// in six has 0x0004 cleared from the mask 0x00FF.
uint16_t SampleStationFlags(const std::string& station)
{
    SampleDice dice(HashText(station), {1});
    const uint16_t all = 0x00FF;
    return dice.Chance(1.0 / 6.0) ? static_cast<uint16_t>(all & ~0x0004) : all;
}

} // namespace sampledata
