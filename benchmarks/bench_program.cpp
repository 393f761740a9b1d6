// The program's own speed, in a window (run under a display; under Xvfb with
// Mesa's software OpenGL for the figures of record):
// - start to the first presented intro frame: the Simulator's start-up
//   (engine, window, archive open and verify, profile and locale read,
//   databases loaded, threads started), the GUI pictures and one pass of the
//   main loop. Target: at most 0.5 s.
// - one pass of the main loop in the configuration state, vertical sync
//   off. Target: a median of at most 2 ms on the CPU side (the main thread's
//   CPU time; the software rasteriser's own threads are not counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <time.h>
#include <zephra/BuildSettings.h>

#include "app/ProfileFile.h"
#include "app/Simulator.h"
#include "engine/GLTexture.h"
#include "feeds/HMACArchive.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "foundation/MoonData.h"
#include "locations/ReferenceDatabases.h"

namespace
{

// A directory like the program's own: Data.000, a profile and a locale.
class ProgramFiles
{
public:
    ProgramFiles()
    {
        char pattern[] = "/tmp/zephra-bench-XXXXXX";
        m_path = mkdtemp(pattern);
        std::filesystem::create_symlink(ZEPHRA_RUNTIME_DIR "/Data.000", m_path + "/Data.000");
        ProfileData profile;
        profile.CreateDefaultSeasons();
        profile.m_vsync = 0;
        profile.m_defaultLocalePath = m_path + "/home.zqx";
        WriteProfileFile(m_path + "/profile.dat", profile);
        ConfigData locale;
        SaveHMACArchive<ConfigData>(profile.m_defaultLocalePath, locale, BuildSettings::SeedLocaleFile);
    }

    ~ProgramFiles()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool HaveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY") != nullptr)
        return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

void BM_StartToFirstIntroFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    LogCallback = &LogLine;
    LogMuted() = true;
    ProgramFiles files;
    // Where the time goes: start-up, the GUI pictures and intro sheets, the
    // first pass (milliseconds, summed over the iterations).
    double initMs = 0.0;
    double picturesMs = 0.0;
    double firstPassMs = 0.0;
    auto msSince = [](std::chrono::steady_clock::time_point from) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    };
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto simulator = std::make_unique<Simulator>(files.Path(), files.Path() + "/zephra", files.Path(),
                                                     files.Path());
        simulator->Init();
        if (simulator->m_state == AppState::InitFailure)
        {
            state.SkipWithError(simulator->m_archiveError.c_str());
            break;
        }
        initMs += msSince(start);
        const auto pictures = std::chrono::steady_clock::now();
        simulator->LoadGuiTextures();
        picturesMs += msSince(pictures);
        const auto pass = std::chrono::steady_clock::now();
        simulator->RunPass();
        firstPassMs += msSince(pass);
        state.SetIterationTime(msSince(start) / 1000.0);
        simulator.reset();
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["init_ms"] = initMs / n;
    state.counters["pictures_ms"] = picturesMs / n;
    state.counters["first_pass_ms"] = firstPassMs / n;
    LogMuted() = false;
}
BENCHMARK(BM_StartToFirstIntroFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The data part of the start alone, without a window: archive open and
// verify, profile and locale read, and the city, station and moon databases.
void BM_StartUpData(benchmark::State& state)
{
    LogMuted() = true;
    ProgramFiles files;
    for (auto _ : state)
    {
        const std::string error = DataManager::Open(files.Path() + "/");
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        ProfileData profile;
        ReadProfileFile(files.Path() + "/profile.dat", profile);
        ConfigData locale;
        LoadHMACArchive<ConfigData>(profile.m_defaultLocalePath, locale, BuildSettings::SeedLocaleFile);
        std::vector<CityDBInfo> cities;
        const SharedBytes cityBytes = DataManager::GetData("DB/Cities");
        LoadCityDatabase(cityBytes->data(), cityBytes->size(), cities);
        std::vector<ASOSInfo> stations;
        const SharedBytes stationBytes = DataManager::GetData("DB/Stations");
        LoadStationDatabase(stationBytes->data(), stationBytes->size(), stations);
        const SharedBytes moonBytes = DataManager::GetData("DB/moon");
        MoonData moon;
        LoadMoonData(moonBytes->data(), moonBytes->size(), moon);
        benchmark::DoNotOptimize(cities.size() + stations.size());
    }
    DataManager::Close();
    LogMuted() = false;
}
BENCHMARK(BM_StartUpData)->Unit(benchmark::kMillisecond)->Iterations(10);

// Decoding one of the intro's two picture sheets, the largest pictures of
// the start (done on worker threads while the window is made).
void BM_DecodeIntroSheet(benchmark::State& state)
{
    ProgramFiles files;
    const std::string error = DataManager::Open(files.Path() + "/");
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    const SharedBytes png = DataManager::GetData("Logos/ulmaris0");
    for (auto _ : state)
    {
        Quorin::DecodedPicture picture;
        if (!Quorin::DecodePNG(png->data(), png->size(), 0, 0, picture).success)
        {
            state.SkipWithError("the intro sheet does not decode");
            break;
        }
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    DataManager::Close();
}
BENCHMARK(BM_DecodeIntroSheet)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ConfigurationPass(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    LogCallback = &LogLine;
    LogMuted() = true;
    ProgramFiles files;
    Simulator simulator(files.Path(), files.Path() + "/zephra", files.Path(), files.Path());
    simulator.Init();
    simulator.LoadGuiTextures();
    simulator.m_renderer.m_window.SetVSync(false);
    simulator.FinishIntro();
    while (!simulator.m_shapes.IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < 10; ++i)
        simulator.RunPass();

    std::vector<double> cpu;
    std::vector<double> wall;
    for (auto _ : state)
    {
        const double cpuStart = ThreadCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        simulator.RunPass();
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
        cpu.push_back(ThreadCpuSeconds() - cpuStart);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2] * 1000.0;
    };
    state.counters["cpu_median_ms"] = median(cpu);
    state.counters["wall_median_ms"] = median(wall);
    LogMuted() = false;
}
BENCHMARK(BM_ConfigurationPass)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace
