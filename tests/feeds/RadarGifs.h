// Radar mosaics for the radar tests, written with giflib's encoder: a global
// colour table that holds the radar server's echo colours, a picture filled
// by the caller, optional noise rows that keep the file above the size of a
// malformed reply, and time stamps relative to now.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <glm/vec2.hpp>

#include "engine/support/GifWriting.h"
#include "foundation/Color.h"
#include "foundation/DateTime.h"

namespace radartest {

// The mosaic's colour table: index 0 the map background (no echo), 1 to 16
// the server's echo colours in the order of the recolouring table, 17 to 31
// further non-echo colours.
enum MosaicIndex : uint8_t
{
    Background = 0,
    Below5 = 1,   // 227, 227, 227
    Dbz5 = 2,     // 4, 233, 231
    Dbz10 = 3,    // 1, 159, 244
    Dbz15 = 4,    // 3, 0, 244
    Green1 = 5,   // 2, 253, 2     -> own 1
    Green2 = 6,   // 1, 197, 1     -> own 1
    Green3 = 7,   // 0, 142, 0     -> own 2
    Yellow = 8,   // 253, 248, 2   -> own 3
    Gold = 9,     // 229, 188, 0   -> own 4
    Orange = 10,  // 253, 139, 0   -> own 5
    Red1 = 11,    // 253, 0, 0     -> own 5
    Red2 = 12,    // 212, 0, 0     -> own 6
    Red3 = 13,    // 188, 0, 0     -> own 7
    Magenta = 14, // 248, 0, 253   -> own 7
    Purple = 15,  // 152, 84, 198  -> own 7
    White = 16,   // 253, 253, 253 -> own 7
    FirstOther = 17,
};

inline std::vector<RGBAColor> MosaicColors()
{
    std::vector<RGBAColor> colors = {
        RGBAColor(0, 0, 0, 255),       RGBAColor(227, 227, 227, 255), RGBAColor(4, 233, 231, 255),
        RGBAColor(1, 159, 244, 255),   RGBAColor(3, 0, 244, 255),     RGBAColor(2, 253, 2, 255),
        RGBAColor(1, 197, 1, 255),     RGBAColor(0, 142, 0, 255),     RGBAColor(253, 248, 2, 255),
        RGBAColor(229, 188, 0, 255),   RGBAColor(253, 139, 0, 255),   RGBAColor(253, 0, 0, 255),
        RGBAColor(212, 0, 0, 255),     RGBAColor(188, 0, 0, 255),     RGBAColor(248, 0, 253, 255),
        RGBAColor(152, 84, 198, 255),  RGBAColor(253, 253, 253, 255),
    };
    for (int i = 17; i < 32; ++i)
        colors.emplace_back(static_cast<uint8_t>(100 + i), static_cast<uint8_t>(60 + i), static_cast<uint8_t>(30 + i),
                            255);
    return colors;
}

// The own palette's colour for the echo indices 5 to 16.
inline RGBAColor OwnColor(int own)
{
    static const RGBAColor palette[8] = {
        RGBAColor(49, 210, 22, 255), RGBAColor(28, 138, 18, 255), RGBAColor(20, 90, 15, 255),
        RGBAColor(10, 40, 10, 255),  RGBAColor(196, 179, 70, 255), RGBAColor(190, 72, 19, 255),
        RGBAColor(171, 14, 14, 255), RGBAColor(115, 31, 4, 255),
    };
    return palette[own];
}

// A mosaic of width x height pixels: pixel(x, y) gives each index; the last
// noiseRows rows hold pseudo-random non-echo colours instead (they make the
// file large, as real mosaics are).
inline std::vector<uint8_t> MakeMosaic(int width, int height, const std::function<uint8_t(int, int)>& pixel,
                                       int noiseRows = 0)
{
    std::vector<uint8_t> raster(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
    {
        const bool noise = y >= height - noiseRows;
        for (int x = 0; x < width; ++x)
        {
            uint8_t index = 0;
            if (noise)
            {
                state = state * 1664525u + 1013904223u;
                index = static_cast<uint8_t>(FirstOther + (state >> 24) % 15);
            }
            else
            {
                index = pixel(x, y);
            }
            raster[static_cast<size_t>(y) * width + x] = index;
        }
    }
    std::vector<uint8_t> bytes;
    GifFileType* gif = EngineTest::OpenGifWriter(bytes, width, height, MosaicColors());
    EngineTest::AddGifImage(gif, 0, 0, width, height, raster);
    EngineTest::SpewGif(gif);
    return bytes;
}

// The bytes padded after the GIF's trailer to exactly size bytes (the reader
// stops at the trailer).
inline std::vector<uint8_t> PaddedTo(std::vector<uint8_t> bytes, size_t size)
{
    if (bytes.size() > size)
        throw std::runtime_error("GIF already larger than the padded size");
    bytes.resize(size, 0);
    return bytes;
}

// Mosaics at half the map's resolution: one picture pixel is two map pixels.
constexpr int HalfWidth = 3533;
constexpr int HalfHeight = 2124;

// Denver, with an offset that puts the view's origin on even map pixels
// (2296, 1532), and the crop of that view in a half-resolution mosaic:
// (2296 / 2, (1532 - 194) / 2).
inline const glm::vec2 Denver(-104.9903f, 39.7392f);
inline const glm::ivec2 DenverCrop(1148, 669);

// Each echo index i (1 to 16) fills a 10 x 10 block at crop column 15 i,
// crop rows 10 to 19; the rest is map background.
inline uint8_t EchoBlocks(int x, int y, glm::ivec2 crop)
{
    const int cx = x - crop.x;
    const int cy = y - crop.y;
    if (cy < 10 || cy >= 20 || cx < 15)
        return Background;
    const int index = cx / 15;
    if (index > 16 || cx % 15 >= 10)
        return Background;
    return static_cast<uint8_t>(index);
}

// A half-resolution mosaic with the echo blocks under the Denver view,
// large enough to be accepted.
inline const std::vector<uint8_t>& DenverMosaic()
{
    static const std::vector<uint8_t> bytes =
        MakeMosaic(HalfWidth, HalfHeight, [](int x, int y) { return EchoBlocks(x, y, DenverCrop); }, 100);
    return bytes;
}

// A small mosaic for the loop tests (about a tenth of the map's resolution).
inline const std::vector<uint8_t>& SmallMosaic()
{
    static const std::vector<uint8_t> bytes = MakeMosaic(707, 425, [](int, int) { return Background; }, 250);
    return bytes;
}

// A frame stamp of the mosaic list for the minute that lies `age` before the
// given instant (seconds cut off), and its time point.
struct Stamp
{
    std::string text;
    std::chrono::system_clock::time_point time;
};

inline Stamp StampAt(std::chrono::system_clock::time_point instant)
{
    const DateTime fields(std::chrono::floor<std::chrono::minutes>(instant));
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d", fields.year, fields.month, fields.day, fields.hour,
                  fields.minute);
    return Stamp{text, fields.timePoint};
}

inline std::string FramePath(const Stamp& stamp)
{
    return "/ridge/Conus/RadarImg/Conus_" + stamp.text + "_N0Ronly.gif";
}

inline const char* ListPath()
{
    return "/ridge/Conus/RadarImg/mosaic_times.txt";
}

} // namespace radartest
