// GifReader over GIFs that the tests encode themselves with giflib.
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "engine/GifReader.h"
#include "foundation/Exceptions.h"
#include "support/GifWriting.h"
#include "support/TestColors.h"
#include "support/ThrownText.h"

using EngineTest::Black;
using EngineTest::Blue;
using EngineTest::Green;
using EngineTest::Red;
using EngineTest::ThrownText;
using Quorin::GifReader;

namespace
{

struct TestImage
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<RGBAColor> localColors; // empty: none
    int transparent = -1;               // -1: no graphics control block
    std::vector<uint8_t> raster;        // width x height indices
};

struct TestGif
{
    int width = 0;
    int height = 0;
    std::vector<RGBAColor> globalColors; // empty: none
    std::vector<TestImage> images;
};

// Encodes the description with giflib's encoder into bytes.
std::vector<uint8_t> Encode(const TestGif& picture)
{
    std::vector<uint8_t> bytes;
    GifFileType* gif = EngineTest::OpenGifWriter(bytes, picture.width, picture.height, picture.globalColors);
    for (const TestImage& image : picture.images)
        EngineTest::AddGifImage(gif, image.left, image.top, image.width, image.height, image.raster,
                                image.localColors, image.transparent);
    EngineTest::SpewGif(gif);
    return bytes;
}

// A 4x3 picture, index = (x + y) % 4, with a global table of four colours.
TestGif SmallGif()
{
    TestGif gif;
    gif.width = 4;
    gif.height = 3;
    gif.globalColors = {Black, Red, Green, Blue};
    TestImage image;
    image.width = 4;
    image.height = 3;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.raster.push_back(static_cast<uint8_t>((x + y) % 4));
    gif.images.push_back(image);
    return gif;
}

RGBAColor PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return RGBAColor(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

} // namespace

TEST(GifReader, ReadsSizeAndColorTables)
{
    TestGif picture = SmallGif();
    picture.images[0].localColors = {Blue, Green};
    picture.images[0].raster.assign(12, 1);
    std::vector<uint8_t> bytes = Encode(picture);

    GifReader reader(&bytes);
    EXPECT_EQ(reader.GetSize(), glm::vec2(4.0f, 3.0f));
    EXPECT_EQ(reader.GetGlobalColorMap(), (std::vector<RGBAColor>{Black, Red, Green, Blue}));
    EXPECT_EQ(reader.GetLocalColorMap(), (std::vector<RGBAColor>{Blue, Green}));
}

TEST(GifReader, AbsentTablesAreEmpty)
{
    TestGif picture = SmallGif();
    std::vector<uint8_t> bytes = Encode(picture);
    GifReader reader(&bytes);
    EXPECT_TRUE(reader.GetLocalColorMap().empty());
    reader.SetLocalColorMap({Red}); // nothing to write into: no effect, no crash
    EXPECT_TRUE(reader.GetLocalColorMap().empty());
}

TEST(GifReader, DecodesWholePictureRowsTopToBottom)
{
    std::vector<uint8_t> bytes = Encode(SmallGif());
    GifReader reader(&bytes);
    std::vector<uint8_t> rgba;
    glm::vec4 rect(0, 0, 0, 0);
    reader.DecodeRGBA(rgba, rect, nullptr);
    EXPECT_EQ(rect, glm::vec4(0, 0, 4, 3));
    ASSERT_EQ(rgba.size(), 4u * 3u * 4u);
    const RGBAColor table[] = {Black, Red, Green, Blue};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(rgba, 4, x, y), table[(x + y) % 4]) << x << "," << y;
}

