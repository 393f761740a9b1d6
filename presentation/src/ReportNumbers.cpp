// Clamped whole numbers of the reports.
#include "presentation/ReportNumbers.h"

#include <cmath>
#include <limits>

namespace
{

// Rounds half away from zero, then saturates at the range of Integer, and NaN gives 0. For
// example, with uint8_t, 255.6 rounds to 256 and gives 255.
template <class Integer>
Integer RoundAndClamp(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    constexpr double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<Integer>::max());
    // The limits are compared as doubles before any cast, since casting an out-of-range double to
    // an integer is undefined behaviour.
    if (rounded <= lowest)
        return std::numeric_limits<Integer>::min();
    if (rounded >= highest)
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(rounded);
}

} // namespace

int16_t ClampToInt16(double value)
{
    return RoundAndClamp<int16_t>(value);
}

uint8_t ClampToUInt8(double value)
{
    return RoundAndClamp<uint8_t>(value);
}

int16_t CelsiusToFahrenheit16(double celsius)
{
    // For example, 37.5 °C becomes 99.5 and rounds to 100.
    return ClampToInt16(celsius * 9.0 / 5.0 + 32.0);
}
