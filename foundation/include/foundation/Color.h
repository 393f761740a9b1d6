#pragma once

#include <cstdint>

// A colour of four unsigned bytes; the engine turns each into byte / 255.0.
struct RGBAColor
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr RGBAColor() = default;
    constexpr RGBAColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}

    constexpr bool operator==(const RGBAColor&) const = default;
};
