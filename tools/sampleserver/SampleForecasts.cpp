/*
 * Builds sample forecast periods. ForecastDay derives a local day's high, low and outlook from the
 * climate model, a per-place seed and per-day dice. Period turns that into a
 * testsupport::ForecastPeriod through OutlookTable, and NextPeriodBy picks today or tomorrow by
 * the local hour. The batch entry point shares one clock among all its positions; every readable
 * period expires six hours after now.
 */
#include "SampleForecasts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "Printed.h"
#include "SampleClimate.h"
#include "SampleDice.h"

namespace sampledata {

namespace {

// Every readable period expires this long after now.
constexpr int64_t PeriodValidity = 6 * SecondsPerHour;
// From this local hour on, the next period is tonight and tomorrow.
constexpr double AfternoonHour = 14.0;

struct ForecastWeather
{
    const char* image;
    const char* forecast; // wraps into two lines of at most ten characters
    const char* abbreviation;
};

// Indexes OutlookTable, so the order must match its rows; the value plus one is sent as code16.
enum Outlook
{
    Sunny,
    PartlyCloudy,
    MostlyCloudy,
    Cloudy,
    Windy,
    Fog,
    Showers,
    ScatteredShowers,
    Rain,
    IsolatedStorms,
    ScatteredStorms,
    Storms,
    Snow,
    SnowShowers,
    Flurries,
    BlowingSnow,
    RainAndSnow,
    WintryMix,
    Sleet,
    FreezingRain,
    OutlookCount
};

// clang-format off
const std::array<ForecastWeather, OutlookCount> OutlookTable = {{
    {"Clear1",          "Sunny",              "SUNNY"},
    {"PartlyCloudy1",   "Partly Cloudy",      "PCLOUDY"},
    {"MostlyCloudy1",   "Mostly Cloudy",      "MCLOUDY"},
    {"Cloudy",          "Cloudy",             "CLOUDY"},
    {"Windy",           "Windy",              "WINDY"},
    {"Fog",             "Morning Fog",        "FOG"},
    {"Showers",         "Showers",            "SHOWERS"},
    {"ScatShowers",     "Scattered Showers",  "SCT SHWRS"},
    {"Rain",            "Rain",               "RAIN"},
    {"IsolatedTStorms", "Isolated T'Storms",  "ISO TSTMS"},
    {"ScatTStorms",     "Scattered T'Storms", "SCT TSTMS"},
    {"TStorm",          "T'Storms",           "TSTORMS"},
    {"Snow",            "Snow",               "SNOW"},
    {"SnowShowers",     "Snow Showers",       "SNOW SHWR"},
    {"ScatSnowShowers", "Scattered Flurries", "FLURRIES"},
    {"BlowSnow",        "Blowing Snow",       "BLSNOW"},
    {"RainSnow",        "Rain and Snow",      "RAIN/SNOW"},
    {"Mix",             "Wintry Mix",         "MIX"},
    {"Sleet",           "Sleet",              "SLEET"},
    {"FreezingRain",    "Freezing Rain",      "FZ RAIN"},
}};
// clang-format on

Outlook PickPrecipitation(SampleDice& dice, double averageFahrenheit)
{
    // At or below 30 F only snow types come up, up to 36 F mixed precipitation, and above 60 F
    // thunderstorms too.
    if (averageFahrenheit <= 30.0)
        return dice.Pick<Outlook>({{Snow, 3}, {SnowShowers, 2}, {Flurries, 3}, {BlowingSnow, 1}});
    if (averageFahrenheit <= 36.0)
        return dice.Pick<Outlook>({{RainAndSnow, 3}, {WintryMix, 2}, {Sleet, 1}, {FreezingRain, 1}});
    // Below 61 F the storm weights are 0, and Pick never chooses those.
    const double warm = averageFahrenheit > 60.0 ? 1.0 : 0.0;
    return dice.Pick<Outlook>({{Rain, 3},
                               {Showers, 2},
                               {ScatteredShowers, 3},
                               {ScatteredStorms, 3 * warm},
                               {IsolatedStorms, 2 * warm},
                               {Storms, 2 * warm}});
}

// The forecast of one local day at a position: its high, the following
// night's low and its weather.
struct DayForecast
{
    long high = 0;
    long low = 0;
    Outlook outlook = Sunny;
};

DayForecast ForecastDay(double latitude, double longitude, int64_t dayNumber)
{
    const int64_t region = RegionOf(latitude, longitude);
    // The seed depends on the position rounded to hundredths, so 41.001 and 41.004 forecast alike.
    const uint64_t seed = HashText(Printed("%.2f,%.2f", latitude, longitude));
    // A place a little warmer or cooler than its neighbours, every day.
    const double warmth = SampleDice(seed).Uniform(-2.0, 2.0);
    // Each day of a place rolls its own numbers.
    SampleDice dice(seed, {dayNumber});

    // Noon UTC of the day number, used only for its day of the year.
    const LocalClock noon = LocalTime(dayNumber * SecondsPerDay + 12 * SecondsPerHour, 0.0);
    double high = 0;
    double low = 0;
    NormalHighLow(latitude, noon.dayOfYear, high, low);
    // Wetness at noon of the day, in hours since 1970.
    const double wetness = Wetness(region, static_cast<double>(dayNumber) * 24.0 + 12.0);
    const double shift = Departure(region, static_cast<double>(dayNumber)) + warmth;
    // Wet days are cooler by day and milder at night: wetness 1 takes 4 F off the high and adds 3
    // F to the low.
    high += shift - 4.0 * wetness + dice.Uniform(-2.0, 2.0);
    low += shift + 3.0 * wetness + dice.Uniform(-2.0, 2.0);
    // Keeps the low at least 4 degrees under the high after the random nudges.
    low = std::min(low, high - 4.0);

    DayForecast day;
    day.high = std::lround(high);
    day.low = std::lround(low);
    const double dry = 1.0 - wetness;
    // Dry days favour sun. At wetness 1, Sunny weighs 0 and Rain 5 against MostlyCloudy 3, Cloudy
    // 2.3, PartlyCloudy 0.5, Windy 0.3 and Fog 0.15.
    day.outlook = dice.Pick<Outlook>({{Sunny, 4 * dry * dry},
                                      {PartlyCloudy, 3 * dry + 0.5},
                                      {MostlyCloudy, 1 + 2 * wetness},
                                      {Cloudy, 0.3 + 2 * wetness},
                                      {Windy, 0.3},
                                      {Fog, 0.15},
                                      {Rain, 5 * wetness * wetness}});
    // Rain stands for any precipitation here and is refined by the day's mean temperature.
    if (day.outlook == Rain)
        day.outlook = PickPrecipitation(dice, (high + low) / 2.0);
    return day;
}

// high and low are passed apart from the day, so the afternoon period can pair tomorrow's high
// with tonight's low.
testsupport::ForecastPeriod Period(const DayForecast& weather, long high, long low, int64_t dayNumber,
                                   int64_t expiresAt)
{
    const ForecastWeather& entry = OutlookTable[weather.outlook];
    testsupport::ForecastPeriod period;
    period.high = Printed("%ld", high);
    period.low = Printed("%ld", low);
    period.image = entry.image;
    period.forecast = entry.forecast;
    period.abrevForecast = entry.abbreviation;
    period.day = WeekdayName(dayNumber);
    period.early90sImage = entry.image;
    // Codes start at 1 and follow Outlook order.
    period.code16 = static_cast<uint16_t>(weather.outlook + 1);
    period.badData = false;
    period.expiresAt = expiresAt;
    return period;
}

// The next period at the position as the local clock at clockLongitude
// chooses it.
testsupport::ForecastPeriod NextPeriodBy(double latitude, double longitude, double clockLongitude, int64_t now,
                                         bool& highFirst)
{
    const LocalClock clock = LocalTime(now, clockLongitude);
    const DayForecast today = ForecastDay(latitude, longitude, clock.dayNumber);
    // Before 14:00 local time the period is today; from then on it is tomorrow's high with
    // tonight's low, taken from today.
    highFirst = clock.hour < AfternoonHour;
    if (highFirst)
        return Period(today, today.high, today.low, clock.dayNumber, now + PeriodValidity);
    const DayForecast tomorrow = ForecastDay(latitude, longitude, clock.dayNumber + 1);
    return Period(tomorrow, tomorrow.high, today.low, clock.dayNumber + 1, now + PeriodValidity);
}

bool ParseDegrees(const std::string& text, double limit, double& value)
{
    // Empty text or text over 32 characters is refused before strtod.
    if (text.empty() || text.size() > 32)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The whole text must convert, without a range error, to a finite value no further than limit
    // from zero.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value) && std::fabs(value) <= limit;
}

} // namespace

bool ParsePosition(const std::string& text, double& latitude, double& longitude)
{
    // Expects "latitude,longitude"; everything after the first comma must be one number.
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    return ParseDegrees(text.substr(0, comma), 90.0, latitude) &&
           ParseDegrees(text.substr(comma + 1), 180.0, longitude);
}

testsupport::ForecastPeriod SampleNextPeriod(double latitude, double longitude, int64_t now, bool& highFirst)
{
    // The place's own longitude sets its clock.
    return NextPeriodBy(latitude, longitude, longitude, now, highFirst);
}

std::vector<testsupport::ForecastPeriod> SampleBatchPeriods(const std::vector<std::string>& positions, int64_t now,
                                                            bool& highFirst)
{
    std::vector<testsupport::ForecastPeriod> nodes;
    // The first position that can be read chooses the period for all: the
    // reply has one HighFirst flag, and the screens name one day for it.
    std::optional<double> clockLongitude;
    double latitude = 0;
    double longitude = 0;
    for (const std::string& position : positions)
    {
        if (!ParsePosition(position, latitude, longitude))
        {
            // Keeps the nodes in step with the positions.
            testsupport::ForecastPeriod unknown;
            unknown.badData = true;
            unknown.expiresAt = now;
            nodes.push_back(unknown);
            continue;
        }
        // Later positions use the first one's clock, so every call sets highFirst alike.
        if (!clockLongitude)
            clockLongitude = longitude;
        nodes.push_back(NextPeriodBy(latitude, longitude, *clockLongitude, now, highFirst));
    }
    // With no readable position highFirst is still set, to true.
    if (!clockLongitude)
        highFirst = true;
    return nodes;
}

std::vector<testsupport::ForecastPeriod> SampleExtendedPeriods(double latitude, double longitude, int64_t now)
{
    const LocalClock clock = LocalTime(now, longitude);
    std::vector<testsupport::ForecastPeriod> periods;
    for (size_t i = 0; i < ExtendedDays; ++i)
    {
        // Consecutive local days, starting ExtendedFirstDay days after the local today.
        const int64_t dayNumber = clock.dayNumber + ExtendedFirstDay + static_cast<int64_t>(i);
        const DayForecast day = ForecastDay(latitude, longitude, dayNumber);
        // Each day keeps its own high and low, and all share one expiry.
        periods.push_back(Period(day, day.high, day.low, dayNumber, now + PeriodValidity));
    }
    return periods;
}

} // namespace sampledata
