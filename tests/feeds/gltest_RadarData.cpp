// Radar frames composed on a real GL context and read back: map tiles under
// the echoes, the echoes in our own colours, overlay tiles over them, the
// bare map, a view north of the mosaic drawn lower, the loop's textures
// released and composed again from the cache, and the current radar's
// picture kept while a newer mosaic is refused, and only as long as its own
// time allows.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <lodepng.h>

#include "FeedTestHelpers.h"
#include "RadarGifs.h"
#include "StaticServerEnvironment.h"
#include "engine/GLTexture.h"
#include "feeds/RadarData.h"
#include "foundation/ArchiveWriter.h"
#include "support/GLTest.h"
#include "support/TestArchive.h"

using namespace EngineTest;
using namespace radartest;
using feedtest::RunUpdate;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::system_clock;

constexpr int TileWidth = 676;
constexpr int TileHeight = 494;
// The tiles under the two views used here.
const int Tiles[] = {4, 5, 36, 37, 47, 48};
// The overlay of tile 36 is opaque from this tile column on.
constexpr int OverlayColumn = 600;
const RGBAColor OverlayColor(255, 0, 255, 255);

RGBAColor TileColor(int index)
{
    return RGBAColor(static_cast<uint8_t>(index * 5), 60, 90, 255);
}

std::vector<uint8_t> Png(int width, int height, const std::function<RGBAColor(int, int)>& pixel)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const RGBAColor c = pixel(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    std::vector<uint8_t> png;
    lodepng::encode(png, rgba, static_cast<unsigned>(width), static_cast<unsigned>(height));
    return png;
}

// The Denver view (RadarGifs.h) has its origin at map (2296, 1532): tile 36
// at (-268, -50), 37 at (408, -50), 47 at (-268, 444), 48 at (408, 444). The
// echo blocks of DenverMosaic are 20 x 20 squares at (30 i, 20) on the frame.

class RadarComposition : public GLTest
{
protected:
    RadarComposition() : GLTest(64, 64) {}

