// Reading PNG pictures with libpng: every colour type, bit depth and
// interlacing must come out as lodepng makes it, on libpng's path (a refusal
// would silently cost the speed), and damaged or impossible pictures must be
// refused so that lodepng reports them with its own texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <lodepng.h>

#include "engine/GLTexture.h"
#include "engine/PngReader.h"
#include "support/HugePageAdvice.h"
#include "support/PngMaker.h"
#include "support/TestColors.h"

using namespace Quorin;

namespace
{

struct Format
{
    LodePNGColorType type;
    unsigned bitDepth;
    unsigned width, height;
    bool interlaced;
    bool colorKey; // a tRNS chunk: a transparent grey or RGB value, or palette alphas
};

// A picture of the format with a varied pattern, so that every filter type
// and, where there is one, the transparent colour key turn up.
std::vector<uint8_t> EncodePattern(const Format& f)
{
    lodepng::State state;
    for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color})
    {
        mode->colortype = f.type;
        mode->bitdepth = f.bitDepth;
        if (f.type == LCT_PALETTE)
        {
            for (unsigned i = 0; i < (1u << f.bitDepth); ++i)
            {
                const auto v = static_cast<unsigned char>(i * 255u / ((1u << f.bitDepth) - 1u));
                lodepng_palette_add(mode, v, 255 - v, v / 2, f.colorKey && i % 3 == 0 ? v / 3 : 255);
            }
        }
        else if (f.colorKey)
        {
            mode->key_defined = 1;
            mode->key_r = mode->key_g = mode->key_b = 1;
        }
    }
    state.info_png.interlace_method = f.interlaced ? 1 : 0;
    state.encoder.auto_convert = 0;

    const size_t bytes = lodepng_get_raw_size(f.width, f.height, &state.info_raw);
    const size_t pixelBytes = std::max(1u, lodepng_get_bpp(&state.info_raw) / 8);
    std::vector<uint8_t> raw(bytes);
    for (size_t i = 0; i < bytes; ++i)
    {
        // Every fourth pixel of an 8-bit picture with a colour key is the key.
        const bool key = f.colorKey && f.type != LCT_PALETTE && (i / pixelBytes) % 4 == 0;
        raw[i] = static_cast<uint8_t>(key ? 1 : (i * 131u + (i / 7u) * 17u) ^ (i >> 5));
    }
    std::vector<uint8_t> png;
    const unsigned error = lodepng::encode(png, raw, f.width, f.height, state);
    if (error != 0)
        throw std::runtime_error(lodepng_error_text(error));
    return png;
}

void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

std::string Describe(const Format& f)
{
    return "type " + std::to_string(f.type) + ", " + std::to_string(f.bitDepth) + " bits, " +
           std::to_string(f.width) + "x" + std::to_string(f.height) + (f.interlaced ? ", interlaced" : "") +
           (f.colorKey ? ", tRNS" : "");
}

} // namespace

TEST(ReadPNG, EveryFormatComesOutAsLodepngMakesIt)
{
    // Sizes below 8 leave some interlace passes empty.
    const Format formats[] = {
        {LCT_RGBA, 8, 301, 40, false, false},  {LCT_RGBA, 8, 1, 1, true, false},
        {LCT_RGBA, 8, 5, 3, true, false},      {LCT_RGBA, 16, 9, 10, true, false},
        {LCT_RGB, 8, 33, 17, false, false},    {LCT_RGB, 8, 12, 9, false, true},
        {LCT_RGB, 16, 7, 7, true, false},      {LCT_GREY, 1, 13, 5, false, false},
        {LCT_GREY, 2, 3, 9, true, false},      {LCT_GREY, 4, 11, 2, true, false},
        {LCT_GREY, 8, 10, 10, false, true},    {LCT_GREY, 16, 6, 4, false, false},
        {LCT_GREY_ALPHA, 8, 2, 2, true, false}, {LCT_GREY_ALPHA, 16, 4, 3, false, false},
        {LCT_PALETTE, 2, 17, 6, false, false}, {LCT_PALETTE, 4, 9, 9, true, true},
        {LCT_PALETTE, 8, 4, 1, true, true},
    };
    for (const Format& f : formats)
    {
        const std::vector<uint8_t> png = EncodePattern(f);
        std::vector<uint8_t> expected;
        unsigned width = 0;
        unsigned height = 0;
        ASSERT_EQ(lodepng::decode(expected, width, height, png), 0u) << Describe(f);

        DecodedPicture picture;
        ASSERT_TRUE(ReadPNG(png.data(), png.size(), picture)) << Describe(f);
        EXPECT_EQ(picture.width, f.width) << Describe(f);
        EXPECT_EQ(picture.height, f.height) << Describe(f);
        EXPECT_EQ(picture.pixels, expected) << Describe(f);
    }
}

TEST(ReadPNG, DamagedOrImpossiblePicturesAreLeftToLodepng)
{
    const std::vector<uint8_t> good = EngineTest::MakePng(300, 200, {EngineTest::Red, EngineTest::Blue});
    std::vector<uint8_t> badCrc = good;
    badCrc.at(badCrc.size() - 20) ^= 0x40; // inside the last image data chunk
    // A header that claims 4000 x 4000 pixels (within the side limit) over
    // the same few bytes of data: refused before a buffer of that size is
    // made.
    std::vector<uint8_t> huge = good;
    PutBigEndian(huge, 16, 4000);
    PutBigEndian(huge, 20, 4000);
    PutBigEndian(huge, 29, lodepng_crc32(huge.data() + 12, 17));

    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"checksum wrong", badCrc},
        {"far too large", huge},
    };
    for (const auto& [what, bytes] : cases)
    {
        DecodedPicture picture;
        picture.width = 7;
        EXPECT_FALSE(ReadPNG(bytes.data(), bytes.size(), picture)) << what;
        EXPECT_EQ(picture.width, 7u) << what;
        EXPECT_TRUE(picture.pixels.empty()) << what;

        std::vector<uint8_t> pixels;
        unsigned width = 0;
        unsigned height = 0;
        const unsigned error = lodepng::decode(pixels, width, height, bytes);
        ASSERT_NE(error, 0u) << what;
        const OpResult result = DecodePNG(bytes.data(), bytes.size(), 0, 0, picture);
        EXPECT_EQ(result.errorText, std::string("Decoding PNG failed: ") + lodepng_error_text(error)) << what;
        EXPECT_TRUE(picture.pixels.empty()) << what;
    }
}

TEST(ReadPNG, PicturesOfManyMebibytesAreAdvisedForHugePages)
{
    if (!testsupport::HugePagesOnAdvice())
        GTEST_SKIP() << "the kernel backs no memory with huge pages";
    // As large as a sheet of the intro: 8 MiB of pixels once decoded.
    const Format sheet{LCT_RGB, 8, 2048, 1024, false, false};
    const std::vector<uint8_t> png = EncodePattern(sheet);
    DecodedPicture picture;
    ASSERT_TRUE(ReadPNG(png.data(), png.size(), picture));
    ASSERT_EQ(picture.pixels.size(), size_t(2048) * 1024 * 4);
    EXPECT_TRUE(testsupport::AdvisedForHugePages(picture.pixels.data() + picture.pixels.size() / 2));
}
