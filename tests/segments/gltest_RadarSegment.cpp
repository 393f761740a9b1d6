// The radar screens under a real window, over the archive's own radar map
// around Des Moines, with radar mosaics of our own (tests/feeds/RadarGifs.h)
// composed by the radar feed: the local loop holding and sweeping through its
// six frames (also in a second showing of the same loop), the current radar's
// still frame, the banners and the radar logo at their places, the
// unavailable form, echoes that keep the place the feed gave them where the
// view leaves the mosaic, the map preview with its tile cache, and the "Logo
// failed" window; after an update from a loopback
// server whose newest mosaic the reader refuses, the current radar's picture
// kept and the loop shown with each time once, in order; after a failed
// mosaic list, the unavailable form, and the loop back with the server. Every
// frame is written as segments_radar_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <lodepng.h>
#include <unistd.h>

#include "feeds/FeedTestHelpers.h"
#include "feeds/RadarData.h"
#include "feeds/RadarGifs.h"
#include "feeds/StaticServerEnvironment.h"
#include "foundation/DataManager.h"
#include "segments/RadarPreview.h"
#include "segments/RadarSegment.h"
#include "support/GuiFrame.h"
#include "support/ScreenGLTest.h"

using namespace ScreenTest;
using PresentationTest::ExpectLogoFailureWindow;
using PresentationTest::InGuiFrame;
using namespace radartest;
using namespace std::chrono_literals;

namespace
{

const glm::vec2 DesMoines(-93.6091f, 41.6005f);
const std::vector<double> Timings{2.0, 6.0, 8.0, 12.0};

// Each loop frame, oldest first, has one block of echoes in its own colour:
// the mosaic index and the palette entry it becomes.
constexpr size_t LoopFrames = RadarData::LoopFrames;
const uint8_t FrameEcho[LoopFrames] = {Green1, Green3, Yellow, Gold, Orange, Red2};
const int FrameOwn[LoopFrames] = {1, 2, 3, 4, 5, 6};
// The current radar's echoes.
constexpr uint8_t CurrentEcho = Purple;
constexpr int CurrentOwn = 7;

// Where the block lies in the view, and the inner part that is checked (the
// mosaic is a tenth of the map's resolution, so its edges fall within about
// ten pixels of the block's).
constexpr glm::ivec2 BlockTopLeft(200, 200);
constexpr glm::ivec2 BlockSize(240, 100);
constexpr glm::ivec2 InnerTopLeft(225, 220);
constexpr glm::ivec2 InnerBottomRight(415, 280);

constexpr RGBAColor LogoColor{30, 200, 60, 255};
constexpr int LogoWidth = 100;
constexpr int LogoHeight = 80;
constexpr int BannerHeight = 76;

// A tenth-resolution mosaic with one block of the echo around the view whose
// top-left map pixel is origin.
std::vector<uint8_t> BlockMosaic(glm::ivec2 origin, uint8_t echo)
{
    constexpr int width = 707;
    constexpr int height = 425;
    return MakeMosaic(width, height, [=](int x, int y) {
        const double mapX = (x + 0.5) * RadarData::MosaicWidth / width - origin.x;
        const double mapY = (y + 0.5) * RadarData::MosaicHeight / height + RadarData::MosaicTop - origin.y;
        const bool inside = mapX >= BlockTopLeft.x && mapX < BlockTopLeft.x + BlockSize.x && mapY >= BlockTopLeft.y &&
                            mapY < BlockTopLeft.y + BlockSize.y;
        return inside ? echo : static_cast<uint8_t>(Background);
    });
}

// Opaque pixels of the picture placed at `at` that the frame does not show
// as they are, outside the rectangle `skip` (x0, y0, x1, y1).
int PictureMismatches(const Shot& frame, const Shot& picture, glm::ivec2 at, glm::ivec4 skip = glm::ivec4(0))
{
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const int fx = at.x + x;
            const int fy = at.y + y;
            if (fx >= skip.x && fx < skip.z && fy >= skip.y && fy < skip.w)
                continue;
            const RGBAColor expected = picture.At(x, y);
            if (expected.a == 255 && !(frame.At(fx, fy) == expected))
                ++wrong;
        }
    return wrong;
}