    static void SetUpTestSuite()
    {
        s_archive = std::make_unique<TestArchive>("zephra-gl-radar", [](ArchiveWriter& writer) {
            for (const int tile : Tiles)
            {
                writer.Add("Radar/RadarMapBG_" + std::to_string(tile),
                           Png(TileWidth, TileHeight, [tile](int, int) { return TileColor(tile); }));
                writer.Add("Radar/RadarMapOverlay_" + std::to_string(tile),
                           Png(TileWidth, TileHeight, [tile](int x, int) {
                               return tile == 36 && x >= OverlayColumn ? OverlayColor : RGBAColor(0, 0, 0, 0);
                           }));
            }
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
        RadarData::Cache.clear();
        RadarData::ClearMapTiles();
        s_floor = 0;
        RadarData::DBZ_Hide = &s_floor;
        StaticServerEnvironment::Server().RemoveAll();
    }

    void TearDown() override
    {
        RadarData::ClearMapTiles();
        RadarData::Cache.clear();
        RadarData::DBZ_Hide = nullptr;
        m_radars.clear();
    }

    RadarData& MakeRadar(bool current)
    {
        m_radars.push_back(std::make_unique<RadarData>(current));
        RadarData& radar = *m_radars.back();
        radar.m_loc = &m_home;
        radar.m_offset = &m_offset;
        return radar;
    }

    // The current radar holding a cached and decoded frame, as after an update.
    RadarData& CurrentWithFrame(const std::vector<uint8_t>& mosaic)
    {
        RadarData& radar = MakeRadar(true);
        const auto time = std::chrono::floor<std::chrono::minutes>(Clock::now());
        const auto bytes = std::make_shared<std::vector<uint8_t>>(mosaic);
        RadarData::Cache[time] = bytes;
        radar.m_currentFrame.time = time;
        radar.DecodeFrame(radar.m_currentFrame, *bytes);
        radar.m_badData = false;
        radar.m_expiresAt = Clock::now() + 1800s;
        return radar;
    }

    // The current radar updated with the mosaic of `shown` alone, then with a
    // list whose newest mosaic, at `refused`, is damaged.
    RadarData& CurrentShownThenRefused(const Stamp& shown, const Stamp& refused)
    {
        testsupport::StaticServer& server = StaticServerEnvironment::Server();
        server.SetText(FramePath(shown), std::string(DenverMosaic().begin(), DenverMosaic().end()));
        server.SetText(ListPath(), "Conus_" + shown.text + "_N0Ronly.gif\n");
        RadarData& radar = MakeRadar(true);
        RunUpdate(radar);
        EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
        radar.Load(m_window->Renderer());

        server.SetText(FramePath(refused), std::string(150000, 'x'));
        server.SetText(ListPath(), "Conus_" + shown.text + "_N0Ronly.gif\nConus_" + refused.text + "_N0Ronly.gif\n");
        testing::internal::CaptureStderr();
        RunUpdate(radar);
        radar.Load(m_window->Renderer());
        testing::internal::GetCapturedStderr();
        return radar;
    }

    static uint8_t s_floor;
    static std::unique_ptr<TestArchive> s_archive;
    std::vector<std::unique_ptr<RadarData>> m_radars;
    glm::vec2 m_home = Denver;
    glm::ivec2 m_offset{0, 1};
};

uint8_t RadarComposition::s_floor = 0;
std::unique_ptr<TestArchive> RadarComposition::s_archive;

} // namespace

TEST_F(RadarComposition, TilesEchoesAndOverlay)
{
    RadarData& radar = CurrentWithFrame(DenverMosaic());
    radar.Load(m_window->Renderer());
    ASSERT_EQ(RadarData::BackgroundTiles.size(), 4u);
    ASSERT_EQ(RadarData::OverlayTiles.size(), 4u);
    const std::shared_ptr<Quorin::GLTexture> frame = radar.m_currentFrame.texture;
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->m_width, 640);
    EXPECT_EQ(frame->m_height, 480);
    // The decoded crop stays for the next showing, which composes it again
    // without decoding the mosaic on this thread.
    EXPECT_FALSE(radar.m_currentFrame.pixels.empty());

    // Map tiles where there are no echoes.
    EXPECT_EQ(PicturePixel(*frame, 10, 100), TileColor(36));
    EXPECT_EQ(PicturePixel(*frame, 500, 100), TileColor(37));
    EXPECT_EQ(PicturePixel(*frame, 100, 460), TileColor(47));
    EXPECT_EQ(PicturePixel(*frame, 600, 460), TileColor(48));
    // Echoes in our own colours, twice the mosaic's size, at their places.
    EXPECT_EQ(PicturePixel(*frame, 30 * Below5 + 10, 30), OwnColor(0));
    EXPECT_EQ(PicturePixel(*frame, 30 * Dbz15, 20), OwnColor(0));
    EXPECT_EQ(PicturePixel(*frame, 30 * Green3 + 19, 39), OwnColor(2));
    EXPECT_EQ(PicturePixel(*frame, 30 * Orange + 10, 30), OwnColor(5));
    EXPECT_EQ(PicturePixel(*frame, 30 * Orange + 20, 30), TileColor(36));
    EXPECT_EQ(PicturePixel(*frame, 30 * Orange + 10, 40), TileColor(36));
    // The overlay lies over the echoes.
    EXPECT_EQ(PicturePixel(*frame, 30 * Red2 + 10, 30), OverlayColor);
    EXPECT_EQ(PicturePixel(*frame, 380, 300), OverlayColor);
    EXPECT_EQ(PicturePixel(*frame, 331, 300), TileColor(36));

    EXPECT_FALSE(radar.BadData());
}

