// Test helper: an RGBA picture read back from a texture or decoded from a
// file, top row first, with pixel look-ups and counts for the checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Color.h"

namespace EngineTest
{

struct Shot
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    RGBAColor At(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return RGBAColor(p[0], p[1], p[2], p[3]);
    }

    // Pixels of exactly this colour in [x0, x1) x [y0, y1).
    int Count(const RGBAColor& c, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += At(x, y) == c;
        return n;
    }

    // Pixels of any other colour in [x0, x1) x [y0, y1).
    int CountOther(const RGBAColor& c, int x0, int y0, int x1, int y1) const
    {
        return (x1 - x0) * (y1 - y0) - Count(c, x0, y0, x1, y1);
    }
};

} // namespace EngineTest