// Pixels in rows [y0, y1) of the whole width where the screen does not show
// the opaque pixels of a picture drawn at (0, 0) as they are, outside the
// rectangle skip. (A composed radar frame is not opaque everywhere: the
// overlay's smoothed edges leave some alpha below 255 there.)
int Differences(const Shot& screen, const Shot& picture, int y0, int y1, glm::ivec4 skip = glm::ivec4(0))
{
    int different = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < screen.width; ++x)
        {
            if (x >= skip.x && x < skip.z && y >= skip.y && y < skip.w)
                continue;
            const RGBAColor expected = picture.At(x, y);
            different += expected.a == 255 && !(screen.At(x, y) == expected);
        }
    return different;
}

// The share of the picture's pixels in rows [y0, y1) that are opaque, so
// that a comparison of opaque pixels compares enough of them.
double OpaqueShare(const Shot& picture, int y0, int y1)
{
    int opaque = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < picture.width; ++x)
            opaque += picture.At(x, y).a == 255;
    return static_cast<double>(opaque) / (picture.width * (y1 - y0));
}

// The loop frame whose echo colour fills the checked block, or -1.
int ShownFrame(const Shot& frame)
{
    const int area = (InnerBottomRight.x - InnerTopLeft.x) * (InnerBottomRight.y - InnerTopLeft.y);
    for (size_t i = 0; i < LoopFrames; ++i)
    {
        const int count = frame.Count(OwnColor(FrameOwn[i]), InnerTopLeft.x, InnerTopLeft.y, InnerBottomRight.x,
                                      InnerBottomRight.y);
        // Map lines of the overlay may cross the block.
        if (count > area * 3 / 4)
            return static_cast<int>(i);
    }
    return -1;
}

class RadarScreen : public ScreenGLTest
{
protected:
    void SetUp() override
    {
        ScreenGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RadarData::Cache.clear();
        RadarData::ClearMapTiles();
        s_floor = 0;
        RadarData::DBZ_Hide = &s_floor;
        m_config.m_home.m_longLat = DesMoines;
        FrameTimings = &Timings;
    }

    void ReleaseStatics() override
    {
        ScreenGLTest::ReleaseStatics();
        // The tiles and frames are textures of this test's window.
        RadarData::ClearMapTiles();
        RadarData::Cache.clear();
        RadarData::DBZ_Hide = nullptr;
        m_config.m_localRadar->ReleaseFrameTextures();
        m_config.m_currentRadar->m_currentFrame.texture.reset();
        FrameTimings = nullptr;
        for (const std::string& path : m_logos)
            std::filesystem::remove(path);
    }

