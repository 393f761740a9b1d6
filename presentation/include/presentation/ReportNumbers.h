// Numbers of the downloaded reports and forecasts as the screens show them:
// whole degrees Fahrenheit and other whole values in 16 bits, humidity in 8.
// The values come from the data server as doubles, so every conversion
// clamps to its type's range (a wild value shows as the type's limit instead
// of wrapping round) and a NaN counts as 0.
#pragma once

#include <cstdint>

// Rounded half away from zero, clamped to -32768..32767.
int16_t ClampToInt16(double value);
// Rounded half away from zero, clamped to 0..255.
uint8_t ClampToUInt8(double value);
// Degrees Celsius as whole degrees Fahrenheit (times 9, divided by 5, plus
// 32), rounded half away from zero and clamped to 16 bits.
int16_t CelsiusToFahrenheit16(double celsius);
