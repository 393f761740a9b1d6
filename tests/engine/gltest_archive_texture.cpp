// Pictures of the asset archive made into textures on a real context.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GLTexture.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"
#include "support/GLTest.h"
#include "support/PngMaker.h"
#include "support/TestArchive.h"
#include "support/TestColors.h"

using namespace EngineTest;

namespace
{

// Each test runs on the GL context that GLTest sets up, while one archive file is shared by the
// whole suite.
class ArchiveTextures : public GLTest
{
protected:
    ArchiveTextures() : GLTest(64, 64) {}

    static void SetUpTestSuite()
    {
        // Three entries are written once for the suite: a 4x3 picture, a 2x2 picture, and bytes
        // that are not a PNG. The tests below rely on each of them.
        s_archive = std::make_unique<TestArchive>("zephra-gl-archive", [](ArchiveWriter& writer) {
            writer.Add("Layers/banner", MakePng(4, 3, {Red, Green, Blue}));
            writer.Add("RegionalIcons/9209/RainSnow", MakePng(2, 2, {Green}));
            writer.Add("DB/Cities", {1, 0, 0, 0, 0, 0, 0, 0, 0});
        });
        // ASSERT_TRUE inside SetUpTestSuite stops the suite setup and reports the writer's
        // errorText when writing failed.
        ASSERT_TRUE(s_archive->Written().success) << s_archive->Written().errorText;
    }

    static void TearDownTestSuite() { s_archive.reset(); }

    void SetUp() override
    {
        GLTest::SetUp();
        // When GLTest skips the test because it has no context, the archive is not opened.
        if (IsSkipped())
            return;
        // Open reports success as an empty string, and the archive is opened again before each
        // test.
        ASSERT_EQ(s_archive->Open(), "");
    }

    static std::unique_ptr<TestArchive> s_archive;
};

std::unique_ptr<TestArchive> ArchiveTextures::s_archive;

// Returns the ZephraException message that GetTexture throws, or the text "no exception" when
// nothing is thrown. An EXPECT_EQ on a message then fails and shows that text.
std::string GetTextureError(const std::string& name)
{
    try
    {
        DataManager::GetTexture(name, glm::vec2(0.0f), glm::vec2(0.0f));
    }
    catch (const ZephraException& e)
    {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST_F(ArchiveTextures, PictureBecomesATextureSharedByName)
{
    std::shared_ptr<Quorin::GLTexture> banner =
        DataManager::GetTexture("Layers/banner", glm::vec2(0.0f), glm::vec2(0.0f));
    ASSERT_TRUE(banner);
    EXPECT_NE(banner->m_id, 0u);
    EXPECT_EQ(banner->m_width, 4);
    EXPECT_EQ(banner->m_height, 3);
    // The corner pixels are expected to be the first and last colours given to MakePng.
    EXPECT_EQ(PicturePixel(*banner, 0, 0), Red);
    EXPECT_EQ(PicturePixel(*banner, 3, 2), Blue);

    // A second request for the same name must return the very same shared_ptr, not a new texture.
    EXPECT_EQ(DataManager::GetTexture("Layers/banner", glm::vec2(0.0f), glm::vec2(0.0f)), banner);
}

TEST_F(ArchiveTextures, SnowToRainShowsTheRainSnowPicture)
{
    // No entry named SnowToRain is written, so this only passes if the lookup falls back on the
    // 2x2 green RainSnow entry.
    std::shared_ptr<Quorin::GLTexture> icon =
        DataManager::GetTexture("RegionalIcons/9209/SnowToRain", glm::vec2(0.0f), glm::vec2(0.0f));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->m_width, 2);
    EXPECT_EQ(PicturePixel(*icon, 1, 1), Green);
}

TEST_F(ArchiveTextures, EntryThatIsNoPictureThrows)
{
    const std::string error = GetTextureError("DB/Cities");
    // rfind(prefix, 0) == 0 checks only that the message starts with the prefix, because the
    // decoder's own text after it may vary.
    EXPECT_EQ(error.rfind("DataManager::GetTexture: Failure retrieving texture 'DB/Cities': Decoding PNG failed: ", 0),
              0u)
        << error;
    // Errors of the archive itself pass through unchanged.
    EXPECT_EQ(GetTextureError("Layers/nothing"), "DataManager::GetData: No such data named Layers/nothing");
}