TEST(GifReader, RectangleDecodeAndNarrowingAtEdges)
{
    std::vector<uint8_t> bytes = Encode(SmallGif());
    GifReader reader(&bytes);
    const RGBAColor table[] = {Black, Red, Green, Blue};

    struct Case
    {
        glm::vec4 in;
        glm::vec4 out;
    };
    const Case cases[] = {
        {{1, 1, 2, 1}, {1, 1, 2, 1}},       // inside
        {{1.9f, 0.7f, 2.9f, 1.2f}, {1, 0, 2, 1}}, // truncated
        {{2, 1, 10, 10}, {2, 1, 2, 2}},     // narrowed at the right and bottom edges
        {{3, 2, 0, 0}, {3, 2, 1, 1}},       // zero size: up to the edges
        {{-1, 0, 3, 1}, {0, 0, 2, 1}},      // left of the picture: the outside part dropped
        {{1, -2, 1, 4}, {1, 0, 1, 2}},      // above the picture
        {{-2, -2, 0, 0}, {0, 0, 4, 3}},     // zero size from outside: the whole picture
    };
    for (const Case& c : cases)
    {
        glm::vec4 rect = c.in;
        std::vector<uint8_t> rgba(7, 0xAB); // resized exactly
        reader.DecodeRGBA(rgba, rect, nullptr);
        EXPECT_EQ(rect, c.out) << c.in.x << "," << c.in.y << "," << c.in.z << "," << c.in.w;
        const int w = static_cast<int>(c.out.z);
        const int h = static_cast<int>(c.out.w);
        ASSERT_EQ(rgba.size(), static_cast<size_t>(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const int px = static_cast<int>(c.out.x) + x;
                const int py = static_cast<int>(c.out.y) + y;
                EXPECT_EQ(PixelAt(rgba, w, x, y), table[(px + py) % 4]);
            }
    }
}

TEST(GifReader, RectangleOutsidePictureIsRefused)
{
    std::vector<uint8_t> bytes = Encode(SmallGif());
    GifReader reader(&bytes);
    const glm::vec4 bad[] = {
        {4, 0, 1, 1},       // origin on the right edge
        {0, 3, 1, 1},       // origin on the bottom edge
        {1e30f, 0, 0, 0},   // far beyond
        {-5, 0, 3, 1},      // entirely left
        {0, -3, 1, 3},      // entirely above
        {0, 0, -1, 1},      // negative width
        {NAN, 0, 1, 1},
    };
    for (const glm::vec4& r : bad)
    {
        glm::vec4 rect = r;
        std::vector<uint8_t> rgba;
        const std::string message = ThrownText<GifException>([&] { reader.DecodeRGBA(rgba, rect, nullptr); });
        EXPECT_EQ(message.rfind("Cannot decode the rectangle (", 0), 0u) << message;
        EXPECT_NE(message.find("of the 4x3 picture: "), std::string::npos) << message;
    }
    // The reader stays usable.
    glm::vec4 rect(0, 0, 1, 1);
    std::vector<uint8_t> rgba;
    reader.DecodeRGBA(rgba, rect, nullptr);
    EXPECT_EQ(rgba.size(), 4u);
}

TEST(GifReader, TransparentIndexAndPaletteFiltering)
{
    TestGif picture = SmallGif();
    picture.images[0].transparent = 2;
    std::vector<uint8_t> bytes = Encode(picture);
    GifReader reader(&bytes);

    glm::vec4 rect(0, 0, 4, 1); // indices 0 1 2 3
    std::vector<uint8_t> rgba;
    reader.DecodeRGBA(rgba, rect, nullptr);
    EXPECT_EQ(PixelAt(rgba, 4, 0, 0), Black);
    EXPECT_EQ(PixelAt(rgba, 4, 1, 0), Red);
    EXPECT_EQ(PixelAt(rgba, 4, 2, 0), RGBAColor(0, 255, 0, 0)); // colour kept, hidden
    EXPECT_EQ(PixelAt(rgba, 4, 3, 0), Blue);

    // Palette: only colours among its entries (all four channels) stay visible.
    const std::vector<RGBAColor> palette = {Red, Green, RGBAColor(0, 0, 255, 254)};
    rect = glm::vec4(0, 0, 4, 1);
    reader.DecodeRGBA(rgba, rect, &palette);
    EXPECT_EQ(rgba[3], 0);   // black: not in the palette
    EXPECT_EQ(rgba[7], 255); // red
    EXPECT_EQ(rgba[11], 0);  // green: in the palette but the transparent index
    EXPECT_EQ(rgba[15], 0);  // blue: alpha 254 in the palette does not match
}

TEST(GifReader, RewrittenColorTableAffectsDecoding)
{
    std::vector<uint8_t> bytes = Encode(SmallGif());
    GifReader reader(&bytes);
    // Only as many entries as the shorter of table and list; alpha ignored.
    reader.SetGlobalColorMap({RGBAColor(1, 2, 3, 0), RGBAColor(4, 5, 6, 7)});
    EXPECT_EQ(reader.GetGlobalColorMap(),
              (std::vector<RGBAColor>{RGBAColor(1, 2, 3, 255), RGBAColor(4, 5, 6, 255), Green, Blue}));
    glm::vec4 rect(0, 0, 2, 1);
    std::vector<uint8_t> rgba;
    reader.DecodeRGBA(rgba, rect, nullptr);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));

    // A longer list than the table writes only the table's entries.
    std::vector<RGBAColor> many(300, Red);
    reader.SetGlobalColorMap(many);
    EXPECT_EQ(reader.GetGlobalColorMap(), std::vector<RGBAColor>(4, Red));
}