    // The six loop frames in the cache and decoded, oldest first, as the
    // download thread leaves them after an update.
    void FillLoop()
    {
        RadarData& radar = *m_config.m_localRadar;
        const glm::ivec2 origin = radar.GetViewRect().first;
        const auto now = std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now());
        radar.m_frames.clear();
        for (size_t i = 0; i < LoopFrames; ++i)
        {
            auto frame = std::make_unique<RadarData::Frame>();
            frame->time = now - std::chrono::minutes(8 * (LoopFrames - 1 - i));
            const auto bytes = std::make_shared<std::vector<uint8_t>>(BlockMosaic(origin, FrameEcho[i]));
            RadarData::Cache[frame->time] = bytes;
            radar.DecodeFrame(*frame, *bytes);
            radar.m_frames.push_back(std::move(frame));
        }
        radar.m_badData = false;
        radar.m_expiresAt = std::chrono::system_clock::now() + 1800s;
    }

    // The data set pointed at the locale's view, as a showing and the
    // application point it, and the list of the stamps served.
    void Wire(RadarData& radar)
    {
        radar.m_loc = &m_config.m_home.m_longLat;
        radar.m_offset = &m_config.m_radarMapOffset;
    }

    static void ServeList(const std::vector<Stamp>& stamps)
    {
        std::string list;
        for (const Stamp& stamp : stamps)
            list += "Conus_" + stamp.text + "_N0Ronly.gif\n";
        StaticServerEnvironment::Server().SetText(ListPath(), list);
    }

    // A mosaic as the server sends it: more than the smallest reply taken.
    static void ServeMosaic(const Stamp& stamp, const std::vector<uint8_t>& mosaic)
    {
        const std::vector<uint8_t> bytes = PaddedTo(mosaic, 150000);
        StaticServerEnvironment::Server().SetText(FramePath(stamp), std::string(bytes.begin(), bytes.end()));
    }

    static void ServeDamaged(const Stamp& stamp)
    {
        StaticServerEnvironment::Server().SetText(FramePath(stamp), std::string(150000, 'x'));
    }

    // A full loop served and read: mosaics eight minutes apart, the newest
    // nine minutes old, each with its own echo colour. Their stamps, oldest
    // first.
    std::vector<Stamp> ServeFullLoop(RadarData& radar, std::chrono::system_clock::time_point now)
    {
        const glm::ivec2 origin = radar.GetViewRect().first;
        std::vector<Stamp> stamps;
        for (size_t i = 0; i < LoopFrames; ++i)
        {
            stamps.push_back(StampAt(now - 540s - 480s * (LoopFrames - 1 - i)));
            ServeMosaic(stamps.back(), BlockMosaic(origin, FrameEcho[i]));
        }
        ServeList(stamps);
        feedtest::RunUpdate(radar);
        EXPECT_FALSE(radar.m_badData) << radar.m_errorText;
        EXPECT_EQ(radar.m_frames.size(), LoopFrames);
        return stamps;
    }

    // The current radar's newest frame in the cache and decoded.
    void FillCurrent(const std::vector<uint8_t>& mosaic)
    {
        RadarData& radar = *m_config.m_currentRadar;
        const auto now = std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now());
        radar.m_currentFrame.time = now;
        const auto bytes = std::make_shared<std::vector<uint8_t>>(mosaic);
        RadarData::Cache[now] = bytes;
        radar.DecodeFrame(radar.m_currentFrame, *bytes);
        radar.m_badData = false;
        radar.m_expiresAt = std::chrono::system_clock::now() + 1800s;
    }

    std::string WriteLogo(int width, int height)
    {
        const std::vector<uint8_t> pixels = EngineTest::SolidPixels(width, height, LogoColor);
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("zephra-radar-logo-" + std::to_string(getpid()) + "-" + std::to_string(width) +
                                   "x" + std::to_string(height) + ".png"))
                                     .string();
        EXPECT_EQ(lodepng::encode(path, pixels, static_cast<unsigned>(width), static_cast<unsigned>(height)), 0u);
        m_logos.push_back(path);
        return path;
    }

    // Ticks as the main loop plays a segment, up to the given moment.
    void PlayTo(Segment& segment, double seconds)
    {
        const int64_t until = std::llround(seconds / Tick);
        for (; m_ticks < until; ++m_ticks)
        {
            segment.Update(Tick);
            segment.UpdateShared(Tick);
        }
    }

    // The showing's first frames, as the main loop draws them: the start
    // composed the newest frame only, each frame after it composes one more.
    void ShowFirstFrames(RadarSegment& local)
    {
        for (size_t i = 1; i < LoopFrames; ++i)
            Frame(local);
        for (size_t i = 0; i < LoopFrames; ++i)
            EXPECT_TRUE(local.m_frames[i]) << "frame " << i << " not composed";
    }

    // The logo, whole, at its place.
    static void ExpectLogoAt(const Shot& frame, glm::vec2 at)
    {
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        EXPECT_EQ(frame.Count(LogoColor, x, y, x + LogoWidth, y + LogoHeight), LogoWidth * LogoHeight);
        EXPECT_FALSE(frame.At(x - 1, y + 10) == LogoColor);
        EXPECT_FALSE(frame.At(x + LogoWidth, y + 10) == LogoColor);
    }

    static uint8_t s_floor;
    std::vector<std::string> m_logos;
    int64_t m_ticks = 0;
};

uint8_t RadarScreen::s_floor = 0;

} // namespace

