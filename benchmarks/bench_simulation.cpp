// A whole simulation start with its data already downloaded: from "Run
// Simulation" (Simulator::StartSimulation) through the loader's phases, the
// login batch, the segments' initialisation and the first frame of the first
// segment presented. Target: at most 0.5 s. Run under a display (Xvfb with
// Mesa's software OpenGL for the figures of record).
//
// The settings are the sample settings (Des Moines, the short flavor); the
// data server is the sample data server on a loopback port, which the other
// hosts point at too (their products are then unavailable, as offline).
// A first start downloads everything; the measured starts find it cached.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "SampleServer.h"
#include "SampleSettings.h"
#include "app/Simulator.h"
#include "feeds/Endpoints.h"
#include "foundation/Log.h"

namespace
{

// Runs passes until the simulation plays and one frame of it is presented;
// false when the loader stopped elsewhere.
bool RunUntilFirstSegmentFrame(Simulator& simulator)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (simulator.m_state == AppState::LoadingSimulation && std::chrono::steady_clock::now() < deadline)
        simulator.RunPass();
    if (simulator.m_state != AppState::SimulationRunning)
        return false;
    simulator.RunPass();
    return true;
}

void BM_SimulationStartToFirstSegmentFrame(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    LogCallback = &LogLine;
    LogMuted() = true;
    sampledata::SampleServer server(std::nullopt, [](const std::string&) {});
    server.Start("127.0.0.1", 0);
    const std::string base = server.BaseUrl();
    SetEndpointsForTesting(Endpoints{base, base, base, base, base});

    char pattern[] = "/tmp/zephra-bench-sim-XXXXXX";
    const std::string path = mkdtemp(pattern);
    std::filesystem::create_symlink(ZEPHRA_RUNTIME_DIR "/Data.000", path + "/Data.000");
    {
        ConfigData locale;
        sample_settings::MakeLocale(locale);
        ProfileData profile;
        sample_settings::MakeProfile(profile, path + "/" + sample_settings::LocaleFileName,
                                     sample_settings::MakeShortFlavor(), false);
        profile.m_vsync = 0;
        sample_settings::WriteSettings(path, profile, locale);
    }
    {
        Simulator simulator(path, path + "/zephra", path, path);
        simulator.Init();
        if (simulator.m_state == AppState::InitFailure)
        {
            state.SkipWithError(simulator.m_archiveError.c_str());
            return;
        }
        simulator.LoadGuiTextures();
        simulator.FinishIntro();
        while (!simulator.m_shapes.IsDone())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The first start downloads what the flavor needs.
        simulator.StartSimulation();
        if (!RunUntilFirstSegmentFrame(simulator))
            state.SkipWithError("the first start did not reach the simulation");
        simulator.EndSimulation();

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            simulator.StartSimulation();
            const bool running = RunUntilFirstSegmentFrame(simulator);
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!running)
            {
                state.SkipWithError("the start did not reach the simulation");
                break;
            }
            simulator.EndSimulation();
        }
        simulator.m_state = AppState::Quit;
    }
    server.Stop();
    std::error_code error;
    std::filesystem::remove_all(path, error);
    LogMuted() = false;
}
BENCHMARK(BM_SimulationStartToFirstSegmentFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
