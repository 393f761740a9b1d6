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

// A 4 x 4 interlaced RGBA header followed by a suggested-palette (sPLT)
// chunk that announces `announced` bytes and holds one: 42 bytes that ask a
// reader to make room for the whole announced chunk before it finds the
// data missing.
inline std::vector<uint8_t> PngAnnouncingChunkOf(uint32_t announced)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto put32 = [&png](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<uint8_t>(value >> shift));
    };
    put32(13);
    const size_t header = png.size();
    // 4 x 4, 8-bit RGBA, Adam7.
    png.insert(png.end(), {'I', 'H', 'D', 'R', 0, 0, 0, 4, 0, 0, 0, 4, 8, 6, 0, 0, 1});
    put32(lodepng_crc32(png.data() + header, png.size() - header));
    put32(announced);
    png.insert(png.end(), {'s', 'P', 'L', 'T', 'x'});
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
