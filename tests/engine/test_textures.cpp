// Textures and the texture cache without a GL context: argument and thread
// checks, PNG decoding with size limits, and every failure of the cache.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/GLTexture.h"
#include "support/LogCapture.h"
#include "support/PngMaker.h"
#include "support/TestColors.h"
#include "support/ThrownText.h"

using namespace Quorin;
using EngineTest::Blue;
using EngineTest::MakePng;
using EngineTest::Red;
using EngineTest::ThrownText;

namespace
{

// TempDir makes a fresh directory under /tmp for the length of one test and deletes it, with
// everything in it, when the object is destroyed.
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/engine-textures-XXXXXX";
        // mkdtemp replaces the X characters in the pattern and creates the directory, and the
        // resulting path is copied into m_path.
        m_path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    // File joins the directory and a file name with a slash; the file itself is not created.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace

TEST(GLTexture, ZeroSizesAreInvalidArgumentsWidthFirst)
{
    GLTexture texture;
    // A texture that was never initialised reports width 1.
    EXPECT_EQ(texture.m_width, 1);
    // Width is checked before height, so a 0x0 request reports the width.
    EXPECT_EQ(ThrownText<std::invalid_argument>([&] { texture.Init(0, 0, false, nullptr); }),
              "GLTexture::Init: width cannot be zero");
    EXPECT_EQ(ThrownText<std::invalid_argument>([&] { texture.Init(8, 0, false, nullptr); }),
              "GLTexture::Init: height cannot be zero");
    // The size fields already hold the bad size; no GPU storage was made.
    EXPECT_EQ(texture.m_width, 8);
    EXPECT_EQ(texture.m_height, 0);
    EXPECT_EQ(texture.m_id, 0u);
    // InitEmpty reports errors under Init's name, so a zero x component fails with the same width
    // message.
    EXPECT_EQ(ThrownText<std::invalid_argument>([&] { texture.InitEmpty(glm::ivec2(0, 5), true); }),
              "GLTexture::Init: width cannot be zero");
}

TEST(GLTexture, OnlyTheOwnerThreadCreatesAndDeletes)
{
    EngineTest::StartLogCapture();
    // SetOwnerThread records the calling thread; IsOwnerThread is true only on that thread.
    GLTexture::SetOwnerThread();
    EXPECT_TRUE(GLTexture::IsOwnerThread());
    const std::string expected = "GLTexture: Current thread does not own an OpenGL context";
    std::string initText;
    std::string deleteText;
    bool ownerThere = true;
    std::thread worker([&] {
        ownerThere = GLTexture::IsOwnerThread();
        GLTexture texture;
        initText = ThrownText<std::runtime_error>([&] { texture.Init(4, 4, false, nullptr); });
        // The id is set by hand so that Delete has something to refuse; the refusal leaves the id
        // unchanged.
        texture.m_id = 77;
        deleteText = ThrownText<std::runtime_error>([&] { texture.Delete(); });
        EXPECT_EQ(texture.m_id, 77u);
        // The last holder lets go on the wrong thread: the destructor keeps
        // the error to itself and notes it.
    });
    worker.join();
    EXPECT_FALSE(ownerThere);
    EXPECT_EQ(initText, expected);
    EXPECT_EQ(deleteText, expected);
    // The log holds the same thread error prefixed with the texture id, written when the worker's
    // texture went out of scope.
    EXPECT_TRUE(EngineTest::LogContains("GLTexture: texture id 77 not deleted: " + expected));
}

TEST(GLTexture, EmptyPixelsAndEmptyTextureDoNothing)
{
    GLTexture texture;
    std::vector<uint8_t> none;
    // An empty pixel vector makes InitFromPixels return without creating anything: the id stays 0
    // and the width keeps its default of 1.
    EXPECT_NO_THROW(texture.InitFromPixels(4, 4, none, true));
    EXPECT_EQ(texture.m_id, 0u);
    EXPECT_EQ(texture.m_width, 1);
    // Deleting a texture whose id is 0 does not throw.
    EXPECT_NO_THROW(texture.Delete());
    EXPECT_EQ(texture.GetHandle(), 0u);
}

TEST(GLTexture, FlipRowsExchangesRowsAroundTheMiddle)
{
    // 1 pixel wide, 3 rows: 1, 2, 3 -> 3, 2, 1.
    std::vector<uint8_t> pixels{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    // Rows are 4 bytes per pixel, so one pixel is one row here. With 3 rows the middle row stays
    // in place.
    FlipRows(pixels, 1, 3);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
    std::vector<uint8_t> two{1, 1, 1, 1, 5, 5, 5, 5, 2, 2, 2, 2, 6, 6, 6, 6};
    // Each row is 2 pixels, or 8 bytes, and whole rows are swapped without reordering the pixels
    // inside them.
    FlipRows(two, 2, 2);
    EXPECT_EQ(two, (std::vector<uint8_t>{2, 2, 2, 2, 6, 6, 6, 6, 1, 1, 1, 1, 5, 5, 5, 5}));
}

TEST(DecodePNG, DecodesToTopRowFirstRGBA)
{
    std::vector<uint8_t> png = MakePng(3, 2, {Red, Blue});
    DecodedPicture picture;
    ASSERT_TRUE(DecodePNG(png.data(), png.size(), 0, 0, picture).success);
    EXPECT_EQ(picture.width, 3u);
    EXPECT_EQ(picture.height, 2u);
    // 3 x 2 pixels at 4 bytes each is 24 bytes.
    ASSERT_EQ(picture.pixels.size(), 24u);
    EXPECT_EQ(picture.pixels[0], 255);
    // Byte 12 starts the second row (3 pixels x 4 bytes), and +2 is its third channel. The first
    // row holds the first colour.
    EXPECT_EQ(picture.pixels[12 + 2], 255);
}

TEST(DecodePNG, SizeLimits)
{
    struct Case
    {
        unsigned width, height, maxWidth, maxHeight;
        std::string error; // empty: accepted
    };
    // Limits are inclusive, a size equal to the limit is accepted, and width is checked before
    // height. A limit of 0 means no limit, as the 4000x3000 case shows.
    const Case cases[] = {
        {116, 10, 115, 90, "PNG file has a width in excess of width constraint 115"},
        {115, 90, 115, 90, ""},
        {115, 91, 115, 90, "PNG file has a height in excess of height constraint 90"},
        {116, 91, 115, 90, "PNG file has a width in excess of width constraint 115"},
        {115, 86, 115, 85, "PNG file has a height in excess of height constraint 85"},
        {4000, 3000, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> png = MakePng(c.width, c.height, {Red});
        DecodedPicture picture;
        OpResult result = DecodePNG(png.data(), png.size(), c.maxWidth, c.maxHeight, picture);
        EXPECT_EQ(result.success, c.error.empty()) << c.width << "x" << c.height;
        EXPECT_EQ(result.errorText, c.error);
        // A refused or failed decode leaves the pixel vector empty.
        EXPECT_EQ(picture.pixels.empty(), !c.error.empty());
    }
}

TEST(DecodePNG, LimitsAreCheckedFromTheHeaderBeforeDecoding)
{
    // Header of a 116-wide picture, pixel data cut off: the width is refused
    // without decoding a byte of the pixels.
    std::vector<uint8_t> png = MakePng(116, 80, {Red, Blue});
    // Cut to 40 bytes, the file still holds the picture size but none of the pixel data.
    png.resize(40);
    DecodedPicture picture;
    OpResult result = DecodePNG(png.data(), png.size(), 115, 90, picture);
    EXPECT_EQ(result.errorText, "PNG file has a width in excess of width constraint 115");

    // Within the limits the same damage is a decoding failure.
    std::vector<uint8_t> small = MakePng(100, 80, {Red, Blue});
    small.resize(40);
    result = DecodePNG(small.data(), small.size(), 115, 90, picture);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText.rfind("Decoding PNG failed: ", 0), 0u) << result.errorText;
}

TEST(DecodePNG, NotAPng)
{
    const uint8_t junk[] = "certainly not a picture";
    DecodedPicture picture;
    OpResult result = DecodePNG(junk, sizeof(junk), 0, 0, picture);
    EXPECT_FALSE(result.success);
    // Text bytes, and a null pointer with zero length, both fail inside the decoder with the same
    // prefix.
    EXPECT_EQ(result.errorText.rfind("Decoding PNG failed: ", 0), 0u);
    result = DecodePNG(nullptr, 0, 0, 0, picture);
    EXPECT_EQ(result.errorText.rfind("Decoding PNG failed: ", 0), 0u);
}

TEST(TextureCache, FailedDecodeLeavesOutEmptyAndIsTriedAgain)
{
    EngineTest::StartLogCapture();
    const uint8_t junk[] = "junk";
    std::shared_ptr<GLTexture> out;
    // The bytes are passed directly, so no file is read; the name serves as the cache key.
    OpResult result = TextureCache::GetTexture("Pictures/Broken", out, junk, sizeof(junk));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText.rfind("Decoding PNG failed: ", 0), 0u);
    EXPECT_FALSE(out);
    result = TextureCache::GetTexture("Pictures/Broken", out, junk, sizeof(junk));
    EXPECT_FALSE(result.success);
    // A failed texture is not stored in the cache, so the second request misses again and logs the
    // miss a second time.
    EXPECT_EQ(EngineTest::LogCount("Texture 'Pictures/Broken' not found in texture cache, creating one"), 2u);
}

TEST(TextureCache, RegionOutsideThePictureFails)
{
    std::vector<uint8_t> png = MakePng(16, 16, {Red});
    std::shared_ptr<GLTexture> out;
    // The region starts at (8, 8) and is 16 wide, so it reaches x 24 in a 16-wide picture and is
    // refused.
    OpResult result = TextureCache::GetTexture("Pictures/Region", out, png.data(), png.size(),
                                               glm::vec2(8, 8), glm::vec2(16, 4));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText, "Texture region 8,8 16x4 lies outside the picture of 16x16");
    EXPECT_FALSE(out);
}

