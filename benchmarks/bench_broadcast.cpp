// The broadcast as it plays: the sample settings' short flavor looping
// continuously against the sample data server on a loopback port, with
// vertical sync off (under Xvfb the swap never waits anyway). Run under a
// display (Xvfb with Mesa's software OpenGL for the figures of record).
//
// CPU is the whole process's (every thread, the OpenGL driver's rasteriser
// threads included, and the in-process sample server, idle while a page
// plays): a software driver does most of a frame's work on its own threads,
// so the main thread's time alone understates a frame several times over.
//
// - BM_BroadcastPaced: the main loop's passes paced as the program paces
//   them, passes that find nothing new to show included (they draw and
//   present nothing). Goal: the display's rate (60 passes a second when
//   unknown) within 30 % of one core; reports the pass rate, the rate of
//   frames composed and presented, the CPU per composed frame, the share of
//   a core and its ratio to the goal (at most 1).
// - BM_BroadcastFrameCost: passes back to back, unpaced, with the timer
//   moved on by one display period (1/60 s) at every pass, so that ticks
//   fall between passes as they do when paced: the CPU from one presented
//   frame to the next (a pass that presents nothing is no frame; its CPU
//   counts towards the next frame), the CPU a pass costs on average, and
//   what 60 such passes a second take against the goal. Most passes present
//   nothing and cost little, so the average pass says little of a frame:
//   beside it, the CPU of the pass that composes and presents a frame, and
//   what 60 such frames a second would take against the goal.
//
// These play the benchmark's own process with a short flavor; the real
// program's figures over a whole loop of the sample flavor, with and
// without bulletins, are bench_program_broadcast's.
// - BM_BroadcastResidentSize: the resident size while the broadcast plays,
//   and over an hour of playback at a faster tick (eight ticks a pass),
//   which must not grow. Goal: at most 150 MB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <time.h>
#include <unistd.h>

#include "SampleServer.h"
#include "SampleSettings.h"
#include "app/Simulator.h"
#include "feeds/Endpoints.h"
#include "foundation/Log.h"

namespace
{

constexpr double CoreShareGoal = 0.30;
constexpr double ResidentGoalMb = 150.0;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ResidentMb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The program's directory with the sample settings (looping), the sample
// data server, and a Simulator past its intro that plays the broadcast.
class Broadcast
{
public:
    Broadcast()
    {
        if (std::getenv("DISPLAY") == nullptr)
        {
            m_error = "no display (run under xvfb-run)";
            return;
        }
        LogCallback = &LogLine;
        LogMuted() = true;
        m_server.Start("127.0.0.1", 0);
        const std::string base = m_server.BaseUrl();
        SetEndpointsForTesting(Endpoints{base, base, base, base, base});

        char pattern[] = "/tmp/zephra-bench-broadcast-XXXXXX";
        m_path = mkdtemp(pattern);
        std::filesystem::create_symlink(ZEPHRA_RUNTIME_DIR "/Data.000", m_path + "/Data.000");
        ConfigData locale;
        sample_settings::MakeLocale(locale);
        ProfileData profile;
        sample_settings::MakeProfile(profile, m_path + "/" + sample_settings::LocaleFileName,
                                     sample_settings::MakeShortFlavor(), true);
        profile.m_vsync = 0;
        sample_settings::WriteSettings(m_path, profile, locale);

        simulator = std::make_unique<Simulator>(m_path, m_path + "/zephra", m_path, m_path);
        simulator->Init();
        if (simulator->m_state == AppState::InitFailure)
        {
            m_error = simulator->m_archiveError;
            return;
        }
        simulator->LoadGuiTextures();
        simulator->FinishIntro();
        while (!simulator->m_shapes.IsDone())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        simulator->StartSimulation();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (simulator->m_state == AppState::LoadingSimulation && std::chrono::steady_clock::now() < deadline)
            simulator->RunPass();
        if (simulator->m_state != AppState::SimulationRunning)
            m_error = "the broadcast did not start";
    }

    ~Broadcast()
    {
        if (simulator)
        {
            simulator->m_state = AppState::Quit;
            simulator.reset();
        }
        m_server.Stop();
        if (!m_path.empty())
        {
            std::error_code error;
            std::filesystem::remove_all(m_path, error);
        }
        LogMuted() = false;
    }

    Broadcast(const Broadcast&) = delete;
    Broadcast& operator=(const Broadcast&) = delete;

    const std::string& Error() const { return m_error; }

    std::unique_ptr<Simulator> simulator;