TEST(GifReader, LocalTableWinsAndImagesCanBeSelected)
{
    TestGif picture = SmallGif();
    TestImage second;
    second.left = 1;
    second.top = 1;
    second.width = 2;
    second.height = 2;
    second.localColors = {Blue, Red};
    second.transparent = 1;
    second.raster = {0, 1, 1, 0};
    picture.images.push_back(second);
    std::vector<uint8_t> bytes = Encode(picture);

    GifReader reader(&bytes);
    reader.SelectImage(1);
    EXPECT_EQ(reader.GetSize(), glm::vec2(2.0f, 2.0f));
    EXPECT_EQ(reader.GetPosition(), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(reader.GetScreenSize(), glm::vec2(4.0f, 3.0f));
    EXPECT_EQ(reader.GetLocalColorMap(), (std::vector<RGBAColor>{Blue, Red}));
    glm::vec4 rect(0, 0, 0, 0);
    std::vector<uint8_t> rgba;
    reader.DecodeRGBA(rgba, rect, nullptr);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255}));

    reader.SelectImage(200); // beyond the images: nothing changes
    EXPECT_EQ(reader.GetSize(), glm::vec2(2.0f, 2.0f));

    reader.SelectImage(0); // back: no local table, no transparency
    EXPECT_EQ(reader.GetPosition(), glm::vec2(0.0f, 0.0f));
    EXPECT_TRUE(reader.GetLocalColorMap().empty());
    rect = glm::vec4(2, 0, 1, 1);
    reader.DecodeRGBA(rgba, rect, nullptr);
    EXPECT_EQ(PixelAt(rgba, 1, 0, 0), Green);
}

TEST(GifReader, NoColorTableAtAll)
{
    // giflib's encoder insists on a table, so the global one is cut out.
    TestGif picture = SmallGif();
    picture.globalColors = {Black, Red};
    picture.images[0].raster.assign(12, 0);
    std::vector<uint8_t> bytes = Encode(picture);
    ASSERT_EQ(bytes[10] & 0x87, 0x80); // global table of 2 entries
    bytes[10] = static_cast<uint8_t>(bytes[10] & ~0x80);
    bytes.erase(bytes.begin() + 13, bytes.begin() + 13 + 6);

    GifReader reader(&bytes);
    EXPECT_TRUE(reader.GetGlobalColorMap().empty());
    glm::vec4 rect(0, 0, 0, 0);
    std::vector<uint8_t> rgba;
    EXPECT_EQ(ThrownText<GifException>([&] { reader.DecodeRGBA(rgba, rect, nullptr); }),
              "Cannot decode because there is no color map!");
}

