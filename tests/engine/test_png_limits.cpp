// What reading a PNG may cost: a file that announces more than it holds, or
// whose image data inflates far beyond its picture, is refused within a few
// megabytes by both readers (libpng, and lodepng for what libpng refuses),
// for the user's logo file as for any other picture; pictures are read up
// to the side limit and refused beyond it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <lodepng.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/GLTexture.h"
#include "engine/PngReader.h"
#include "support/HeapWatch.h"
#include "support/PngMaker.h"
#include "support/TestColors.h"

using namespace Quorin;

namespace
{

// Far below what the faults asked for (1 GiB and more), far above what a
// refusal takes: a block over it is refused while a reading is watched.
constexpr size_t Ceiling = size_t(64) << 20;
// A few megabytes: what reading any of these files may ask for in one block
// and hold at once.
constexpr int64_t FewMegabytes = int64_t(2) << 20;

std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() /
            ("zephra-png-limits-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data, bool goodCrc = true)
{
    const auto put32 = [&png](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<uint8_t>(value >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uint32_t crc = lodepng_crc32(png.data() + start, png.size() - start);
    put32(goodCrc ? crc : ~crc);
}

// A 1 x 1 grey picture whose image data inflates to inflated bytes of
// zeros, where the picture takes two. An unknown chunk with a wrong checksum
// after it makes libpng refuse the file, and lodepng, which does not check
// the checksums of chunks it does not know, read it.
std::vector<uint8_t> PngInflatingTo(size_t inflated)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PutChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0});

    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, 9), Z_OK);
    const std::vector<uint8_t> zeros(size_t(1) << 20);
    std::vector<uint8_t> data(size_t(1) << 20);
    size_t written = 0;
    for (size_t left = inflated; left > 0 || zs.avail_in > 0;)
    {
        if (zs.avail_in == 0)
        {
            const size_t piece = std::min(left, zeros.size());
            zs.next_in = const_cast<uint8_t*>(zeros.data());
            zs.avail_in = static_cast<uInt>(piece);
            left -= piece;
        }
        zs.next_out = data.data() + written;
        zs.avail_out = static_cast<uInt>(data.size() - written);
        EXPECT_EQ(deflate(&zs, Z_NO_FLUSH), Z_OK);
        written = data.size() - zs.avail_out;
    }
    int status = Z_OK;
    while (status == Z_OK)
    {
        zs.next_out = data.data() + written;
        zs.avail_out = static_cast<uInt>(data.size() - written);
        status = deflate(&zs, Z_FINISH);
        written = data.size() - zs.avail_out;
    }
    EXPECT_EQ(status, Z_STREAM_END);
    deflateEnd(&zs);
    data.resize(written);

    PutChunk(png, "IDAT", data);
    PutChunk(png, "zzZz", {1}, false);
    PutChunk(png, "IEND", {});
    return png;
}

struct Reading
{
    std::string what;
    std::function<std::string()> read; // the reader's failure text
};

// The ways the program reads a PNG: libpng alone, a picture of the archive
// (both readers, no size limits) and the user's logo file.
std::vector<Reading> ReadingsOf(const std::vector<uint8_t>& png, const std::string& logoPath)
{
    EngineTest::WriteBytes(logoPath, png);
    return {
        {"libpng", [png] {
             DecodedPicture picture;
             return std::string(ReadPNG(png.data(), png.size(), picture) ? "read" : "refused");
         }},
        {"archive picture", [png] {
             DecodedPicture picture;
             return DecodePNG(png.data(), png.size(), 0, 0, picture).errorText;
         }},
        {"logo file", [logoPath] {
             std::shared_ptr<GLTexture> logo;
             return TextureCache::GetTextureFromFile(logoPath, logo, 115, 90).errorText;
         }},
    };
}

void ExpectRefusedWithinAFewMegabytes(const std::vector<uint8_t>& png, const std::string& logoPath,
                                      const std::string& decoderText, const std::string& what)
{
    for (const Reading& reading : ReadingsOf(png, logoPath))
    {
        std::string text;
        const heapwatch::Use use = heapwatch::Watch(Ceiling, [&] { text = reading.read(); });
        EXPECT_LE(use.largestBlock, size_t(FewMegabytes)) << what << ", " << reading.what;
        EXPECT_LE(use.peakHeld, FewMegabytes) << what << ", " << reading.what;
        if (reading.what == "libpng")
            EXPECT_EQ(text, "refused") << what;
        else if (reading.what == "logo file")
            EXPECT_EQ(text, logoPath + ": Decoding PNG failed: " + decoderText) << what;
        else
            EXPECT_EQ(text, "Decoding PNG failed: " + decoderText) << what;
    }
    std::remove(logoPath.c_str());
}

} // namespace

TEST(PngLimits, AChunkAnnouncingGigabytesIsRefusedWithinAFewMegabytes)
{
    if (!heapwatch::Works())
        GTEST_SKIP() << "a sanitizer's allocator takes the place of the heap watch";
    for (const uint32_t announced : {0x4000000Cu, 0x7FFFFFF0u})
    {
        const std::vector<uint8_t> png = EngineTest::PngAnnouncingChunkOf(announced);
        ASSERT_EQ(png.size(), 42u);
        ExpectRefusedWithinAFewMegabytes(png, TempPath("announcing.png"),
                                         "chunk length too large, chunk broken off at end of file",
                                         "sPLT of " + std::to_string(announced) + " bytes");
    }
}

TEST(PngLimits, ImageDataInflatingFarBeyondThePictureIsRefusedWithinAFewMegabytes)
{
    if (!heapwatch::Works())
        GTEST_SKIP() << "a sanitizer's allocator takes the place of the heap watch";
    // 16 KiB of image data that inflate to 16 MiB, for a picture of one pixel.
    const std::vector<uint8_t> png = PngInflatingTo(size_t(16) << 20);
    ASSERT_LT(png.size(), size_t(100000));
    ExpectRefusedWithinAFewMegabytes(png, TempPath("inflating.png"),
                                     "tried to decompress zlib or deflate data larger than desired max_output_size",
                                     "16 MiB of image data");
}

TEST(PngLimits, PicturesAreReadUpToTheSideLimit)
{
    const unsigned side = PngMaxPictureSide;
    const struct
    {
        unsigned width, height;
        bool read;
    } cases[] = {{side, 2, true}, {2, side, true}, {side + 1, 2, false}, {2, side + 1, false}};
    for (const auto& c : cases)
    {
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        const std::vector<uint8_t> png = EngineTest::MakePng(c.width, c.height, {EngineTest::Red, EngineTest::Blue});
        DecodedPicture picture;
        EXPECT_EQ(ReadPNG(png.data(), png.size(), picture), c.read) << what;
        const OpResult result = DecodePNG(png.data(), png.size(), 0, 0, picture);
        if (c.read)
        {
            EXPECT_TRUE(result.success) << what << ": " << result.errorText;
            EXPECT_EQ(picture.width, c.width) << what;
            EXPECT_EQ(picture.height, c.height) << what;
        }
        else
        {
            EXPECT_EQ(result.errorText, "Decoding PNG failed: picture wider or taller than 4096 pixels") << what;
        }
    }
}
