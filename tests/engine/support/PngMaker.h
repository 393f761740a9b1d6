// Test helper: PNG bytes made in memory.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <lodepng.h>

#include "foundation/Color.h"
#include "foundation/Text.h"

namespace EngineTest
{

// An RGBA PNG whose rows are the given colours from the top, each row
// filled with one colour; extra rows repeat the last colour.
inline std::vector<uint8_t> MakePng(unsigned width, unsigned height,
                                    const std::vector<RGBAColor>& rowColors)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (unsigned y = 0; y < height; ++y)
    {
        const RGBAColor c = rowColors.empty() ? RGBAColor(0, 0, 0, 255)
                                              : rowColors[y < rowColors.size() ? y : rowColors.size() - 1];
        for (unsigned x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    std::vector<uint8_t> png;
    lodepng::encode(png, pixels, width, height);
    return png;
}

// Writes the bytes to the file; a set-up that cannot write fails loudly.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const OpResult written = WriteFile(path, bytes);
    if (!written.success)
        throw std::runtime_error("cannot write " + path + ": " + written.errorText);
}

} // namespace EngineTest
