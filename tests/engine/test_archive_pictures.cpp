// The archive's layer, moon, GUI and logo pictures (assets/, made by
// tools/assets/make_layers.py and make_gui.py): each decodes and has the
// size that the place where the screens draw it calls for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/GLTexture.h"

using namespace Quorin;

namespace
{

const std::string AssetDir = std::string(ZEPHRA_SOURCE_DIR) + "/assets/";

DecodedPicture Load(const std::string& path)
{
    std::vector<uint8_t> png;
    ReadFile(AssetDir + path + ".png", png); // a missing file fails the decoding below
    DecodedPicture pic;
    OpResult r = DecodePNG(png.data(), png.size(), 0, 0, pic);
    EXPECT_TRUE(r.success) << path << ": " << r.errorText;
    return pic;
}

const uint8_t* Pixel(const DecodedPicture& p, unsigned x, unsigned y)
{
    return &p.pixels[(static_cast<size_t>(y) * p.width + x) * 4];
}

// Opaque pixels in a rectangle of the picture.
int Opaque(const DecodedPicture& p, unsigned x0, unsigned y0, unsigned x1, unsigned y1)
{
    int n = 0;
    for (unsigned y = y0; y < y1 && y < p.height; ++y)
        for (unsigned x = x0; x < x1 && x < p.width; ++x)
            n += Pixel(p, x, y)[3] == 255;
    return n;
}

} // namespace

TEST(ArchivePictures, SizesFollowWhereTheScreensDrawThem)
{
    struct Size
    {
        std::string path;
        unsigned width, height;
    };
    const std::vector<Size> sizes = {
        {"layers/backgroundgradient", 640, 464},   // (0,16) to the bottom
        {"layers/1990-91backgroundgradient", 640, 464},
        {"layers/banner", 640, 52},                // (0,30) under the titles
        {"layers/1990ccbanner", 640, 52},
        {"layers/bluebox", 536, 309},              // (52,90) to the line at 399
        {"layers/1990bluebox", 536, 309},
        {"layers/noaalogo", 36, 36},               // between title and clock
        {"layers/efbox", 170, 292},                // three at x 38 + 194 i, y 100
        {"layers/almgradient", 640, 99},           // (0,90) to the grey box at 189
        {"layers/tcfgradient", 640, 289},          // wraps by 289
        {"layers/tcfunavail", 290, 288},           // (317,111)
        {"layers/RadarBannerCurrent", 640, 76},
        {"layers/RadarBannerCurrent0490", 640, 76},
        {"layers/RadarBannerCurrent0790", 640, 76},
        {"layers/RadarBannerCurrent0990", 640, 76},
        {"layers/RadarBannerLocal", 640, 76},
        {"layers/RadarBannerLocal1192", 640, 76},
        {"layers/RadarUnavailable", 368, 204},     // (136,138), centred
        {"almanac/New", 102, 84},                  // (71 + 129 k, 265) above y 354
        {"almanac/First", 102, 84},
        {"almanac/Full", 102, 84},
        {"almanac/Last", 102, 84},
        {"gui_icons/aboutbanner", 480, 96},
        {"logos/fmod", 370, 120},                  // intro credits at (10,10)
        {"logos/cpp", 220, 120},                   // (400,10)
        {"logos/curl", 320, 120},                  // (10,300)
        {"logos/opengl", 290, 120},                // (340,300)
        {"logos/ulmaris0", 5 * 350, 4 * 420},      // 5 x 4 frames of 350 x 420
        {"logos/ulmaris1", 5 * 350, 4 * 420},
    };
    for (const Size& s : sizes)
    {
        DecodedPicture p = Load(s.path);
        EXPECT_EQ(p.width, s.width) << s.path;
        EXPECT_EQ(p.height, s.height) << s.path;
    }
    for (const std::string name :
         {"arrow", "check", "control-play", "control-stop", "crawl", "gear", "gpu", "home",
          "information", "layers", "leaf", "loop", "luggage-tag", "minus-button", "plus-button",
          "radar", "regional", "simulator"})
    {
        DecodedPicture p = Load("gui_icons/" + name);
        EXPECT_EQ(p.width, 16u) << name;
        EXPECT_EQ(p.height, 16u) << name;
    }
}

TEST(ArchivePictures, BackgroundsAreOpaqueAndTheTravelGradientWraps)
{
    for (const std::string path : {"layers/backgroundgradient", "layers/bluebox", "layers/efbox",
                                   "layers/almgradient", "layers/tcfgradient"})
    {
        DecodedPicture p = Load(path);
        EXPECT_EQ(Opaque(p, 0, 0, p.width, p.height), static_cast<int>(p.width * p.height)) << path;
    }
    // Tiled downwards, the last row meets the first one without a step.
    DecodedPicture g = Load("layers/tcfgradient");
    for (unsigned x : {0u, 320u, 639u})
    {
        const uint8_t* top = Pixel(g, x, 0);
        const uint8_t* bottom = Pixel(g, x, g.height - 1);
        EXPECT_LE(std::abs(top[0] - bottom[0]) + std::abs(top[1] - bottom[1]) +
                      std::abs(top[2] - bottom[2]),
                  24);
    }
}

TEST(ArchivePictures, RadarPicturesCarryTheirText)
{
    // Caption to the right of the logo place (logo up to x 149 / 172).
    for (const std::string path : {"layers/RadarBannerCurrent", "layers/RadarBannerLocal"})
    {
        DecodedPicture p = Load(path);
        int yellow = 0;
        for (unsigned y = 0; y < p.height; ++y)
            for (unsigned x = 176; x < 560; ++x)
            {
                const uint8_t* c = Pixel(p, x, y);
                yellow += c[0] == 205 && c[1] == 185 && c[2] == 0;
            }
        EXPECT_GT(yellow, 500) << path;
    }
    DecodedPicture n = Load("layers/RadarUnavailable");
    int light = 0;
    for (unsigned y = 0; y < n.height; ++y)
        for (unsigned x = 0; x < n.width; ++x)
            light += Pixel(n, x, y)[0] == 215 && Pixel(n, x, y)[1] == 215;
    EXPECT_GT(light, 500);
}

TEST(ArchivePictures, MoonsAndIntroFrames)
{
    // Each moon is centred on x 51 of its picture, so on 122 + 129 k.
    for (const std::string phase : {"New", "First", "Full", "Last"})
    {
        DecodedPicture p = Load("almanac/" + phase);
        unsigned left = p.width, right = 0;
        for (unsigned y = 0; y < p.height; ++y)
            for (unsigned x = 0; x < p.width; ++x)
                if (Pixel(p, x, y)[3] > 128)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // The drop shadow adds up to 3 pixels on the right.
        EXPECT_NEAR((left + right) / 2.0, 51.0, 2.5) << phase;
        EXPECT_GE(right - left, 70u) << phase;
    }
    // 39 frames: 20 on the first sheet, 19 on the second; its last cell
    // stays empty. Every frame after the first shows something.
    DecodedPicture sheets[2] = {Load("logos/ulmaris0"), Load("logos/ulmaris1")};
    for (int f = 1; f < 40; ++f)
    {
        const DecodedPicture& s = sheets[f / 20];
        const unsigned x = (f % 20) % 5 * 350, y = (f % 20) / 5 * 420;
        const int n = Opaque(s, x, y, x + 350, y + 420);
        if (f < 39)
        {
            EXPECT_GT(n, 0) << "frame " << f;
        }
        else
        {
            EXPECT_EQ(n, 0) << "unused cell";
        }
    }
}
