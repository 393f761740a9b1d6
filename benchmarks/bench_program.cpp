// The program's own speed, in a window (run under a display; under Xvfb with
// Mesa's software OpenGL for the figures of record):
// - start to the first presented intro frame, in a fresh process each time
//   (loading the program, the Simulator's start-up as far as that frame:
//   engine, window, profile and locale read, window shown, one pass of the
//   main loop; the archive's check, begun once the window is made, and the
//   rest follow it), against the bare window with its context in a fresh
//   process (window_alone.cpp) measured in the same run. Target: at most
//   1.15 times the bare window. Also against the least first frame that
//   draws (window_alone.cpp --draw: the same window, the program's shaders
//   and one picture drawn), which shows what the OpenGL driver asks of a
//   drawing first frame beyond the bare window; the intro's first frame
//   draws nothing (its logo frame is blank), so the program's start can
//   come in below it. The moment the logo animation begins, once the rest of
//   the start-up is done, is reported beside it.
//   That first frame is all white, as is the bare window's: the viewer waits
//   for the logo. The headline is therefore the start of the real program
//   (the built zephra in a folder of its own, see RealProgram.h) to the first
//   frame on the screen that shows the logo animation, its first frame with
//   content, watched on the X server, against the bare window's first frame
//   ("logo_ratio"); every start interleaved with the others in one run.
// - one pass of the main loop in the configuration state, vertical sync
//   off. Target: a median of at most 2 ms on the CPU side (the main thread's
//   CPU time; the software rasteriser's own threads are not counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <time.h>
#include <zephra/BuildSettings.h>

#include "app/ProfileFile.h"
#include "app/Simulator.h"
#include "app/StartUpTimeline.h"
#include "engine/GLTexture.h"
#include "feeds/HMACArchive.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "foundation/MoonData.h"
#include "locations/ReferenceDatabases.h"
// Last: Xlib's macros.
#include "RealProgram.h"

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

double MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The flag that makes this program the measured start instead of the
// benchmark: it is given the directory and the moment its parent started it.
constexpr const char* FirstFrameChildFlag = "--first-intro-frame-child";

// Milliseconds on the parent's clock (CLOCK_MONOTONIC, which steady_clock
// reads here too).
double ToMonotonicMs(startup_timeline::Clock::time_point moment)
{
    return std::chrono::duration<double, std::milli>(moment.time_since_epoch()).count();
}

// One start in a fresh process, as the program starts (Simulator::Run's
// StartToFirstFrame), as far as the first pass of the main loop, which
// presents the first intro frame; then the rest of the start-up after it
// (StartAfterFirstFrame), at whose end the logo animation begins; then the
// main loop's paced passes (as Run goes on) up to the first presented frame
// that draws a frame of the animation with content (its first is blank).
// Prints the milliseconds from the parent's start of this process to its
// construction of the Simulator, the rest of the start-up's own length, and
// the moments of the first frame, of the animation's beginning and of its
// first frame with content; then the number of the start-up's marked steps
// and each step's name with its moment from the parent's start.
int RunFirstFrameChild(const std::string& directory, double startedMs)
{
    LogCallback = &LogLine;
    LogMuted() = true;
    const double constructed = MonotonicMs();
    Simulator simulator(directory, directory + "/zephra", directory, directory);
    simulator.StartToFirstFrame();
    const double firstFrame = MonotonicMs();
    startup_timeline::Mark("first_frame_presented");
    simulator.StartAfterFirstFrame();
    const double animationBegins = MonotonicMs();
    startup_timeline::Mark("animation_begins");
    if (simulator.m_state == AppState::InitFailure)
    {
        std::fprintf(stderr, "%s\n", simulator.m_archiveError.c_str());
        return 1;
    }
    double logoFrame = -1.0;
    const double deadline = animationBegins + 20000.0;
    simulator.PaceFrame();
    while (logoFrame < 0.0 && MonotonicMs() < deadline)
    {
        const uint64_t presented = simulator.m_renderer.m_window.m_frameCount;
        if (!simulator.RunPass())
            break;
        if (simulator.m_renderer.m_window.m_frameCount > presented && simulator.m_introSprite.m_anim.frame >= 1)
            logoFrame = MonotonicMs();
        else
            simulator.PaceFrame();
    }
    if (logoFrame < 0.0)
    {
        std::fprintf(stderr, "no frame of the logo animation was presented\n");
        return 1;
    }
    startup_timeline::Mark("logo_frame_presented");
    std::printf("%f %f %f %f %f\n", constructed - startedMs, animationBegins - firstFrame, firstFrame - startedMs,
                animationBegins - startedMs, logoFrame - startedMs);
    const auto steps = startup_timeline::Steps();
    std::printf("%zu\n", steps.size());
    for (const auto& [step, moment] : steps)
        std::printf("%s %f\n", step.c_str(), ToMonotonicMs(moment) - startedMs);
    std::fflush(stdout);
    return 0;
}

