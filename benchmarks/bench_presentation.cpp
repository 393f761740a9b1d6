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

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/RenderManager.h"
#include "engine/Shaders.h"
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

const std::string RuntimeDir = ZEPHRA_RUNTIME_DIR "/";
constexpr double Tick = 1.0 / 32.0;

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

// Window, archive, locale, profile and a flavor whose line is always on.
struct Stage
{
    std::unique_ptr<Quorin::RenderManager> renderer;
    ConfigData config;
    ProfileData profile;
    Flavor flavor{"Benchmark"};
    Quorin::GLTexture frame;
    std::string error;

    Stage()
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
        {
            error = "no X display (run under xvfb-run)";
            return;
        }
        error = DataManager::Open(RuntimeDir);
        if (!error.empty())
            return;
        renderer = std::make_unique<Quorin::RenderManager>();
        renderer->Init("Zephra benchmark", 640, 480, Quorin::DefaultVertexShaderSource,
                       Quorin::DefaultFragmentShaderSource, 0xFFFFFFFFu);
        Segment::Config = &config;
        Segment::Profile = &profile;
        flavor.m_ldlTimesNoCrawl[0] = {0.0, 1.0e9};
        LDLSegment::SetFlavor(0, &flavor);
        frame.InitEmpty(glm::ivec2(640, 480), false);
    }

    ~Stage()
    {
        if (!renderer)
            return;
        frame.Delete();
        Segment::DeleteTextTexture();
        LDLSegment::ReleaseStatics();
        LDLSegment::SetFlavor(0, nullptr);
        Segment::Config = nullptr;
        Segment::Profile = nullptr;
        renderer.reset();
        DataManager::Close();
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
        segment.Update(Tick);
        segment.UpdateShared(Tick);

        segment.PreRender(rm, 0.0);
        if (!segment.m_textDone)
            ++textPasses;
        segment.RenderText(rm);
        segment.EndRenderText(rm);
        rm.BeginFrameBuffer(glm::vec4(0, 0, 640, 480), stage.frame, nullptr, RGBAColor(14, 14, 14, 255));
        segment.Draw(rm, 0.0);
        quads += static_cast<int64_t>(rm.m_currentBatch->GetGlyphCount());
        rm.EndFrameBuffer();
        drawCalls += static_cast<int64_t>(rm.m_currentBatch->GetBatchCount());
    }
    state.counters["text_passes"] = benchmark::Counter(static_cast<double>(textPasses));
    state.counters["quads_per_frame"] = benchmark::Counter(static_cast<double>(quads), benchmark::Counter::kAvgIterations);
    state.counters["draw_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(drawCalls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DataScreenTickAndFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);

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
