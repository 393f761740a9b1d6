// The made-up climate behind the sample data: normal highs and lows by
// latitude and season, a departure from normal and a wetness that drift
// slowly from day to day and are shared by a whole region, and the calendar
// of a place. Nothing here is measured: it only has to look plausible.
#pragma once

#include <cstdint>
#include <string>

namespace sampledata {

constexpr int64_t SecondsPerHour = 3600;
constexpr int64_t SecondsPerDay = 86400;

// a / b rounded towards minus infinity (b > 0).
int64_t FloorDivide(int64_t a, int64_t b);

// The wall clock of a place, from its longitude (one hour per 15 degrees,
// no daylight saving time).
struct LocalClock
{
    int64_t dayNumber = 0; // days since 1970-01-01 of the local date
    int dayOfYear = 1;     // 1 to 366
    double hour = 0;       // 0 to 24, with fractions
};
LocalClock LocalTime(int64_t utcSeconds, double longitude);

// "Sunday" to "Saturday".
std::string WeekdayName(int64_t dayNumber);

// A value in [0, 1) that varies smoothly with position (knots one unit
// apart), the same for the same seed and position.
double SmoothNoise(uint64_t seed, double position);

// Region keys: places in one region share their departure from normal and
// their wetness. Observations, whose place the server does not know, share
// one region.
int64_t RegionOf(double latitude, double longitude);
constexpr int64_t ObservationRegion = 0;

// Normal high and low of a day of the year at a latitude, degrees Fahrenheit.
void NormalHighLow(double latitude, int dayOfYear, double& high, double& low);
// The region's departure from normal on a day, degrees Fahrenheit (-9 to 9).
double Departure(int64_t region, double dayNumber);
// The region's wetness at a time given in hours since 1970: 0 dry and clear,
// 1 stormy.
double Wetness(int64_t region, double hours);

double FahrenheitToCelsius(double fahrenheit);

} // namespace sampledata
