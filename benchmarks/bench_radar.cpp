// The radar screens' costs. A frame of the local radar loop, as the main loop
// spends it (tick, the passes into textures, the draw into the 640x480 frame
// target), over the archive's map around Des Moines: four map tiles under and
// over one radar texture, composed once when the showing begins, so that a
// frame only chooses one of the six composed frames and draws it with the
// banner and the logo. Target: at most 1 ms median on the CPU.
//
// The start of a Local Radar showing (BM_LocalRadarStart): the segment's Init
// with six loop frames of mosaics at their real size (half the map's
// resolution), as every showing after the first meets them: the frames'
// textures released at the simulation start, their pictures decoded by the
// download thread. Init composes the six frames; the GL work is finished
// inside the timing. Counter "of_a_frame": the start's median cost as a share
// of one frame at 60 Hz; target below 1 ("median_ms" in milliseconds).
// Argument 0: the screen's archive pictures (banner, gradient) are decoded
// anew, as when no other screen holds them; argument 1: another showing
// holds them, which leaves the radar's own part of the start.
//
// Also: composing one such frame (four background tiles, the echoes, four
// overlay tiles) as the showing's Init does six times, and the map preview of
// the configuration's "Map Center" window initialised again at every drag of
// the offset. Its counter "tile_decodes" must equal "distinct_tiles": no tile
// texture is decoded twice while the atlas's tile cache holds it (without the
// cache, "uncached_tile_decodes" shows what every drag would cost instead).
//
// Needs an X display (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1 where
// there is none); without one the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "../tests/feeds/RadarGifs.h"
#include "ScreenStage.h"
#include "engine/GLTexture.h"
#include "feeds/RadarData.h"
#include "segments/RadarPreview.h"
#include "segments/RadarSegment.h"

namespace
{

const glm::vec2 DesMoines(-93.6091f, 41.6005f);
const std::vector<double> Timings{2.0, 6.0, 8.0, 12.0};
uint8_t EchoFloor = 0;

// A mosaic at a tenth of the map's resolution (or at half of it, a real
// mosaic's size) with echoes over the middle of the Des Moines view.
std::vector<uint8_t> Mosaic(glm::ivec2 origin, uint8_t echo, bool realSize = false)
{
    const int width = realSize ? radartest::HalfWidth : 707;
    const int height = realSize ? radartest::HalfHeight : 425;
    return radartest::MakeMosaic(width, height, [=](int x, int y) {
        const double mapX = (x + 0.5) * RadarData::MosaicWidth / width - origin.x;
        const double mapY = (y + 0.5) * RadarData::MosaicHeight / height + RadarData::MosaicTop - origin.y;
        const bool inside = mapX >= 120 && mapX < 520 && mapY >= 150 && mapY < 400;
        return inside ? echo : static_cast<uint8_t>(radartest::Background);
    });
}

// The screen stage with its locale at Des Moines and six loop frames in the
// radar cache, decoded as the download thread leaves them.
struct Stage : bench::ScreenStage
{
    explicit Stage(bool realSize = false)
    {
        if (!renderer)
            return;
        RadarData::DBZ_Hide = &EchoFloor;
        FrameTimings = &Timings;
        config.m_home.m_longLat = DesMoines;

        RadarData& radar = *config.m_localRadar;
        const glm::ivec2 origin = radar.GetViewRect().first;
        const auto now = std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now());
        for (size_t i = 0; i < RadarData::LoopFrames; ++i)
        {
            auto loopFrame = std::make_unique<RadarData::Frame>();
            loopFrame->time = now - std::chrono::minutes(8 * (RadarData::LoopFrames - 1 - i));
            auto bytes = std::make_shared<std::vector<uint8_t>>(
                Mosaic(origin, static_cast<uint8_t>(radartest::Green1 + i), realSize));
            RadarData::Cache[loopFrame->time] = bytes;
            radar.DecodeFrame(*loopFrame, *bytes);
            radar.m_frames.push_back(std::move(loopFrame));
        }
        radar.m_badData = false;
        radar.m_expiresAt = std::chrono::system_clock::now() + std::chrono::minutes(30);
    }

    ~Stage()
    {
        if (!renderer)
            return;
        RadarData::ClearMapTiles();
        RadarData::Cache.clear();
        RadarData::DBZ_Hide = nullptr;
        FrameTimings = nullptr;
    }
};

void BM_LocalRadarTickAndFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.error.empty())
    {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    Quorin::RenderManager& rm = *stage.renderer;
    RadarSegment local(false);
    local.SetLoop(true);
    local.Init(rm, false);
    if (local.m_unavailable || local.m_frames.size() != RadarData::LoopFrames)
    {
        state.SkipWithError("the loop's frames were not composed");
        return;
    }

    int64_t quads = 0;
    for (auto _ : state)
        quads += static_cast<int64_t>(stage.TickAndFrame(local).quads);
    state.counters["quads_per_frame"] =
        benchmark::Counter(static_cast<double>(quads), benchmark::Counter::kAvgIterations);
    state.counters["map_tiles"] = static_cast<double>(RadarData::BackgroundTiles.size());
}
BENCHMARK(BM_LocalRadarTickAndFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);

