/*
 * Computes the made-up climate. Calendar helpers turn UTC seconds into a local day and hour.
 * SmoothNoise interpolates between seeded random knots, and Departure and Wetness apply it to a
 * region key from RegionOf, each with its own seed, so places in one cell drift together.
 */
#include "SampleClimate.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>

#include "SampleDice.h"

namespace sampledata {

namespace {

// Distinct seeds keep a region's departure and its wetness from following the same curve.
constexpr uint64_t DepartureSeed = 0x5D1E7A9C03B4F261ull;
constexpr uint64_t WetnessSeed = 0x1B86D2F04E9A3C75ull;

} // namespace

int64_t FloorDivide(int64_t a, int64_t b)
{
    // Integer division truncates towards zero, so one is subtracted when the remainder is
    // negative. For example, -1 / 86400 gives 0 - 1 = -1.
    return a / b - ((a % b) < 0 ? 1 : 0);
}

LocalClock LocalTime(int64_t utcSeconds, double longitude)
{
    // Longitude -93 gives round(-6.2) = -6 hours; the result is clamped to offsets from -12 to
    // +14.
    const int64_t offsetHours = std::clamp<int64_t>(std::llround(longitude / 15.0), -12, 14);
    const int64_t local = utcSeconds + offsetHours * SecondsPerHour;
    LocalClock clock;
    clock.dayNumber = FloorDivide(local, SecondsPerDay);
    clock.hour = static_cast<double>(local - clock.dayNumber * SecondsPerDay) / SecondsPerHour;
    const std::chrono::sys_days day{std::chrono::days{clock.dayNumber}};
    const std::chrono::year_month_day date{day};
    const std::chrono::sys_days newYear{date.year() / std::chrono::January / 1};
    // Counted from January 1 of the local date's own year, so New Year's Day is 1.
    clock.dayOfYear = static_cast<int>((day - newYear).count()) + 1;
    return clock;
}

std::string WeekdayName(int64_t dayNumber)
{
    static const std::array<const char*, 7> names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
    const std::chrono::weekday weekday{std::chrono::sys_days{std::chrono::days{dayNumber}}};
    // c_encoding is 0 for Sunday, which matches the order of the array.
    return names[weekday.c_encoding()];
}

double SmoothNoise(uint64_t seed, double position)
{
    const double knot = std::floor(position);
    const double t = position - knot;
    // Each whole-number knot rolls its value from the seed and the knot alone, so a position
    // always gives the same result.
    const double before = SampleDice(seed, {static_cast<int64_t>(knot)}).Uniform(0.0, 1.0);
    const double after = SampleDice(seed, {static_cast<int64_t>(knot) + 1}).Uniform(0.0, 1.0);
    // Cosine easing: no kinks where one knot hands over to the next.
    const double ease = (1.0 - std::cos(std::numbers::pi * t)) / 2.0;
    // At t = 0.5 the ease is 0.5, the midpoint; at t = 0 and t = 1 its slope is zero.
    return before + (after - before) * ease;
}

int64_t RegionOf(double latitude, double longitude)
{
    // Cells of 6 degrees: a home city and its regional cities mostly share one.
    const int64_t row = static_cast<int64_t>(std::floor(latitude / 6.0));
    const int64_t column = static_cast<int64_t>(std::floor(longitude / 6.0));
    // The offsets make the row and column non-negative for any valid position, and the leading 1
    // keeps every key above ObservationRegion (0).
    return 1 + (row + 100) * 1000 + (column + 200);
}

void NormalHighLow(double latitude, int dayOfYear, double& high, double& low)
{
    // A continental climate: warm and even near the tropics, cold winters
    // and large swings further north. Southern latitudes take the opposite
    // season.
    const double distance = std::clamp(std::fabs(latitude), 22.0, 52.0) - 25.0;
    const double mean = 88.0 - 1.75 * distance;
    const double swing = std::max(3.0, 5.0 + 1.4 * distance);
    const double phase = latitude < 0 ? 182.6 : 0.0;
    // season is 1 at day 15, giving high = mean - swing with the low 20 below it; half a year
    // later it is -1, with the low 14 below.
    const double season = std::cos(2.0 * std::numbers::pi * (dayOfYear - 15.0 + phase) / 365.25);
    high = mean - swing * season;
    low = high - (17.0 + 3.0 * season);
}

double Departure(int64_t region, double dayNumber)
{
    // Noise in [0, 1) is scaled to [-9, 9), with knots every three days.
    return -9.0 + 18.0 * SmoothNoise(DepartureSeed ^ static_cast<uint64_t>(region), dayNumber / 3.0);
}

double Wetness(int64_t region, double hours)
{
    // Weather systems take about a day and a half to pass.
    const double noise = SmoothNoise(WetnessSeed ^ static_cast<uint64_t>(region), hours / 36.0);
    // Squaring leans towards dry weather: a noise of 0.5 gives only 0.25.
    return noise * noise;
}

double FahrenheitToCelsius(double fahrenheit)
{
    return (fahrenheit - 32.0) * 5.0 / 9.0;
}

} // namespace sampledata