// The start-up's steps: name to the sum of their moments over the starts,
// and how many starts marked them.
using Timeline = std::map<std::string, std::pair<double, int>>;

// Runs a program with the given arguments and the moment it is started at
// as the last argument; the figures it prints, or an empty list when it
// failed. With a timeline, the steps printed after the figures are added.
std::vector<double> RunChild(const std::string& program, const std::string& arguments, size_t figureCount,
                             Timeline* timeline = nullptr)
{
    const double started = MonotonicMs();
    const std::string command = "'" + program + "' " + arguments + " " + std::to_string(started);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return {};
    std::vector<double> figures(figureCount);
    size_t read = 0;
    while (read < figureCount && std::fscanf(child, "%lf", &figures[read]) == 1)
        ++read;
    size_t steps = 0;
    if (timeline != nullptr && read == figureCount && std::fscanf(child, "%zu", &steps) == 1)
    {
        char name[64];
        double moment = 0.0;
        for (size_t i = 0; i < steps && std::fscanf(child, "%63s %lf", name, &moment) == 2; ++i)
        {
            auto& [sum, count] = (*timeline)[name];
            sum += moment;
            ++count;
        }
    }
    const int status = pclose(child);
    if (read != figureCount || status != 0)
        return {};
    return figures;
}

// The bare window (window_alone.cpp) in a fresh process: milliseconds from
// its start to its presented frame, or a negative value when it failed.
// With draw, the frame is the least first frame (its "--draw").
double RunWindowAlone(bool draw = false)
{
    const std::vector<double> figures = RunChild(ZEPHRA_WINDOW_ALONE, draw ? "--draw" : "", 1);
    return figures.empty() ? -1.0 : figures[0];
}

using bench::Median;

// Where the logo animation's first frame with content lies on the screen: a
// small mark at its left (the sprite's frame drawn at (145, 30), its first
// drawn pixels near (152..172, 134..152)), with a margin.
constexpr int LogoX = 140;
constexpr int LogoY = 120;
constexpr int LogoWidth = 80;
constexpr int LogoHeight = 60;
// A row across the middle of the window, which the intro's first frame
// leaves white.
constexpr int RowY = 240;
constexpr int RowWidth = 640;

bool IsWhite(uint32_t pixel)
{
    return (pixel >> 16 & 0xFF) >= 0xF0 && (pixel >> 8 & 0xFF) >= 0xF0 && (pixel & 0xFF) >= 0xF0;
}

bool IsInk(uint32_t pixel)
{
    return (pixel >> 16 & 0xFF) < 0xD0 || (pixel >> 8 & 0xFF) < 0xD0 || (pixel & 0xFF) < 0xD0;
}

// One start of the real program, watched on the X server as a viewer sees
// it: milliseconds from the start of its process to its window's first frame
// (the intro's white, seen over the window's middle row and the logo's mark)
// and to the first frame that shows the logo animation (at least 16 pixels
// of ink in the logo's mark, after the white). Before its first frame the
// window shows what lay under it (on a virtual X server the root window's
// pattern, never all white). Negative figures, with the reason in `error`,
// when it did not get there.
struct ProgramStart
{
    double firstFrameMs = -1.0;
    double logoFrameMs = -1.0;
};