// A Local Radar showing's start, as at every showing after the first.
void BM_LocalRadarStart(benchmark::State& state)
{
    Stage stage(true);
    if (!stage.error.empty())
    {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    Quorin::RenderManager& rm = *stage.renderer;
    RadarData& radar = *stage.config.m_localRadar;
    // The first showing loads the map tiles, once for the run.
    auto first = std::make_unique<RadarSegment>(false);
    first->Init(rm, false);
    if (state.range(0) == 0)
        first.reset();
    std::vector<double> seconds;
    for (auto _ : state)
    {
        state.PauseTiming();
        radar.ReleaseFrameTextures();
        RadarSegment local(false);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        local.Init(rm, false);
        glFinish();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (local.m_unavailable)
        {
            state.SkipWithError("the loop's frames were not composed");
            break;
        }
    }
    if (!seconds.empty())
    {
        std::sort(seconds.begin(), seconds.end());
        state.counters["of_a_frame"] = seconds[seconds.size() / 2] * 60.0;
        state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000.0;
    }
}
BENCHMARK(BM_LocalRadarStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One loop frame composed: the tiles, the echoes, the overlay. The decoding
// of the mosaic (download thread or cache) is outside the timing.
void BM_ComposeRadarFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.error.empty())
    {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    Quorin::RenderManager& rm = *stage.renderer;
    RadarData& radar = *stage.config.m_localRadar;
    radar.LoadMapTiles();
    RadarData::Frame& frame = *radar.m_frames.back();
    const std::shared_ptr<std::vector<uint8_t>> bytes = RadarData::GetCachedFrame(frame.time);
    for (auto _ : state)
    {
        state.PauseTiming();
        radar.DecodeFrame(frame, *bytes);
        state.ResumeTiming();
        radar.ComposeFrame(frame, rm);
    }
    state.counters["map_tiles"] = static_cast<double>(RadarData::BackgroundTiles.size());
}
BENCHMARK(BM_ComposeRadarFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);

// Counts tile textures that are new objects since the last look (decoded
// again), by tile name, without keeping any alive.
struct DecodeCounter
{
    std::map<std::string, std::weak_ptr<Quorin::GLTexture>> seen;
    int64_t decodes = 0;

    void Look(const RadarData& radar)
    {
        Look(radar, RadarData::BackgroundPrefix, RadarData::BackgroundTiles);
        Look(radar, RadarData::OverlayPrefix, RadarData::OverlayTiles);
    }

    void Look(const RadarData& radar, const char* prefix, const std::vector<AtlasTile>& tiles)
    {
        const std::vector<MapAtlas::TilePlacement> placements = radar.GetVisibleTilePlacements(prefix);
        for (size_t i = 0; i < placements.size() && i < tiles.size(); ++i)
        {
            std::weak_ptr<Quorin::GLTexture>& known = seen[placements[i].name];
            if (known.lock() != tiles[i].texture)
                ++decodes;
            known = tiles[i].texture;
        }
    }
};

// The offsets of a drag across the whole allowed range and back.
glm::ivec2 DragOffset(int64_t step)
{
    const int phase = static_cast<int>(step % 60);
    const int along = phase < 30 ? -75 + phase * 5 : 75 - (phase - 30) * 5;
    return glm::ivec2(along, along / 2);
}

void BM_RadarPreviewDrag(benchmark::State& state)
{
    Stage stage;
    if (!stage.error.empty())
    {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    Quorin::RenderManager& rm = *stage.renderer;

    // For comparison, first the same drag through a screen without the tile
    // cache (a preview Init of the local radar in the segment list), on the
    // other radar data set so that no cached tile keeps a texture alive.
    {
        RadarSegment uncached(false);
        DecodeCounter plain;
        for (int64_t i = 0; i < 60; ++i)
        {
            stage.config.m_radarMapOffset = DragOffset(i);
            uncached.Init(rm, true);
            plain.Look(*stage.config.m_localRadar);
        }
        state.counters["uncached_tile_decodes"] = static_cast<double>(plain.decodes);
        RadarData::ClearMapTiles();
    }

    RadarPreview preview;
    DecodeCounter cached;
    int64_t step = 0;
    for (auto _ : state)
    {
        stage.config.m_radarMapOffset = DragOffset(step++);
        preview.Init(rm, false);
        state.PauseTiming();
        cached.Look(*stage.config.m_currentRadar);
        state.ResumeTiming();
    }
    state.counters["tile_decodes"] = static_cast<double>(cached.decodes);
    state.counters["distinct_tiles"] = static_cast<double>(cached.seen.size());
}
BENCHMARK(BM_RadarPreviewDrag)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
