// Where the view lies on the map, how far the user may move it, and which
// tiles it covers (without loading them; gltest_MapAtlas loads them).
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Exceptions.h"
#include "locations/MapAtlas.h"

namespace {

// The radar map's sizes and tiling over a plain projection in which a
// position (x, y) is map pixel (x, y), so a test can place the view exactly.
class PlainRadarAtlas : public MapAtlas
{
public:
    PlainRadarAtlas() : MapAtlas(7426, 4442, 640, 480, 9, 11, glm::vec2(0.0f, 0.0f), glm::vec2(7426.0f, 4442.0f))
    {
        m_loc = &m_position;
        m_offset = &m_shift;
    }

    // Centres the view so that its origin is the given map pixel.
    void SetOrigin(int x, int y)
    {
        m_position = glm::vec2(static_cast<float>(x + 320), static_cast<float>(y + 240));
        m_shift = glm::ivec2(0, 0);
    }

    glm::vec2 m_position{0.0f};
    glm::ivec2 m_shift{0, 0};
};

std::string ThrownBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ZephraException& exception)
    {
        return exception.what();
    }
    return "no exception";
}

} // namespace

TEST(MapAtlas, SizesAndTiles)
{
    const PlainRadarAtlas radar;
    EXPECT_EQ(radar.GetTileWidth(), 676);
    EXPECT_EQ(radar.GetTileHeight(), 494);
    EXPECT_EQ(radar.GetViewSize(), glm::ivec2(640, 480));
    EXPECT_FALSE(radar.m_cacheTiles);
    EXPECT_EQ(radar.TileCacheSize(), 0u);

    const MapAtlas regional(4800, 3000, 640, 330, 5, 6, glm::vec2(-137.604f, 56.935f), glm::vec2(-53.647f, 15.229f));
    EXPECT_EQ(regional.GetTileWidth(), 800);
    EXPECT_EQ(regional.GetTileHeight(), 600);
    EXPECT_EQ(regional.m_loc, nullptr);
    EXPECT_EQ(regional.m_offset, nullptr);
}

TEST(MapAtlas, ViewRectAndItsPointers)
{
    PlainRadarAtlas atlas;
    atlas.m_position = glm::vec2(2616.0f, 1771.0f);
    atlas.m_shift = glm::ivec2(-10, 25);
    const auto [origin, size] = atlas.GetViewRect();
    EXPECT_EQ(origin, glm::ivec2(2616 - 10 - 320, 1771 + 25 - 240));
    EXPECT_EQ(size, glm::ivec2(640, 480));

    atlas.m_offset = nullptr;
    EXPECT_EQ(ThrownBy([&] { atlas.GetViewRect(); }), "MapAtlas: offset pointer null!");
    atlas.m_loc = nullptr;
    EXPECT_EQ(ThrownBy([&] { atlas.GetViewRect(); }), "MapAtlas: loc pointer null!");
    EXPECT_EQ(ThrownBy([&] { atlas.ClampOffset({75, -75}, {75, -75}); }), "MapAtlas: loc pointer null!");
    EXPECT_EQ(ThrownBy([&] { atlas.GetVisibleTilePlacements("Radar/RadarMapBG_"); }), "MapAtlas: loc pointer null!");
}

TEST(MapAtlas, ViewStaysOnTheMap)
{
    // A centre near an edge, an offset from a locale file, a centre off the
    // map: the view slides back onto the map instead of reaching past it.
    PlainRadarAtlas atlas;
    const struct
    {
        glm::vec2 position;
        glm::ivec2 offset;
        glm::ivec2 origin;
    } cases[] = {
        {{100.0f, 100.0f}, {0, 0}, {0, 0}},
        {{7400.0f, 4400.0f}, {0, 0}, {6786, 3962}},
        {{3000.0f, 2000.0f}, {100000, -100000}, {6786, 0}},
        {{-50000.0f, 90000.0f}, {0, 0}, {0, 3962}},
        {{3000.0f, 2000.0f}, {-2680, 1962}, {0, 3722}},
    };
    for (const auto& c : cases)
    {
        atlas.m_position = c.position;
        atlas.m_shift = c.offset;
        EXPECT_EQ(atlas.GetViewRect().first, c.origin) << c.position.x << ", " << c.position.y;
        const auto placements = atlas.GetVisibleTilePlacements("T");
        ASSERT_FALSE(placements.empty());
        for (const auto& placement : placements)
            EXPECT_LT(std::stoi(placement.name.substr(1)), 99);
    }
}

