// Textures on a real context: creation, deletion and the cache by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/GLTexture.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"
#include "support/PngMaker.h"
#include "support/TestColors.h"

using namespace Quorin;
using namespace EngineTest;

namespace
{

// Each test gets its own 64 x 64 window, and the log starts empty, so LogCount totals cover only
// that test's own calls.
class Textures : public GLTest
{
protected:
    Textures() : GLTest(64, 64) {}

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        // The log is cleared after the window opens, so the renderer's startup messages are not
        // counted.
        CapturedLog().clear();
    }
};

} // namespace

TEST_F(Textures, InitCreatesOnceAndDeleteReleases)
{
    GLTexture texture;
    texture.Init(3, 2, true, nullptr);
    const uint32_t id = texture.m_id;
    ASSERT_NE(id, 0u);
    EXPECT_EQ(texture.GetHandle(), static_cast<uintptr_t>(id));
    EXPECT_TRUE(LogContains("Created GPU texture - id: " + std::to_string(id)));

    texture.Init(9, 9, false, nullptr); // already has storage: ignored
    // The second Init leaves both the first GL name and the first width, 3, in place.
    EXPECT_EQ(texture.m_id, id);
    EXPECT_EQ(texture.m_width, 3);

    texture.Delete();
    // After Delete, both the name and the handle read 0.
    EXPECT_EQ(texture.m_id, 0u);
    EXPECT_EQ(texture.GetHandle(), 0u);
    EXPECT_TRUE(LogContains("Deleting texture id: " + std::to_string(id)));
}

TEST_F(Textures, SameNameWhileHeldIsTheSameTexture)
{
    std::vector<uint8_t> png = MakePng(4, 2, {Red, Blue});
    std::shared_ptr<GLTexture> first;
    std::shared_ptr<GLTexture> second;
    ASSERT_TRUE(TextureCache::GetTexture("Pictures/Held", first, png.data(), png.size()).success);
    ASSERT_TRUE(TextureCache::GetTexture("Pictures/Held", second, png.data(), png.size()).success);
    // Both lookups while the first pointer is held give one object, so only one GPU texture is
    // made.
    EXPECT_EQ(first, second);
    EXPECT_EQ(LogCount("Texture 'Pictures/Held' not found in texture cache, creating one"), 1u);
    EXPECT_EQ(LogCount("Created GPU texture - id: "), 1u);
    EXPECT_EQ(first->m_width, 4);
    EXPECT_EQ(first->m_height, 2);
}

TEST_F(Textures, ReleasedTextureIsDecodedAgain)
{
    std::vector<uint8_t> png = MakePng(4, 2, {Red, Blue});
    {
        std::shared_ptr<GLTexture> held;
        ASSERT_TRUE(TextureCache::GetTexture("Pictures/Released", held, png.data(), png.size()).success);
    }
    // Once the only holder leaves scope, the texture is deleted, and the cache does not keep it
    // alive.
    EXPECT_EQ(LogCount("Deleting texture id: "), 1u);
    std::shared_ptr<GLTexture> again;
    ASSERT_TRUE(TextureCache::GetTexture("Pictures/Released", again, png.data(), png.size()).success);
    // The name is looked up anew, so there are two "not found" messages and two creations in
    // total.
    EXPECT_EQ(LogCount("Texture 'Pictures/Released' not found in texture cache, creating one"), 2u);
    EXPECT_EQ(LogCount("Created GPU texture - id: "), 2u);
    EXPECT_EQ(PicturePixel(*again, 0, 0), Red);
}