ProgramStart WatchProgramStart(const bench::ProgramFolder& folder, bench::ViewerScreen& screen, std::string& error)
{
    ProgramStart start;
    bench::ProgramChild child(folder, "127.0.0.1");
    const double deadline = child.Started() + 60.0;
    ::Window window = 0;
    std::vector<uint32_t> row;
    std::vector<uint32_t> mark;
    while (start.logoFrameMs < 0.0)
    {
        if (!child.Running())
        {
            error = "the program ended before its logo showed: " + bench::LastLines(folder.File("stderr.txt"), 3) +
                    " / log: " + bench::LastLines(folder.File("log.txt"), 3);
            return start;
        }
        if (bench::MonotonicSeconds() > deadline)
        {
            error = "the program's logo did not show within 60 s";
            return start;
        }
        if (window == 0)
            window = screen.FindWindow(child.Pid());
        if (window != 0 && screen.Read(window, 0, RowY, RowWidth, 1, row) &&
            screen.Read(window, LogoX, LogoY, LogoWidth, LogoHeight, mark))
        {
            const double now = (bench::MonotonicSeconds() - child.Started()) * 1000.0;
            if (start.firstFrameMs < 0.0)
            {
                if (std::all_of(row.begin(), row.end(), IsWhite) && std::all_of(mark.begin(), mark.end(), IsWhite))
                    start.firstFrameMs = now;
            }
            else if (std::count_if(mark.begin(), mark.end(), IsInk) >= 16)
            {
                start.logoFrameMs = now;
            }
        }
        // A look costs the X server a little: often enough to place the
        // frames within a few milliseconds, seldom enough to leave the
        // program its cores.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return start;
}

// Start to the first presented intro frame, each time in a fresh process,
// so that loading the program and its libraries and everything that the
// first start of a process pays (the GL driver, fresh memory) is counted.
// Each start is followed by a start of the bare window, one of the least
// first frame that draws and one of the real program watched on the screen,
// so that the four meet the same machine; "ratio" is the median start over
// the median bare window of this run, "ratio_to_floor" over the median least
// first frame that draws. Target: a ratio of at most 1.15. Also the moment
// the logo animation begins, once the rest of the start-up after the first
// frame is done ("animation_begins"), and the first frame that shows it
// ("logo_frame": the first frame with content).
//
// The headline, "logo_ratio": the real program's start to the first frame
// on the screen that shows the logo animation, over the bare window's first
// frame (medians). "program_first_frame" is the real program's white first
// frame as seen on the screen.
void BM_StartToFirstIntroFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    ProgramFiles files;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    bench::ProgramFolder program(sample_settings::MakeSampleFlavor(), true);
    if (!program.Error().empty())
    {
        state.SkipWithError(program.Error().c_str());
        return;
    }
    bench::ViewerScreen screen;
    if (!screen.IsConnected())
    {
        state.SkipWithError("cannot connect to the X display");
        return;
    }
    double loadMs = 0.0;
    double afterFirstFrameMs = 0.0;
    std::vector<double> starts;
    std::vector<double> animations;
    std::vector<double> logoFrames;
    std::vector<double> windows;
    std::vector<double> floors;
    std::vector<double> programFirstFrames;
    std::vector<double> programLogoFrames;
    Timeline timeline;
    for (auto _ : state)
    {
        const std::vector<double> figures =
            RunChild(self, std::string(FirstFrameChildFlag) + " '" + files.Path() + "'", 5, &timeline);
        if (figures.empty())
        {
            state.SkipWithError("the measured start failed");
            break;
        }
        loadMs += figures[0];
        afterFirstFrameMs += figures[1];
        starts.push_back(figures[2]);
        animations.push_back(figures[3]);
        logoFrames.push_back(figures[4]);
        state.SetIterationTime(figures[2] / 1000.0);

        const double window = RunWindowAlone();
        if (window <= 0.0)
        {
            state.SkipWithError("the bare window failed");
            break;
        }
        windows.push_back(window);

        const double floor = RunWindowAlone(true);
        if (floor <= 0.0)
        {
            state.SkipWithError("the least first frame failed");
            break;
        }
        floors.push_back(floor);

        std::string error;
        const ProgramStart seen = WatchProgramStart(program, screen, error);
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        programFirstFrames.push_back(seen.firstFrameMs);
        programLogoFrames.push_back(seen.logoFrameMs);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double window = Median(windows);
    const auto toWindow = [window](double ms) { return window > 0.0 ? ms / window : 0.0; };
    state.counters["load_ms"] = loadMs / n;
    state.counters["after_first_frame_ms"] = afterFirstFrameMs / n;
    state.counters["start_median_ms"] = Median(starts);
    state.counters["animation_begins_median_ms"] = Median(animations);
    state.counters["logo_frame_median_ms"] = Median(logoFrames);
    state.counters["window_median_ms"] = window;
    state.counters["ratio"] = toWindow(Median(starts));
    state.counters["floor_median_ms"] = Median(floors);
    state.counters["ratio_to_floor"] = Median(floors) > 0.0 ? Median(starts) / Median(floors) : 0.0;
    state.counters["program_first_frame_median_ms"] = Median(programFirstFrames);
    state.counters["program_logo_frame_median_ms"] = Median(programLogoFrames);
    state.counters["logo_ratio"] = toWindow(Median(programLogoFrames));
    // The timeline: each step's mean moment from the start of the process,
    // printed in time order (the counters sort by name).
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [step, total] : timeline)
        order.emplace_back(total.first / total.second, step);
    std::sort(order.begin(), order.end());
    std::string text = "start-up timeline (mean ms from the process's start):";
    for (const auto& [moment, step] : order)
        text += " " + step + "=" + std::to_string(static_cast<int>(moment + 0.5));
    state.SetLabel(text);
}
BENCHMARK(BM_StartToFirstIntroFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The bare window alone, in a fresh process each time.
void BM_WindowAloneInFreshProcess(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    std::vector<double> windows;
    for (auto _ : state)
    {
        const double window = RunWindowAlone();
        if (window <= 0.0)
        {
            state.SkipWithError("the bare window failed");
            break;
        }
        windows.push_back(window);
        state.SetIterationTime(window / 1000.0);
    }
    state.counters["median_ms"] = Median(windows);
}
BENCHMARK(BM_WindowAloneInFreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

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

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == FirstFrameChildFlag)
        return RunFirstFrameChild(argv[2], std::strtod(argv[3], nullptr));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