TEST(TextureCache, LogoFileFailures)
{
    EngineTest::StartLogCapture();
    TempDir dir;
    std::shared_ptr<GLTexture> out;

    // Missing: the file-size helper's own result.
    const std::string missing = dir.File("missing.png");
    uint64_t size = 0;
    // GetTextureFromFile passes on the file-size helper's error unchanged, without adding the path
    // in front.
    OpResult expected = GetFileSize(missing, size);
    ASSERT_FALSE(expected.success);
    OpResult result = TextureCache::GetTextureFromFile(missing, out, 115, 90);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText, expected.errorText);

    // 100000 bytes: refused before reading. 99999: read (and then found not
    // to be a PNG).
    const std::string big = dir.File("big.png");
    EngineTest::WriteBytes(big, std::vector<uint8_t>(100000, 0x41));
    result = TextureCache::GetTextureFromFile(big, out, 115, 90);
    // The size limit is strict: 100000 bytes is refused, while 99999 bytes passes it and is read.
    EXPECT_EQ(result.errorText, big + ": File size must be less than 100 Kbytes");

    const std::string almost = dir.File("almost.png");
    EngineTest::WriteBytes(almost, std::vector<uint8_t>(99999, 0x41));
    result = TextureCache::GetTextureFromFile(almost, out, 115, 90);
    // Errors found after the file is read are prefixed with the path and a colon.
    EXPECT_EQ(result.errorText.rfind(almost + ": Decoding PNG failed: ", 0), 0u) << result.errorText;

    const std::string wide = dir.File("wide.png");
    EngineTest::WriteBytes(wide, MakePng(116, 20, {Red}));
    result = TextureCache::GetTextureFromFile(wide, out, 115, 90);
    EXPECT_EQ(result.errorText, wide + ": PNG file has a width in excess of width constraint 115");

    const std::string tall = dir.File("tall.png");
    EngineTest::WriteBytes(tall, MakePng(115, 91, {Red}));
    result = TextureCache::GetTextureFromFile(tall, out, 115, 90);
    EXPECT_EQ(result.errorText, tall + ": PNG file has a height in excess of height constraint 90");
    EXPECT_FALSE(out);
}