TEST(MapAtlas, OffsetBounds)
{
    PlainRadarAtlas atlas;
    // Well inside: unchanged.
    atlas.m_position = glm::vec2(3000.0f, 2000.0f);
    auto [x, y] = atlas.ClampOffset({75, -75}, {75, -75});
    EXPECT_EQ(x, glm::ivec2(75, -75));
    EXPECT_EQ(y, glm::ivec2(75, -75));

    // Near the left and bottom edges: the bounds toward them narrow.
    atlas.m_position = glm::vec2(350.0f, 4150.0f);
    std::tie(x, y) = atlas.ClampOffset({75, -75}, {75, -75});
    EXPECT_EQ(x, glm::ivec2(75, -30));
    EXPECT_EQ(y, glm::ivec2(4442 - 480 - (4150 - 240), -75));

    // Near the right and top edges.
    atlas.m_position = glm::vec2(7400.0f, 250.0f);
    std::tie(x, y) = atlas.ClampOffset({75, -75}, {75, -75});
    EXPECT_EQ(x, glm::ivec2(7426 - 640 - (7400 - 320), -75));
    EXPECT_EQ(y, glm::ivec2(75, -10));

    // Any offset within the bounds keeps the view inside without clamping.
    atlas.m_position = glm::vec2(350.0f, 4150.0f);
    std::tie(x, y) = atlas.ClampOffset({75, -75}, {75, -75});
    for (const glm::ivec2 offset : {glm::ivec2(x.x, y.x), glm::ivec2(x.y, y.y), glm::ivec2(x.x, y.y)})
    {
        atlas.m_shift = offset;
        const glm::ivec2 origin = atlas.GetViewRect().first;
        EXPECT_EQ(origin, glm::ivec2(350 + offset.x - 320, 4150 + offset.y - 240));
    }
}

TEST(MapAtlas, VisibleTiles)
{
    using Tiles = std::vector<std::pair<std::string, glm::vec2>>;
    const struct
    {
        glm::ivec2 origin;
        Tiles tiles;
    } cases[] = {
        {{700, 500}, {{"Radar/RadarMapBG_12", {-24, -6}}}},
        {{1000, 10}, {{"Radar/RadarMapBG_1", {-324, -10}}, {"Radar/RadarMapBG_2", {352, -10}}}},
        {{1000, 100},
         {{"Radar/RadarMapBG_1", {-324, -100}},
          {"Radar/RadarMapBG_2", {352, -100}},
          {"Radar/RadarMapBG_12", {-324, 394}},
          {"Radar/RadarMapBG_13", {352, 394}}}},
        {{700, 600}, {{"Radar/RadarMapBG_12", {-24, -106}}, {"Radar/RadarMapBG_23", {-24, 388}}}},
        // A view that ends exactly on a tile edge takes no neighbour there.
        {{36, 14}, {{"Radar/RadarMapBG_0", {-36, -14}}}},
        {{37, 14}, {{"Radar/RadarMapBG_0", {-37, -14}}, {"Radar/RadarMapBG_1", {639, -14}}}},
        {{36, 15}, {{"Radar/RadarMapBG_0", {-36, -15}}, {"Radar/RadarMapBG_11", {-36, 479}}}},
        // The largest origin: the last tile only.
        {{6786, 3962}, {{"Radar/RadarMapBG_98", {-26, -10}}}},
    };
    PlainRadarAtlas atlas;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.origin.x << ", " << c.origin.y);
        atlas.SetOrigin(c.origin.x, c.origin.y);
        ASSERT_EQ(atlas.GetViewRect().first, c.origin);
        const auto placements = atlas.GetVisibleTilePlacements("Radar/RadarMapBG_");
        ASSERT_EQ(placements.size(), c.tiles.size());
        for (size_t i = 0; i < placements.size(); ++i)
        {
            EXPECT_EQ(placements[i].name, c.tiles[i].first);
            EXPECT_EQ(placements[i].offset, c.tiles[i].second);
        }
    }

    // The regional map: 6 x 5 tiles of 800 x 600.
    MapAtlas regional(4800, 3000, 640, 330, 5, 6, glm::vec2(0.0f, 0.0f), glm::vec2(4800.0f, 3000.0f));
    glm::vec2 centre(1500.0f + 320.0f, 500.0f + 165.0f);
    glm::ivec2 offset(0, 0);
    regional.m_loc = &centre;
    regional.m_offset = &offset;
    const auto placements = regional.GetVisibleTilePlacements("Regional/map");
    ASSERT_EQ(placements.size(), 4u);
    EXPECT_EQ(placements[0].name, "Regional/map1");
    EXPECT_EQ(placements[1].name, "Regional/map2");
    EXPECT_EQ(placements[2].name, "Regional/map7");
    EXPECT_EQ(placements[3].name, "Regional/map8");
    EXPECT_EQ(placements[3].offset, glm::vec2(100.0f, 100.0f));
}