TEST_F(RadarScreen, LocalLoopHoldsAndSweepsThroughItsFrames)
{
    FillLoop();
    m_profile.m_radarLogoPath = WriteLogo(LogoWidth, LogoHeight);
    RadarSegment local(false);
    local.Init(Renderer(), false);
    ASSERT_FALSE(local.m_unavailable);
    ASSERT_EQ(local.m_frames.size(), LoopFrames);
    EXPECT_EQ(local.m_bannerTexture, "Layers/RadarBannerLocal");
    EXPECT_EQ(local.m_banner.m_position, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(local.m_logoPosition, glm::vec2(57.0f, 25.0f));
    EXPECT_EQ(local.GetLayers().back(), &local.m_radarLogo);
    EXPECT_EQ(local.m_radarLogo.m_name, "radar logo");
    EXPECT_EQ(local.m_animation.restartOffset, 2.0);
    for (size_t i = 0; i + 1 < LoopFrames; ++i)
        EXPECT_FALSE(local.m_frames[i]) << i;
    ASSERT_TRUE(local.m_frames.back());
    ShowFirstFrames(local);

    // Newest until 2 s, a sweep from the oldest until 6 s, newest until 8 s.
    struct Moment
    {
        double at;
        int frame;
        const char* name;
    };
    const Moment moments[] = {
        {1.0, 5, "radar_local_hold"},     {2.5, 0, "radar_local_sweep_start"}, {4.5, 3, "radar_local_sweep_middle"},
        {7.0, 5, "radar_local_hold_again"}, {8.5, 0, nullptr},               {13.0, 5, nullptr},
    };
    const Shot banner = ArchivePicture("Layers/RadarBannerLocal");
    for (const Moment& moment : moments)
    {
        PlayTo(local, moment.at);
        const Shot frame = Frame(local, moment.name ? moment.name : std::string());
        EXPECT_EQ(ShownFrame(frame), moment.frame) << "at " << moment.at;
        if (moment.name == nullptr)
            continue;
        EXPECT_EQ(PictureMismatches(frame, banner, glm::ivec2(0, 0), glm::ivec4(57, 25, 157, 105)), 0);
        ExpectLogoAt(frame, local.m_logoPosition);
    }
}

TEST_F(RadarScreen, DrawingLooksAheadWithoutMovingTheLoop)
{
    FillLoop();
    RadarSegment local(false);
    local.Init(Renderer(), false);
    ShowFirstFrames(local);
    // At 6 s the sweep is on its last frame but one; a tick later the newest
    // frame is held.
    PlayTo(local, 6.0);
    EXPECT_EQ(local.m_animation.frameIndex, 4u);
    const Shot ahead = Frame(local, std::string(), Tick);
    EXPECT_EQ(ShownFrame(ahead), 5);
    EXPECT_EQ(local.m_animation.frameIndex, 4u);
    EXPECT_EQ(local.m_animation.stepIndex, 1u);
    EXPECT_EQ(ShownFrame(Frame(local)), 4);

    // The loop switch restarts after the last end time with the second hold.
    local.SetLoop(true);
    PlayTo(local, 12.0 + Tick);
    EXPECT_EQ(local.m_animation.stepIndex, 0u);
    EXPECT_EQ(ShownFrame(Frame(local)), 5);
    PlayTo(local, 14.0 + 2 * Tick);
    EXPECT_EQ(ShownFrame(Frame(local)), 0);
}

// A layout may hold the local radar twice: both showings start before
// either plays, and the second one's loop is composed by the first.
TEST_F(RadarScreen, SecondShowingOfTheLoopSweepsThroughEveryFrame)
{
    FillLoop();
    RadarSegment first(false);
    RadarSegment second(false);
    first.Init(Renderer(), false);
    second.Init(Renderer(), false);
    ShowFirstFrames(first);

    Frame(second);
    for (size_t i = 0; i < LoopFrames; ++i)
        EXPECT_TRUE(second.m_frames[i]) << "frame " << i << " not shown";
    PlayTo(second, 2.5);
    EXPECT_EQ(ShownFrame(Frame(second, "radar_local_second_sweep")), 0);
}

// Every loop of the broadcast drops the composed frames and composes them
// again from the same decoded pixels: the echoes stay where they were.
TEST_F(RadarScreen, AFrameComposedAgainShowsItsEchoesWhereTheyWere)
{
    FillLoop();
    RadarSegment local(false);
    local.Init(Renderer(), false);
    ShowFirstFrames(local);
    const Shot newest = Read(*local.m_frames.back());
    EXPECT_GT(OpaqueShare(newest, BannerHeight, 480), 0.9);

    m_config.m_localRadar->m_frames.back()->texture.reset();
    local.m_frames.back().reset();
    Frame(local);
    ASSERT_TRUE(local.m_frames.back());
    EXPECT_EQ(Differences(Read(*local.m_frames.back()), newest, 0, 480), 0);
}

TEST_F(RadarScreen, CurrentRadarShowsTheNewestFrameStill)
{
    const glm::ivec2 origin = m_config.m_currentRadar->GetViewRect().first;
    FillCurrent(BlockMosaic(origin, CurrentEcho));
    m_profile.m_radarLogoPath = WriteLogo(LogoWidth, LogoHeight);
    RadarSegment current(true);
    current.Init(Renderer(), false);
    ASSERT_FALSE(current.m_unavailable);
    ASSERT_TRUE(current.m_crFrame);
    EXPECT_EQ(current.m_crFrame, m_config.m_currentRadar->m_currentFrame.texture);
    EXPECT_EQ(current.m_bannerTexture, "Layers/RadarBannerCurrent");
    EXPECT_EQ(current.m_logoPosition, glm::vec2(34.0f, 20.0f));

    const Shot first = Frame(current, "radar_current");
    const int area = (InnerBottomRight.x - InnerTopLeft.x) * (InnerBottomRight.y - InnerTopLeft.y);
    EXPECT_GT(first.Count(OwnColor(CurrentOwn), InnerTopLeft.x, InnerTopLeft.y, InnerBottomRight.x,
                          InnerBottomRight.y),
              area * 3 / 4);
    EXPECT_EQ(PictureMismatches(first, ArchivePicture("Layers/RadarBannerCurrent"), glm::ivec2(0, 0),
                                glm::ivec4(34, 20, 134, 100)),
              0);
    ExpectLogoAt(first, current.m_logoPosition);
    // Below the banner and the logo the screen is the composed frame itself.
    const Shot composed = Read(*current.m_crFrame);
    EXPECT_GT(OpaqueShare(composed, BannerHeight, 480), 0.9);
    EXPECT_EQ(Differences(first, composed, BannerHeight, 480, glm::ivec4(34, 20, 134, 100)), 0);

    // The frame timings never move the current radar.
    PlayTo(current, 9.0);
    EXPECT_EQ(current.m_animation.stepIndex, 0u);
    EXPECT_EQ(current.m_animation.currentFrame, current.m_crFrame.get());
    EXPECT_EQ(Differences(Frame(current, std::string(), Tick), first, 0, 480), 0);
}

TEST_F(RadarScreen, BadDataShowsTheBareMapAndTheNotice)
{
    const Shot notice = ArchivePicture("Layers/RadarUnavailable");
    m_profile.m_radarLogoPath = WriteLogo(LogoWidth, LogoHeight);
    for (const bool currentKind : {true, false})
    {
        RadarData& radar = currentKind ? *m_config.m_currentRadar : *m_config.m_localRadar;
        radar.m_badData = true;
        RadarSegment segment(currentKind);
        segment.Init(Renderer(), false);
        ASSERT_TRUE(segment.m_unavailable);
        EXPECT_TRUE(segment.m_noNarration);
        EXPECT_EQ(segment.m_bannerTexture, "Layers/RadarBannerCurrent");
        EXPECT_EQ(segment.m_logoPosition, glm::vec2(34.0f, 20.0f));
        ASSERT_TRUE(segment.m_crFrame);

        const Shot frame = Frame(segment, currentKind ? "radar_current_unavailable" : "radar_local_unavailable");
        EXPECT_EQ(PictureMismatches(frame, notice, glm::ivec2(136, 138)), 0);
        EXPECT_EQ(PictureMismatches(frame, ArchivePicture("Layers/RadarBannerCurrent"), glm::ivec2(0, 0),
                                    glm::ivec4(34, 20, 134, 100)),
                  0);
        ExpectLogoAt(frame, segment.m_logoPosition);
        // The bare map around the notice, without echoes.
        const Shot map = Read(*segment.m_crFrame);
        EXPECT_EQ(Differences(frame, map, BannerHeight, 138, glm::ivec4(34, 20, 134, 100)), 0);
        EXPECT_EQ(Differences(frame, map, 342, 480), 0);
        for (int own = 0; own < 8; ++own)
            EXPECT_EQ(frame.Count(OwnColor(own), 0, BannerHeight, 640, 480), 0) << own;

        PlayTo(segment, m_ticks * Tick + 5.0);
        EXPECT_EQ(segment.m_animation.currentFrame, segment.m_crFrame.get());
    }
}

TEST_F(RadarScreen, EchoesKeepTheirPlaceWhereTheViewLeavesTheMosaic)
{
    // A view whose top lies 194 map rows north of the mosaic: the feed draws
    // the mosaic's first row (echoes) 194 rows down the frame, and the screen
    // must show the frame as composed, not stretched over the view.
    m_config.m_home.m_longLat = glm::vec2(-100.0f, 50.5f);
    ASSERT_EQ(m_config.m_currentRadar->GetViewRect().first.y, 0);
    FillCurrent(MakeMosaic(HalfWidth, HalfHeight, [](int, int y) { return y == 0 ? Green1 : Background; }, 100));
    RadarSegment current(true);
    current.Init(Renderer(), false);
    ASSERT_FALSE(current.m_unavailable);

    const Shot frame = Frame(current, "radar_mosaic_edge");
    const RGBAColor echo = OwnColor(1);
    EXPECT_GT(frame.Count(echo, 0, 194, 640, 196), 2 * 640 * 9 / 10);
    EXPECT_EQ(frame.Count(echo, 0, BannerHeight, 640, 194), 0);
    EXPECT_EQ(frame.Count(echo, 0, 196, 640, 480), 0);
    EXPECT_EQ(Differences(frame, Read(*current.m_crFrame), BannerHeight, 480), 0);
}

TEST_F(RadarScreen, PreviewShowsTheMapAndKeepsItsTiles)
{
    // Bad data and no frames: the preview shows the map all the same, and
    // loads no frames.
    m_config.m_currentRadar->m_badData = true;
    m_profile.m_radarLogoPath = WriteLogo(LogoWidth, LogoHeight);
    RadarPreview preview;
    preview.Init(Renderer(), false);
    EXPECT_FALSE(preview.m_unavailable);
    EXPECT_FALSE(m_config.m_currentRadar->m_currentFrame.texture);
    EXPECT_TRUE(m_config.m_currentRadar->m_cacheTiles);
    EXPECT_EQ(preview.m_bannerTexture, "Layers/RadarBannerCurrent");
    ASSERT_TRUE(preview.m_crFrame);
    const Shot first = Frame(preview, "radar_preview");
    ExpectLogoAt(first, preview.m_logoPosition);
    EXPECT_EQ(Differences(first, Read(*preview.m_crFrame), BannerHeight, 480, glm::ivec4(34, 20, 134, 100)), 0);

    // The map centre window initialises the preview at every drag: while the
    // tile cache holds a tile, its texture is never decoded again.
    std::map<std::string, std::weak_ptr<Quorin::GLTexture>> seen;
    int decodes = 0;
    const auto countDecodes = [&] {
        RadarData& radar = *m_config.m_currentRadar;
        for (const auto& [prefix, tiles] : {std::pair{RadarData::BackgroundPrefix, &RadarData::BackgroundTiles},
                                            std::pair{RadarData::OverlayPrefix, &RadarData::OverlayTiles}})
        {
            const auto placements = radar.GetVisibleTilePlacements(prefix);
            ASSERT_EQ(placements.size(), tiles->size());
            for (size_t i = 0; i < placements.size(); ++i)
            {
                std::weak_ptr<Quorin::GLTexture>& known = seen[placements[i].name];
                if (known.lock() != (*tiles)[i].texture)
                    ++decodes;
                known = (*tiles)[i].texture;
            }
        }
    };
    countDecodes();
    const int firstDecodes = decodes;
    EXPECT_GE(firstDecodes, 2);
    for (const glm::ivec2 offset : {glm::ivec2(75, 0), glm::ivec2(-75, 40), glm::ivec2(0, -75), glm::ivec2(20, 20)})
    {
        m_config.m_radarMapOffset = offset;
        glm::ivec2 x{75, -75};
        glm::ivec2 y{75, -75};
        preview.ClampOffsetLimits(x, y);
        m_config.m_radarMapOffset = glm::clamp(offset, glm::ivec2(x.y, y.y), glm::ivec2(x.x, y.x));
        preview.Init(Renderer(), false);
        countDecodes();
    }
    EXPECT_EQ(decodes, static_cast<int>(seen.size())) << "a cached tile was decoded again";
    EXPECT_LE(m_config.m_currentRadar->TileCacheSize(), MapAtlas::TileCacheLimit + 1);
    const Shot moved = Frame(preview, "radar_preview_moved");
    EXPECT_GT(Differences(moved, first, BannerHeight, 480), 1000);

    // A radar screen outside the preview does not keep tiles.
    m_config.m_currentRadar->m_badData = true;
    RadarSegment current(true);
    current.Init(Renderer(), false);
    EXPECT_FALSE(m_config.m_currentRadar->m_cacheTiles);

    // A preview Init of a local radar shows the map too and keeps its frames.
    RadarSegment local(false);
    local.Init(Renderer(), true);
    EXPECT_FALSE(local.m_unavailable);
    EXPECT_TRUE(local.m_frames.empty());
    ASSERT_TRUE(local.m_crFrame);
    EXPECT_EQ(local.m_bannerTexture, "Layers/RadarBannerLocal");
    Frame(local, "radar_local_preview");
}

TEST_F(RadarScreen, LogoFailuresShowTheirWindow)
{
    m_config.m_currentRadar->m_badData = true;
    m_profile.m_radarLogoPath = WriteLogo(LogoWidth + 16, LogoHeight);
    RadarSegment current(true);
    current.Init(Renderer(), false);
    EXPECT_NE(current.m_logoError.find("width"), std::string::npos) << current.m_logoError;
    EXPECT_TRUE(current.m_logoErrorReported);
    EXPECT_EQ(std::count(current.GetLayers().begin(), current.GetLayers().end(), &current.m_radarLogo), 0);
    Frame(current); // no GUI frame: nothing to draw the window on

    InGuiFrame([&] {
        Frame(current);
        ExpectLogoFailureWindow(current.m_logoPosition);
    });

    // In a preview a failure changes nothing.
    RadarSegment shown(true);
    shown.Init(Renderer(), true);
    EXPECT_EQ(shown.m_logoError, "");
    EXPECT_FALSE(shown.m_logoErrorReported);

    // The map preview reports a failure once per visit of its window.
    RadarPreview preview;
    preview.Init(Renderer(), false);
    EXPECT_TRUE(preview.m_logoErrorReported);
    const std::string reported = preview.m_logoError;
    m_profile.m_radarLogoPath = WriteLogo(LogoWidth, LogoHeight);
    preview.Init(Renderer(), false);
    EXPECT_EQ(preview.m_logoError, reported);
    EXPECT_EQ(std::count(preview.GetLayers().begin(), preview.GetLayers().end(), &preview.m_radarLogo), 0);
    preview.m_logoErrorReported = false;
    preview.Init(Renderer(), false);
    EXPECT_EQ(preview.m_logoError, "");
    EXPECT_EQ(preview.GetLayers().back(), &preview.m_radarLogo);

    // No path: no logo, no error.
    m_profile.m_radarLogoPath.clear();
    current.Init(Renderer(), false);
    EXPECT_EQ(current.m_logoError, "");
    EXPECT_EQ(std::count(current.GetLayers().begin(), current.GetLayers().end(), &current.m_radarLogo), 0);
}

TEST_F(RadarScreen, CurrentRadarKeepsItsPictureWhileTheNewestIsRefused)
{
    RadarData& radar = *m_config.m_currentRadar;
    Wire(radar);
    const auto now = std::chrono::system_clock::now();
    const Stamp shown = StampAt(now - 360s);
    const Stamp refused = StampAt(now - 60s);
    ServeMosaic(shown, BlockMosaic(radar.GetViewRect().first, CurrentEcho));
    ServeList({shown});
    feedtest::RunUpdate(radar);
    ASSERT_FALSE(radar.m_badData) << radar.m_errorText;

    // Five minutes on, a newer mosaic that the reader refuses.
    ServeDamaged(refused);
    ServeList({shown, refused});
    testing::internal::CaptureStderr();
    feedtest::RunUpdate(radar);
    RadarSegment current(true);
    current.Init(Renderer(), false);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(current.m_unavailable);
    ASSERT_TRUE(current.m_crFrame);
    const Shot frame = Frame(current, "radar_current_kept");
    const int area = (InnerBottomRight.x - InnerTopLeft.x) * (InnerBottomRight.y - InnerTopLeft.y);
    EXPECT_GT(frame.Count(OwnColor(CurrentOwn), InnerTopLeft.x, InnerTopLeft.y, InnerBottomRight.x,
                          InnerBottomRight.y),
              area * 3 / 4);
}

TEST_F(RadarScreen, LoopWithARefusedFrameShowsEachTimeOnceInOrder)
{
    // Six mosaics eight minutes apart, each with its own echo colour; the
    // next update lists a newer one that the reader refuses. The loop plays
    // the five it holds, the newest last.
    RadarData& radar = *m_config.m_localRadar;
    Wire(radar);
    const auto now = std::chrono::system_clock::now();
    std::vector<Stamp> stamps = ServeFullLoop(radar, now);
    ASSERT_FALSE(HasFailure());

    stamps.push_back(StampAt(now - 60s));
    ServeDamaged(stamps.back());
    ServeList(stamps);
    testing::internal::CaptureStderr();
    feedtest::RunUpdate(radar);
    RadarSegment local(false);
    local.Init(Renderer(), false);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(local.m_unavailable);
    ASSERT_EQ(local.m_frames.size(), LoopFrames - 1);
    for (size_t i = 1; i + 1 < LoopFrames; ++i)
        Frame(local);
    for (size_t i = 0; i + 1 < LoopFrames; ++i)
    {
        ASSERT_TRUE(local.m_frames[i]) << "frame " << i << " not composed";
        EXPECT_EQ(ShownFrame(Read(*local.m_frames[i])), static_cast<int>(i + 1)) << i;
    }

    // Newest until 2 s, a sweep through the five until 6 s, newest again.
    struct Moment
    {
        double at;
        int frame;
    };
    for (const Moment moment : {Moment{1.0, 5}, Moment{2.5, 1}, Moment{3.5, 2}, Moment{4.5, 3}, Moment{5.5, 4},
                                Moment{7.0, 5}})
    {
        PlayTo(local, moment.at);
        EXPECT_EQ(ShownFrame(Frame(local)), moment.frame) << "at " << moment.at;
    }
}

TEST_F(RadarScreen, LoopComesBackWithTheServerAfterAFailure)
{
    // A loop shown, then a list the server fails (the screen says the radar
    // is unavailable), then the server back with a newer mosaic beside five
    // it listed before: the loop shows the five from the cache and the new
    // one, each time once, in order, the newest last.
    RadarData& radar = *m_config.m_localRadar;
    Wire(radar);
    const glm::ivec2 origin = radar.GetViewRect().first;
    const auto now = std::chrono::system_clock::now();
    std::vector<Stamp> stamps = ServeFullLoop(radar, now);
    ASSERT_FALSE(HasFailure());

    // The next showing's update: the list fails.
    radar.ReleaseFrameTextures();
    StaticServerEnvironment::Server().SetHttpError(ListPath(), 500);
    testing::internal::CaptureStderr();
    feedtest::RunUpdate(radar);
    {
        RadarSegment local(false);
        local.Init(Renderer(), false);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(local.m_unavailable);
        Frame(local, "radar_loop_list_failed");
    }

    // The server back: the oldest mosaic gone, a newer one (Purple) listed.
    radar.ReleaseFrameTextures();
    StaticServerEnvironment::Server().ClearFaults();
    StaticServerEnvironment::Server().ClearRequests();
    stamps.erase(stamps.begin());
    stamps.push_back(StampAt(now - 60s));
    ServeMosaic(stamps.back(), BlockMosaic(origin, CurrentEcho));
    ServeList(stamps);
    feedtest::RunUpdate(radar);
    ASSERT_FALSE(radar.m_badData) << radar.m_errorText;
    size_t frameRequests = 0;
    for (const std::string& request : StaticServerEnvironment::Server().Requests())
        frameRequests += request.find("_N0Ronly.gif") != std::string::npos ? 1 : 0;
    EXPECT_EQ(frameRequests, 1u);

    RadarSegment local(false);
    local.Init(Renderer(), false);
    ASSERT_FALSE(local.m_unavailable);
    ShowFirstFrames(local);
    const int area = (InnerBottomRight.x - InnerTopLeft.x) * (InnerBottomRight.y - InnerTopLeft.y);
    for (size_t i = 0; i + 1 < LoopFrames; ++i)
        EXPECT_EQ(ShownFrame(Read(*local.m_frames[i])), static_cast<int>(i + 1)) << i;
    const Shot newest = Read(*local.m_frames.back());
    EXPECT_GT(newest.Count(OwnColor(CurrentOwn), InnerTopLeft.x, InnerTopLeft.y, InnerBottomRight.x,
                           InnerBottomRight.y),
              area * 3 / 4);
    Frame(local, "radar_loop_back");
}
