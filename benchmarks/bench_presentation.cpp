// The presentation's steady cost: one fixed tick plus one frame of a data
// screen with the lower display line typing and the clock running, as the
// main loop spends them (tick, then the passes into textures and the draw
// into the 640x480 frame target). Target: at most 1 ms median on the CPU.
// The static text must be rendered once per page, not per frame: the
// counters report the text passes of the whole run (one: the first frame),
// and the quads and draw calls of each frame.
//
// Needs an X display (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1 where
// there is none); without one the benchmarks are skipped.
//
// Also: wrapping one word of 80,000 characters (a damaged nowcast), which
// once took seconds because every cut measured the whole rest of the word.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ScreenStage.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "engine/SpriteFont.h"
#include "foundation/DataManager.h"
#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "presentation/DataSegment.h"
#include "presentation/Flavor.h"
#include "presentation/LDLSegment.h"

namespace
{

using bench::RuntimeDir;
using bench::Tick;

// A data screen of the current-conditions kind: eleven lines of static text
// in the blue box, painted from the shared text texture every frame.
class BenchDataSegment : public DataSegment
{
public:
    BenchDataSegment() : DataSegment("Current", "Conditions") {}
    std::string GetName() override { return "Benchmark data screen"; }
    std::shared_ptr<Segment> CreateNewDerived() override { return std::make_shared<BenchDataSegment>(); }

    void RenderText(Quorin::RenderManager& renderer) override
    {
        Segment::RenderText(renderer);
        static const char* const lines[] = {
            "Des Moines",  "Partly Cloudy", "Temp: 68",          "Humidity: 53%", "Dewpoint: 50",
            "Wind: S 9",   "Gusts to 21",   "Pressure: 30.12 R", "Visib: 10 mi.", "Ceiling: 2500 ft.",
            "Wind Chill: 68"};
        float y = 100.0f;
        for (const char* line : lines)
        {
            DrawText(line, m_dataFont, renderer, glm::vec2(70.0f, y), DataTextSpacing, DefaultTextColor, false);
            y += 26.0f;
        }
    }

    void Draw(Quorin::RenderManager& renderer, const double& t) override
    {
        LDLSegment::Draw(renderer, t);
        renderer.m_currentBatch->DrawTextureAtOrigin(TextTexture);
    }
};

// The screen stage with a flavor whose line is always on.
struct Stage : bench::ScreenStage
{
    Flavor flavor{"Benchmark"};

    Stage()
    {
        if (!renderer)
            return;
        flavor.m_ldlTimesNoCrawl[0] = {0.0, 1.0e9};
        LDLSegment::SetFlavor(0, &flavor);
    }

    ~Stage()
    {
        if (!renderer)
            return;
        LDLSegment::ReleaseStatics();
        LDLSegment::SetFlavor(0, nullptr);
    }
};

void BM_DataScreenTickAndFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.error.empty())
    {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    Quorin::RenderManager& rm = *stage.renderer;
    BenchDataSegment segment;
    segment.Init(rm, false);

    int64_t textPasses = 0;
    int64_t quads = 0;
    int64_t drawCalls = 0;
    for (auto _ : state)
    {
        const bench::FrameCounts counts = stage.TickAndFrame(segment);
        textPasses += counts.textPass ? 1 : 0;
        quads += static_cast<int64_t>(counts.quads);
        drawCalls += static_cast<int64_t>(counts.drawCalls);
    }
    state.counters["text_passes"] = benchmark::Counter(static_cast<double>(textPasses));
    state.counters["quads_per_frame"] = benchmark::Counter(static_cast<double>(quads), benchmark::Counter::kAvgIterations);
    state.counters["draw_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(drawCalls), benchmark::Counter::kAvgIterations);
}
// CPU time of the whole process: the GL driver's threads do most of a frame.
BENCHMARK(BM_DataScreenTickAndFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);

// The tick alone: the screen, the line's schedule and typing and the clock,
// without any OpenGL work (the frame above includes the driver's share).
void BM_DataScreenTick(benchmark::State& state)
{
    Stage stage;
    if (!stage.error.empty())
    {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    BenchDataSegment segment;
    segment.Init(*stage.renderer, false);
    for (auto _ : state)
    {
        segment.Update(Tick);
        segment.UpdateShared(Tick);
    }
}
BENCHMARK(BM_DataScreenTick)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WrapOneLongWord(benchmark::State& state)
{
    if (const std::string error = DataManager::Open(RuntimeDir); !error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    Quorin::SpriteFont font;
    font.LoadGlyphs(DataManager::GetFont("tarnixa"));
    const std::string word(static_cast<size_t>(state.range(0)), 'W');
    for (auto _ : state)
    {
        Quorin::SpriteFont::Pages pages;
        font.WrapText(word, glm::vec2(508.0f, 281.0f), 40, pages, Segment::DataTextSpacing);
        benchmark::DoNotOptimize(pages.size());
    }
    state.SetComplexityN(state.range(0));
    DataManager::Close();
}
BENCHMARK(BM_WrapOneLongWord)->RangeMultiplier(4)->Range(5000, 80000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