TEST_F(RadarComposition, BroadcastKeepsOnlyTheTilePartsUnderTheView)
{
    RadarData& radar = CurrentWithFrame(DenverMosaic());
    radar.Load(m_window->Renderer());
    // Tiles 36, 37, 47 and 48 cut to the view, each where its part goes.
    const glm::vec2 offsets[] = {{0, 0}, {408, 0}, {0, 444}, {408, 444}};
    const glm::ivec2 sizes[] = {{408, 444}, {232, 444}, {408, 36}, {232, 36}};
    for (const std::vector<AtlasTile>* tiles : {&RadarData::BackgroundTiles, &RadarData::OverlayTiles})
    {
        ASSERT_EQ(tiles->size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            const AtlasTile& tile = (*tiles)[i];
            ASSERT_TRUE(tile.texture);
            EXPECT_EQ(tile.offset, offsets[i]) << i;
            EXPECT_EQ(glm::ivec2(tile.texture->m_width, tile.texture->m_height), sizes[i]) << i;
        }
    }
    EXPECT_EQ(PicturePixel(*RadarData::BackgroundTiles[3].texture, 231, 35), TileColor(48));
    // Tile 36's overlay column 600 is the part's column 332.
    EXPECT_EQ(PicturePixel(*RadarData::OverlayTiles[0].texture, 332, 0), OverlayColor);
    EXPECT_EQ(PicturePixel(*RadarData::OverlayTiles[0].texture, 331, 0).a, 0);

    // With the tile cache (the map centre window), whole tiles.
    radar.SetTileCache(true);
    radar.LoadMapTiles();
    ASSERT_EQ(RadarData::BackgroundTiles.size(), 4u);
    EXPECT_EQ(RadarData::BackgroundTiles[0].offset, glm::vec2(-268, -50));
    EXPECT_EQ(RadarData::BackgroundTiles[0].texture->m_width, TileWidth);
    EXPECT_EQ(RadarData::BackgroundTiles[0].texture->m_height, TileHeight);
}

TEST_F(RadarComposition, EchoFloorHidesTheWeakEchoes)
{
    s_floor = 15;
    RadarData& radar = CurrentWithFrame(DenverMosaic());
    radar.Load(m_window->Renderer());
    ASSERT_TRUE(radar.m_currentFrame.texture);
    const Quorin::GLTexture& frame = *radar.m_currentFrame.texture;
    EXPECT_EQ(PicturePixel(frame, 30 * Dbz10 + 10, 30), TileColor(36));
    EXPECT_EQ(PicturePixel(frame, 30 * Dbz15 + 10, 30), OwnColor(0));
}

TEST_F(RadarComposition, BareMapHasNoEchoes)
{
    RadarData& radar = MakeRadar(false);
    const std::shared_ptr<Quorin::GLTexture> map = radar.ReloadAndRenderMap(m_window->Renderer());
    ASSERT_TRUE(map);
    EXPECT_FALSE(RadarData::MapTilesEmpty());
    EXPECT_EQ(PicturePixel(*map, 30 * Green1 + 10, 30), TileColor(36));
    EXPECT_EQ(PicturePixel(*map, 500, 100), TileColor(37));
    EXPECT_EQ(PicturePixel(*map, 380, 300), OverlayColor);

    radar.ResetMapTiles();
    EXPECT_TRUE(RadarData::MapTilesEmpty());
    EXPECT_TRUE(RadarData::OverlayTiles.empty());
}

TEST_F(RadarComposition, ViewNorthOfTheMosaicIsDrawnLower)
{
    // The view's top lies 194 map rows above the mosaic: the mosaic's first
    // row (echo colour) shows 194 frame rows down, and nothing above it.
    m_home = glm::vec2(-100.0f, 50.5f);
    m_offset = glm::ivec2(0, 0);
    const std::vector<uint8_t> mosaic = MakeMosaic(3533, 2124, [](int, int y) { return y == 0 ? Green1 : Background; }, 100);
    RadarData& radar = CurrentWithFrame(mosaic);
    ASSERT_EQ(radar.GetViewRect().first.y, 0);
    radar.Load(m_window->Renderer());
    ASSERT_TRUE(radar.m_currentFrame.texture);
    const Quorin::GLTexture& frame = *radar.m_currentFrame.texture;
    EXPECT_EQ(PicturePixel(frame, 10, 193), TileColor(4));
    EXPECT_EQ(PicturePixel(frame, 10, 194), OwnColor(1));
    EXPECT_EQ(PicturePixel(frame, 10, 195), OwnColor(1));
    EXPECT_EQ(PicturePixel(frame, 10, 196), TileColor(4));
    EXPECT_EQ(PicturePixel(frame, 600, 194), OwnColor(1));
}