TEST(GifReader, IndexBeyondTheColorTable)
{
    // Encode with a 256-colour table and index 200, then cut the table down
    // to 2 colours: the image data still carries 8-bit codes.
    TestGif picture = SmallGif();
    picture.globalColors.assign(256, Red);
    picture.images[0].raster.assign(12, 1);
    picture.images[0].raster[5] = 200; // x 1, y 1
    std::vector<uint8_t> bytes = Encode(picture);
    ASSERT_EQ(bytes[10] & 0x87, 0x87); // global table present, 256 entries
    bytes[10] = static_cast<uint8_t>(bytes[10] & ~0x07);
    bytes.erase(bytes.begin() + 13 + 6, bytes.begin() + 13 + 768);

    GifReader reader(&bytes);
    EXPECT_EQ(reader.GetGlobalColorMap().size(), 2u);
    glm::vec4 rect(0, 0, 0, 0);
    std::vector<uint8_t> rgba;
    EXPECT_EQ(ThrownText<GifException>([&] { reader.DecodeRGBA(rgba, rect, nullptr); }),
              "Bad byte index in gif: 200. Index count is: 2");
    EXPECT_EQ(rgba.size(), 48u); // sized before the failure

    rect = glm::vec4(0, 0, 4, 1); // the first row is fine
    reader.DecodeRGBA(rgba, rect, nullptr);
    EXPECT_EQ(PixelAt(rgba, 4, 3, 0), Red);
}

TEST(GifReader, OpenAndDecodeErrors)
{
    std::vector<uint8_t> empty;
    EXPECT_EQ(ThrownText<GifException>([&] { GifReader reader(&empty); }).rfind("Fatal error opening GIF data: ", 0), 0u);

    std::vector<uint8_t> notGif = {'P', 'N', 'G', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(ThrownText<GifException>([&] { GifReader reader(&notGif); }),
              std::string("Fatal error opening GIF data: ") + GifErrorString(D_GIF_ERR_NOT_GIF_FILE));

    std::vector<uint8_t> bytes = Encode(SmallGif());
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 6); // image data cut short
    EXPECT_EQ(ThrownText<GifException>([&] { GifReader reader(&cut); }).rfind("Fatal error decoding remaining GIF data: ", 0), 0u);

    // Header, screen and table, then the trailer: giflib itself refuses a
    // GIF without images.
    std::vector<uint8_t> noImages(bytes.begin(), bytes.begin() + 13 + 12);
    noImages.push_back(0x3B);
    EXPECT_EQ(ThrownText<GifException>([&] { GifReader reader(&noImages); }),
              std::string("Fatal error decoding remaining GIF data: ") +
                  GifErrorString(D_GIF_ERR_NO_IMAG_DSCR));
}

TEST(GifReader, OversizedDeclaredImageIsRefusedBeforeDecoding)
{
    // A small image whose descriptor is patched to claim 40000 x 40000
    // pixels: refused before giflib would allocate 1.6 GB for it.
    std::vector<uint8_t> bytes = Encode(SmallGif());
    size_t at = 13 + 12; // header, screen descriptor, 4-colour table
    ASSERT_EQ(bytes[at], 0x2C);
    bytes[at + 5] = 0x40;
    bytes[at + 6] = 0x9C; // 40000
    bytes[at + 7] = 0x40;
    bytes[at + 8] = 0x9C;
    EXPECT_EQ(ThrownText<GifException>([&] { GifReader reader(&bytes); }),
              "GIF image of 40000x40000 pixels is larger than the reader accepts (at most 16384 "
              "a side and 134217728 pixels)");

    // Within each side but too many pixels in all.
    bytes[at + 5] = 0x00;
    bytes[at + 6] = 0x40; // 16384
    bytes[at + 7] = 0x00;
    bytes[at + 8] = 0x40;
    EXPECT_NE(ThrownText<GifException>([&] { GifReader reader(&bytes); }).find("16384x16384"), std::string::npos);
}

// Where the image descriptors of an encoded GIF with a four-colour global
// table and no local tables begin.
std::vector<size_t> ImageDescriptorOffsets(const std::vector<uint8_t>& bytes)
{
    std::vector<size_t> offsets;
    size_t at = 13 + 12;
    auto skipSubBlocks = [&](size_t p) {
        while (p < bytes.size() && bytes[p] != 0)
            p += 1u + bytes[p];
        return p + 1;
    };
    while (at < bytes.size() && bytes[at] != 0x3B)
    {
        if (bytes[at] == 0x2C)
        {
            offsets.push_back(at);
            at = skipSubBlocks(at + 11); // descriptor, then the LZW code size
        }
        else
        {
            at = skipSubBlocks(at + 2); // extension introducer and label
        }
    }
    return offsets;
}