    // One broadcast for the whole run: the program makes one Simulator in
    // its life, and some of what it sets up is process-wide.
    static Broadcast& Shared()
    {
        if (!Instance)
            Instance = std::make_unique<Broadcast>();
        return *Instance;
    }
    static std::unique_ptr<Broadcast> Instance;

private:
    sampledata::SampleServer m_server{std::nullopt, [](const std::string&) {}};
    std::string m_path;
    std::string m_error;
};

std::unique_ptr<Broadcast> Broadcast::Instance;

// The shared broadcast's Simulator; null, with the benchmark skipped with
// the reason, when it could not be set up.
Simulator* SharedSimulator(benchmark::State& state)
{
    Broadcast& broadcast = Broadcast::Shared();
    if (!broadcast.Error().empty())
    {
        state.SkipWithError(broadcast.Error().c_str());
        return nullptr;
    }
    return broadcast.simulator.get();
}

void BM_BroadcastPaced(benchmark::State& state)
{
    Simulator* const playing = SharedSimulator(state);
    if (playing == nullptr)
        return;
    Simulator& simulator = *playing;
    // Settle: the first frames of a page render its text.
    for (int i = 0; i < 30; ++i)
    {
        simulator.RunPass();
        simulator.PaceFrame();
    }
    constexpr double Seconds = 10.0;
    double frames = 0.0;
    double passes = 0.0;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = ProcessCpuSeconds();
        const double wallStart = WallSeconds();
        const uint64_t swapsStart = simulator.m_renderer.m_window.m_frameCount;
        while (WallSeconds() - wallStart < Seconds)
        {
            simulator.RunPass();
            simulator.PaceFrame();
            passes += 1.0;
        }
        frames += simulator.m_renderer.m_window.m_frameCount - swapsStart;
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += WallSeconds() - wallStart;
    }
    const double share = cpu / wall;
    state.counters["passes_per_second"] = passes / wall;
    state.counters["frames_per_second"] = frames / wall;
    state.counters["cpu_ms_per_frame"] = cpu * 1000.0 / frames;
    state.counters["core_share"] = share;
    state.counters["ratio_to_goal"] = share / CoreShareGoal;
}
BENCHMARK(BM_BroadcastPaced)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_BroadcastFrameCost(benchmark::State& state)
{
    Simulator* const playing = SharedSimulator(state);
    if (playing == nullptr)
        return;
    Simulator& simulator = *playing;
    constexpr uint64_t Frequency = 1000000000ull;
    constexpr uint64_t DisplayPeriod = Frequency / 60;
    uint64_t now = 0;
    simulator.SetTimer([&now] { return now; }, Frequency);
    for (int i = 0; i < 30; ++i)
    {
        now += DisplayPeriod;
        simulator.RunPass();
    }
    double cpu = 0.0;
    double wall = 0.0;
    double passes = 0.0;
    double presentingCpu = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = ProcessCpuSeconds();
        const double wallStart = WallSeconds();
        // One iteration: the passes up to and with the next composed frame.
        const uint64_t swapsStart = simulator.m_renderer.m_window.m_frameCount;
        double passStart = cpuStart;
        while (simulator.m_renderer.m_window.m_frameCount == swapsStart && simulator.m_state != AppState::Quit)
        {
            now += DisplayPeriod;
            passStart = ProcessCpuSeconds();
            simulator.RunPass();
            passes += 1.0;
        }
        const double cpuEnd = ProcessCpuSeconds();
        presentingCpu += cpuEnd - passStart;
        cpu += cpuEnd - cpuStart;
        wall += WallSeconds() - wallStart;
    }
    // The window library's timer again, for what runs next.
    simulator.SetTimer(nullptr, 0);
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = cpu * 1000.0 / n;
    state.counters["wall_ms_per_frame"] = wall * 1000.0 / n;
    state.counters["passes_per_frame"] = passes / n;
    // A pass stands for one display period: 60 a second against 30 % of a
    // core. Most passes present nothing, so a frame's own cost is no guide.
    const double cpuPerPass = cpu / passes;
    state.counters["cpu_ms_per_pass"] = cpuPerPass * 1000.0;
    state.counters["ratio_to_goal_at_60"] = cpuPerPass * 60.0 / CoreShareGoal;
    // The pass that presents, alone (the driver finishes the frame's
    // drawing on its threads before the swap returns).
    state.counters["cpu_ms_per_presented_frame"] = presentingCpu * 1000.0 / n;
    state.counters["cpu_ms_per_idle_pass"] = passes > n ? (cpu - presentingCpu) * 1000.0 / (passes - n) : 0.0;
    state.counters["presented_frame_ratio_to_goal_at_60"] = presentingCpu / n * 60.0 / CoreShareGoal;
}
BENCHMARK(BM_BroadcastFrameCost)->Unit(benchmark::kMillisecond)->Iterations(600)->UseRealTime();

void BM_BroadcastResidentSize(benchmark::State& state)
{
    Simulator* const playing = SharedSimulator(state);
    if (playing == nullptr)
        return;
    Simulator& simulator = *playing;
    // The timer moves eight ticks on at every pass: an hour of playback in
    // 14,400 passes, the flavor looping (with its loading steps) all along.
    constexpr uint64_t Frequency = 1000000000ull;
    constexpr uint64_t PassUnits = Frequency / 4;
    uint64_t now = 0;
    simulator.SetTimer([&now] { return now; }, Frequency);
    double firstLoopMb = 0.0;
    double peakMb = 0.0;
    double lastMb = 0.0;
    for (auto _ : state)
    {
        constexpr int PassesPerHour = 3600 * 4;
        for (int pass = 0; pass < PassesPerHour; ++pass)
        {
            now += PassUnits;
            simulator.RunPass();
            // The short flavor plays about a minute: the first loop is over.
            if (pass == 4 * 120)
                firstLoopMb = ResidentMb();
            if (pass % 400 == 0)
                peakMb = std::max(peakMb, ResidentMb());
        }
        lastMb = ResidentMb();
    }
    state.counters["resident_mb_after_first_loop"] = firstLoopMb;
    state.counters["resident_mb_after_an_hour"] = lastMb;
    state.counters["resident_mb_peak"] = std::max(peakMb, lastMb);
    state.counters["growth_mb"] = lastMb - firstLoopMb;
    state.counters["ratio_to_goal"] = std::max(peakMb, lastMb) / ResidentGoalMb;
}
BENCHMARK(BM_BroadcastResidentSize)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Broadcast::Instance.reset();
    return 0;
}