TEST_F(RadarComposition, LoopIsComposedAgainFromTheCache)
{
    // Six frames eight minutes apart, all cached.
    std::string list;
    const auto now = Clock::now();
    std::vector<Stamp> stamps;
    for (int i = 5; i >= 0; --i)
        stamps.push_back(StampAt(now - 60s - 480s * i));
    for (const Stamp& stamp : stamps)
    {
        list += "Conus_" + stamp.text + "_N0Ronly.gif\n";
        RadarData::Cache[stamp.time] = std::make_shared<std::vector<uint8_t>>(SmallMosaic());
    }
    StaticServerEnvironment::Server().SetText(ListPath(), list);

    RadarData& radar = MakeRadar(false);
    RunUpdate(radar);
    ASSERT_FALSE(radar.m_badData) << radar.m_errorText;
    ASSERT_EQ(radar.m_frames.size(), 6u);
    radar.Load(m_window->Renderer());
    EXPECT_TRUE(radar.AllFramesReady());
    EXPECT_FALSE(radar.BadData());
    for (const auto& texture : radar.GetFrameTextures())
    {
        ASSERT_TRUE(texture);
        EXPECT_EQ(PicturePixel(*texture, 10, 100), TileColor(36));
    }

    // Released at a simulation start; one frame's bytes leave the cache.
    radar.ReleaseFrameTextures();
    for (const auto& texture : radar.GetFrameTextures())
        EXPECT_FALSE(texture);
    RadarData::Cache.erase(stamps[2].time);
    radar.Load(m_window->Renderer());
    const auto textures = radar.GetFrameTextures();
    for (size_t i = 0; i < textures.size(); ++i)
        EXPECT_EQ(static_cast<bool>(textures[i]), i != 2) << i;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(radar.BadData());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("RadarData::BadData: not all frames are ready\n"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("not enough frames"), std::string::npos);
}

TEST_F(RadarComposition, CurrentRadarShowsItsPictureWhileTheNewestIsRefused)
{
    // The next update lists a newer mosaic, damaged.
    RadarData& radar = CurrentShownThenRefused(StampAt(Clock::now() - 360s), StampAt(Clock::now() - 60s));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(radar.BadData());
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(radar.m_currentFrame.texture);
    EXPECT_EQ(PicturePixel(*radar.m_currentFrame.texture, 30 * Orange + 10, 30), OwnColor(5));
    EXPECT_EQ(PicturePixel(*radar.m_currentFrame.texture, 500, 100), TileColor(37));
}

TEST_F(RadarComposition, CurrentRadarKeptPictureExpiresByItsOwnTime)
{
    // The picture on show is 100 minutes old (still in the cache, which keeps
    // mosaics for about two hours); every newer mosaic since was refused. The
    // list's newest time says nothing of the picture's age: it must not pass
    // for a current radar half an hour past its own time.
    const Stamp shown = StampAt(Clock::now() - 100min);
    RadarData& radar = CurrentShownThenRefused(shown, StampAt(Clock::now() - 60s));
    testing::internal::CaptureStderr();
    EXPECT_EQ(radar.m_currentFrame.time, shown.time);
    EXPECT_EQ(radar.m_expiresAt, shown.time + 1800s);
    EXPECT_TRUE(radar.BadData());
    testing::internal::GetCapturedStderr();
    // Expired but good: asked for again once the retry delay has passed.
    EXPECT_FALSE(radar.m_badData);
    EXPECT_TRUE(radar.NeedsUpdateAt(Clock::now() + 121s));
}