TEST(GifReader, ImagesThatTogetherDeclareTooManyPixelsAreRefused)
{
    // Two small images patched to 16384 x 4097 each: every one is inside the
    // cap, together they pass it. giflib decodes all images of a file, so a
    // small file of many such frames would take gigabytes; it is refused
    // before the first is allocated.
    TestGif picture = SmallGif();
    picture.images.push_back(picture.images.front());
    std::vector<uint8_t> bytes = Encode(picture);
    const std::vector<size_t> descriptors = ImageDescriptorOffsets(bytes);
    ASSERT_EQ(descriptors.size(), 2u);
    for (const size_t at : descriptors)
    {
        bytes[at + 5] = 0x00;
        bytes[at + 6] = 0x40; // 16384
        bytes[at + 7] = 0x01;
        bytes[at + 8] = 0x10; // 4097
    }
    EXPECT_EQ(ThrownText<GifException>([&] { GifReader reader(&bytes); }),
              "GIF images 1 to 2 declare 134250496 pixels together, more than the reader accepts "
              "(at most 134217728 pixels in all)");

    // Frames that stay inside the cap together are all decoded.
    picture.images.push_back(picture.images.front());
    std::vector<uint8_t> three = Encode(picture);
    GifReader reader(&three);
    reader.SelectImage(2);
    EXPECT_EQ(reader.GetSize(), glm::vec2(4.0f, 3.0f));
}

TEST(GifReader, LargeRadarSizedPictureIsAccepted)
{
    // The size class of the radar mosaic: 7066 x 4248 is well inside the cap.
    TestGif picture;
    picture.width = 7066;
    picture.height = 4248;
    picture.globalColors = {Black, Red};
    TestImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.raster.assign(static_cast<size_t>(picture.width) * picture.height, 0);
    image.raster[static_cast<size_t>(4000) * picture.width + 7000] = 1;
    picture.images.push_back(image);
    std::vector<uint8_t> bytes = Encode(picture);

    GifReader reader(&bytes);
    EXPECT_EQ(reader.GetSize(), glm::vec2(7066.0f, 4248.0f));
    glm::vec4 rect(6990, 3990, 640, 480);
    std::vector<uint8_t> rgba;
    reader.DecodeRGBA(rgba, rect, nullptr);
    EXPECT_EQ(rect, glm::vec4(6990, 3990, 76, 258));
    EXPECT_EQ(PixelAt(rgba, 76, 10, 10), Red);
    EXPECT_EQ(PixelAt(rgba, 76, 11, 10), Black);
}

TEST(GifReader, ExtensionsOfTooManyBlocksAreRefused)
{
    // giflib keeps every sub-block of an extension as a block of its own: a
    // comment of one-byte sub-blocks took about 28 bytes of memory for each
    // byte of the file (an 8 MB mosaic, 224 MB). A picture with a comment of
    // a few thousand blocks is read; one of more blocks than the reader
    // keeps is refused before giflib reads it.
    const std::vector<uint8_t> plain = Encode(SmallGif());
    const std::vector<size_t> descriptors = ImageDescriptorOffsets(plain);
    ASSERT_EQ(descriptors.size(), 1u);
    const auto withComment = [&](size_t blocks) {
        std::vector<uint8_t> bytes(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(descriptors[0]));
        bytes.push_back(0x21);
        bytes.push_back(0xFE);
        for (size_t i = 0; i < blocks; ++i)
        {
            bytes.push_back(0x01);
            bytes.push_back('x');
        }
        bytes.push_back(0x00);
        bytes.insert(bytes.end(), plain.begin() + static_cast<std::ptrdiff_t>(descriptors[0]), plain.end());
        return bytes;
    };

    std::vector<uint8_t> some = withComment(4000);
    GifReader reader(&some);
    EXPECT_EQ(reader.GetSize(), glm::vec2(4.0f, 3.0f));

    std::vector<uint8_t> many = withComment(GifReader::MaxExtensionBlocks);
    EXPECT_EQ(ThrownText<GifException>([&] { GifReader refused(&many); }),
              "GIF extensions of more than " + std::to_string(GifReader::MaxExtensionBlocks) +
                  " blocks together, more than the reader accepts");
}