TEST_F(Textures, RegionOfAPicture)
{
    // 4 x 4: top half red | green, bottom half blue | white.
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const RGBAColor c = y < 2 ? (x < 2 ? Red : Green) : (x < 2 ? Blue : White);
            // The byte offset is (y * 4 + x) * 4, for example 28 for x = 3, y = 1.
            uint8_t* p = &pixels[(y * 4 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    std::vector<uint8_t> png;
    lodepng::encode(png, pixels, 4, 4);
    std::shared_ptr<GLTexture> region;
    // The region starts at column 2, row 0, and is 2 wide and 3 tall. Region pixel (1, 2) is
    // picture pixel (3, 2), which lies in the bottom half on the right and so is White.
    ASSERT_TRUE(TextureCache::GetTexture("Pictures/Region", region, png.data(), png.size(), glm::vec2(2, 0),
                                         glm::vec2(2, 3))
                    .success);
    EXPECT_EQ(region->m_width, 2);
    EXPECT_EQ(region->m_height, 3);
    EXPECT_EQ(PicturePixel(*region, 0, 0), Green);
    EXPECT_EQ(PicturePixel(*region, 1, 1), Green);
    EXPECT_EQ(PicturePixel(*region, 1, 2), White);
}

TEST_F(Textures, LogoWithinItsLimits)
{
    char pattern[] = "/tmp/engine-logo-XXXXXX";
    // mkdtemp makes the directory and writes the unique name into pattern.
    const std::string dir = mkdtemp(pattern);
    const std::string path = dir + "/logo.png";
    WriteBytes(path, MakePng(115, 90, {Red, Green}));
    std::shared_ptr<GLTexture> logo;
    // The picture is exactly as large as the limits, 115 x 90.
    OpResult result = TextureCache::GetTextureFromFile(path, logo, 115, 90);
    EXPECT_TRUE(result.success) << result.errorText;
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->m_width, 115);
    EXPECT_EQ(logo->m_height, 90);
    EXPECT_EQ(PicturePixel(*logo, 10, 0), Red);
    EXPECT_EQ(PicturePixel(*logo, 10, 89), Green);

    // Cached by path while held, even with other limits.
    std::shared_ptr<GLTexture> again;
    EXPECT_TRUE(TextureCache::GetTextureFromFile(path, again, 10, 10).success);
    EXPECT_EQ(again, logo);
    std::filesystem::remove_all(dir);
}

TEST_F(Textures, DynamicTextures)
{
    std::shared_ptr<GLTexture> outline;
    // The call returns false when it has just created the texture and true when it found one, as
    // the next call shows.
    EXPECT_FALSE(TextureCache::GetDynamicTexture("Font_Outline", outline, 128, 32));
    ASSERT_TRUE(outline);
    EXPECT_NE(outline->m_id, 0u);
    EXPECT_EQ(outline->m_width, 128);
    EXPECT_TRUE(LogContains("Dynamic texture 'Font_Outline' not found in texture cache, creating one"));

    std::shared_ptr<GLTexture> same;
    // The existing texture is returned, so the requested 64 x 64 is ignored and the width stays
    // 128.
    EXPECT_TRUE(TextureCache::GetDynamicTexture("Font_Outline", same, 64, 64));
    EXPECT_EQ(same, outline);
    EXPECT_EQ(same->m_width, 128);

    same.reset();
    outline.reset();
    std::shared_ptr<GLTexture> fresh;
    // With no holders left, a new texture is created at the new width, 64.
    EXPECT_FALSE(TextureCache::GetDynamicTexture("Font_Outline", fresh, 64, 16));
    EXPECT_EQ(fresh->m_width, 64);
}

TEST_F(Textures, UploadRowsReplacesOnlyTheGivenRows)
{
    GLTexture texture;
    texture.Init(2, 4, false, SolidPixels(2, 4, Red).data());
    // Rows count from the bottom, so rows 1 and 2 turn Blue and rows 0 and 3 stay Red.
    texture.UploadRows(1, 2, SolidPixels(2, 2, Blue).data());
    const RGBAColor expected[] = {Red, Blue, Blue, Red};
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ(TexelAt(texture, 0, row), expected[row]) << row;
        EXPECT_EQ(TexelAt(texture, 1, row), expected[row]) << row;
    }

    const std::vector<uint8_t> band = SolidPixels(2, 4, Green);
    struct Case
    {
        int firstRow, rowCount;
    };
    // A negative first row, a range past row 4 (3 + 2, 0 + 5) and a negative count each throw.
    for (const Case c : {Case{-1, 1}, Case{3, 2}, Case{0, 5}, Case{2, -1}})
    {
        EXPECT_THROW(texture.UploadRows(c.firstRow, c.rowCount, band.data()), std::invalid_argument)
            << c.firstRow << " + " << c.rowCount;
    }
    GLTexture empty;
    // A texture that has no storage throws as well.
    EXPECT_THROW(empty.UploadRows(0, 1, band.data()), std::invalid_argument);
    // The rejected uploads left row 0 Red, so nothing was written.
    EXPECT_EQ(TexelAt(texture, 0, 0), Red);
}
