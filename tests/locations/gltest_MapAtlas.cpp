// Map tiles made into textures from an asset archive on a real GL context:
// the tiles under the view, the atlas's own tile cache and its limit, and a
// tile the archive cannot supply.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GLTexture.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"
#include "locations/MapAtlas.h"
#include "support/GLTest.h"
#include "support/PngMaker.h"
#include "support/TestArchive.h"

using namespace EngineTest;

namespace {

// Tiles 0 to 39 of the background prefix are 4 x 4 pictures whose red
// channel is the tile's index; the others are empty entries.
constexpr int StoredTiles = 40;

RGBAColor TileColor(int index)
{
    return RGBAColor(static_cast<uint8_t>(index), 100, 200, 255);
}

// The radar map's sizes and tiling with a plain projection (position =
// map pixel).
class PlainRadarAtlas : public MapAtlas
{
public:
    PlainRadarAtlas() : MapAtlas(7426, 4442, 640, 480, 9, 11, glm::vec2(0.0f, 0.0f), glm::vec2(7426.0f, 4442.0f))
    {
        m_loc = &m_position;
        m_offset = &m_shift;
    }

    void SetOrigin(int x, int y) { m_position = glm::vec2(float(x + 320), float(y + 240)); }

    glm::vec2 m_position{0.0f};
    glm::ivec2 m_shift{0, 0};
};

class AtlasTiles : public GLTest
{
protected:
    AtlasTiles() : GLTest(64, 64) {}

    static void SetUpTestSuite()
    {
        s_archive = std::make_unique<TestArchive>("zephra-gl-atlas", [](ArchiveWriter& writer) {
            for (int i = 0; i < StoredTiles; ++i)
                writer.Add("Radar/RadarMapBG_" + std::to_string(i), MakePng(4, 4, {TileColor(i)}));
        });
        ASSERT_TRUE(s_archive->Written().success) << s_archive->Written().errorText;
    }

    static void TearDownTestSuite() { s_archive.reset(); }

    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(s_archive->Open(), "");
    }

    void TearDown() override { m_atlas.reset(); }

    static std::unique_ptr<TestArchive> s_archive;
    std::unique_ptr<PlainRadarAtlas> m_atlas = std::make_unique<PlainRadarAtlas>();
};

std::unique_ptr<TestArchive> AtlasTiles::s_archive;

} // namespace

TEST_F(AtlasTiles, TilesUnderTheViewWithTheirTextures)
{
    PlainRadarAtlas& atlas = *m_atlas;
    atlas.SetOrigin(1000, 100);
    std::vector<AtlasTile> tiles;
    atlas.GetVisibleTiles("Radar/RadarMapBG_", tiles);
    ASSERT_EQ(tiles.size(), 4u);
    const int indices[4] = {1, 2, 12, 13};
    const glm::vec2 offsets[4] = {{-324, -100}, {352, -100}, {-324, 394}, {352, 394}};
    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(tiles[i].texture);
        EXPECT_EQ(PicturePixel(*tiles[i].texture, 1, 1), TileColor(indices[i])) << i;
        EXPECT_EQ(tiles[i].offset, offsets[i]);
    }
    // Appends; without the atlas cache the engine's cache shares the textures.
    atlas.GetVisibleTiles("Radar/RadarMapBG_", tiles);
    ASSERT_EQ(tiles.size(), 8u);
    EXPECT_EQ(tiles[4].texture, tiles[0].texture);
    EXPECT_EQ(atlas.TileCacheSize(), 0u);
}

TEST_F(AtlasTiles, TileCacheIsEmptiedBeforeTheTwentySecondTile)
{
    PlainRadarAtlas& atlas = *m_atlas;
    atlas.m_cacheTiles = true;
    std::vector<std::shared_ptr<Quorin::GLTexture>> held;
    for (int i = 0; i < 21; ++i)
        held.push_back(atlas.GetTileTexture("Radar/RadarMapBG_" + std::to_string(i)));
    EXPECT_EQ(atlas.TileCacheSize(), 21u);
    // A name already there comes from the cache.
    EXPECT_EQ(atlas.GetTileTexture("Radar/RadarMapBG_3"), held[3]);
    EXPECT_EQ(atlas.TileCacheSize(), 21u);

    const auto twentySecond = atlas.GetTileTexture("Radar/RadarMapBG_21");
    ASSERT_TRUE(twentySecond);
    EXPECT_EQ(PicturePixel(*twentySecond, 0, 0), TileColor(21));
    EXPECT_EQ(atlas.TileCacheSize(), 1u);
}

TEST_F(AtlasTiles, MissingTileThrowsAndCachesNothing)
{
    PlainRadarAtlas& atlas = *m_atlas;
    atlas.m_cacheTiles = true;
    atlas.GetTileTexture("Radar/RadarMapBG_0");
    EXPECT_THROW(atlas.GetTileTexture("Radar/RadarMapBG_" + std::to_string(StoredTiles)), ZephraException);
    EXPECT_EQ(atlas.TileCacheSize(), 1u);

    // A view over tiles that are not there fails the same way.
    atlas.SetOrigin(6786, 3962);
    std::vector<AtlasTile> tiles;
    EXPECT_THROW(atlas.GetVisibleTiles("Radar/RadarMapBG_", tiles), ZephraException);
}

TEST_F(AtlasTiles, PartOfAPictureIsCachedApartFromTheWhole)
{
    const std::string name = "Radar/RadarMapBG_5";
    const auto part = DataManager::GetTexture(name, glm::vec2(1.0f, 2.0f), glm::vec2(3.0f, 2.0f));
    ASSERT_TRUE(part);
    EXPECT_EQ(glm::ivec2(part->m_width, part->m_height), glm::ivec2(3, 2));
    const auto whole = DataManager::GetTexture(name, glm::vec2(0.0f), glm::vec2(0.0f));
    ASSERT_TRUE(whole);
    EXPECT_EQ(glm::ivec2(whole->m_width, whole->m_height), glm::ivec2(4, 4));
    const auto corner = DataManager::GetTexture(name, glm::vec2(0.0f), glm::vec2(1.0f, 1.0f));
    ASSERT_TRUE(corner);
    EXPECT_EQ(glm::ivec2(corner->m_width, corner->m_height), glm::ivec2(1, 1));
    // The same part again is the cached one.
    EXPECT_EQ(DataManager::GetTexture(name, glm::vec2(1.0f, 2.0f), glm::vec2(3.0f, 2.0f)), part);
}
