// The broadcast as a viewer sees it: the real program (the built zephra in a
// folder of its own with the sample settings, see RealProgram.h), started as
// a child process against the sample data server, which this benchmark
// starts on the build's data-server address; the intro skipped with a key
// and "Run Simulation" chosen from the configuration window's menu with the
// pointer, as a user does. The sample flavor then loops, paced as the
// program paces itself (under Xvfb the swap never waits: the program's own
// pacer holds its passes to 60 a second). Run under a display (Xvfb with
// Mesa's software OpenGL for the figures of record).
//
// Measured from outside the program, which gets no hook for it:
// - CPU: the whole process's (every thread, the OpenGL driver's rasteriser
//   threads included), from /proc, read once a second and at each mark;
// - presented frames: the count of buffer swaps that the window keeps and
//   that the log already gives whenever a font is loaded (every segment
//   loads its fonts when a presentation begins, and the warning crawl and
//   the bulletin scroll load theirs when they begin);
// - resident size: from /proc, once a second.
//
// - BM_ProgramBroadcastLoop: one whole loop of the sample flavor, from one
//   "** BEGIN SIMULATION **" to the next (the loading between two loops
//   included), no bulletin in force.
// - BM_ProgramBroadcastWithBulletins: the heaviest stretch a viewer sees: a
//   sample warning in force from the loop's beginning for its first minute,
//   crawled along the bottom of the screen, then the sample statement
//   scrolled over the screen, through to the next loop's beginning. The
//   crawl's and the scroll's own seconds are reported apart too.
//
// Goals: the broadcast within 30 % of one core at 60 frames a second, the
// resident size within 150 MB with no growth. Each figure is reported with
// its ratio to its goal (at most 1): "ratio_to_goal" is the median second's
// share of a core over 30 %, "ratio_to_goal_p90" the 90th percentile's,
// "frame_ratio_to_goal_at_60" what 60 such presented frames a second would
// take over 30 %, "resident_ratio_to_goal" the peak resident size over 150 MB.
//
// The data-server address must be free (stop a sample server that
// scripts/run or scripts/sample-server started there). Each benchmark takes
// a little over two minutes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SampleBulletins.h"
#include "SampleServer.h"
#include "SampleServerOptions.h"
#include "feeds/Endpoints.h"
// Last: Xlib's macros.
#include "RealProgram.h"

namespace
{

constexpr double CoreShareGoal = 0.30;
constexpr double ResidentGoalMb = 150.0;
constexpr double GoalFrameRate = 60.0;
// How long the sample warning stays in force from the loop's beginning.
constexpr int64_t WarningInForceSeconds = 60;

using bench::Median;
using bench::Percentile;

int64_t UnixSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

double LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    in >> load;
    return load;
}

// A moment of the run: when, the process's CPU so far, and the frames the
// window had presented by the latest log line that said so.
struct Mark
{
    double at = 0.0;
    double cpu = 0.0;
    double frames = 0.0;
};

// One second of the run: when it ended, the share of a core in it, and the
// resident size then.
struct Second
{
    double at = 0.0;
    double share = 0.0;
    double residentMb = 0.0;
};

// What a run saw: the beginnings of the presentations, the moments the
// crawl and the scroll began (with the frames then) and the scroll ended,
// and every second.
struct Run
{
    std::vector<Mark> begins;
    std::optional<Mark> crawl;
    std::optional<Mark> scroll;
    std::optional<Mark> scrollDone;
    std::vector<Second> seconds;
    double residentAtBeginMb = 0.0;
    std::string error;
};

// Plays the sample flavor in the real program until `enough` says the run
// has what it needs (or ten minutes have passed). With bulletins, the data
// server hands out the sample warning and statement from the first
// presentation's beginning on, the warning expiring a minute later.
Run PlayProgram(bool bulletins, const std::function<bool(const Run&)>& enough)
{
    Run run;
    std::string host;
    int port = 0;
    if (!sampledata::ParseEndpoint(DefaultEndpoints().dataServer, host, port, run.error))
        return run;
    if (host != "127.0.0.1" && host != "localhost")
    {
        run.error = "the build's data server (" + DefaultEndpoints().dataServer +
                    ") is not on this machine: the sample server cannot stand in for it";
        return run;
    }
    if (sampledata::SomethingListens(host, port))
    {
        run.error = "something already listens on the data-server address " + DefaultEndpoints().dataServer +
                    " (a sample server of scripts/run?): stop it first";
        return run;
    }
    sampledata::SampleServer server(std::nullopt, [](const std::string&) {});
    // 0 until the warning's cycle is placed; then the start of a sample
    // cycle in the past, whose warning expires WarningInForceSeconds later.
    std::atomic<int64_t> cycleStart{0};
    server.SetBulletinSource([&cycleStart](int64_t now) {
        const int64_t start = cycleStart.load();
        if (start == 0)
            return std::vector<std::string>();
        return sampledata::SampleBulletinPieces("ZONE IAZ060", start, 0, now);
    });
    try
    {
        server.Start(host, port);
    }
    catch (const std::exception& failure)
    {
        run.error = std::string("the sample server did not start: ") + failure.what();
        return run;
    }

    bench::ProgramFolder folder(sample_settings::MakeSampleFlavor(), true);
    if (!folder.Error().empty())
    {
        run.error = folder.Error();
        server.Stop();
        return run;
    }
    bench::ViewerScreen screen;
    bench::ProgramChild child(folder, host);
    bench::LogFollower log(folder.File("log.txt"));
    const double started = bench::MonotonicSeconds();
    const double deadline = started + 600.0;
    ::Window window = 0;
    bool introDone = false;
    bool chosen = false;
    double nextKey = 0.0;
    double nextChoice = 0.0;
    double introDoneAt = 0.0;
    double lastFrames = 0.0;
    bool crawlPending = false;
    bool scrollPending = false;
    double lastSecond = 0.0;
    double lastCpu = 0.0;

    while (run.error.empty() && !enough(run))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double now = bench::MonotonicSeconds();
        if (!child.Running())
        {
            run.error = "the program ended: " + bench::LastLines(folder.File("stderr.txt"), 3) +
                        " / log: " + bench::LastLines(folder.File("log.txt"), 3);
            break;
        }
        if (now > deadline)
        {
            run.error = "the run did not get what it needs within ten minutes";
            break;
        }
        if (!screen.IsConnected())
        {
            run.error = "cannot connect to the X display";
            break;
        }
        if (window == 0 && (window = screen.FindWindow(child.Pid())) == 0)
        {
            if (now - started > 90.0)
                run.error = "the program's window did not show within 90 s";
            continue;
        }
        const double cpu = child.CpuSeconds();
        for (const std::string& line : log.NewLines())
        {
            if (const std::optional<double> frames = bench::PresentedFramesIn(line))
            {
                lastFrames = *frames;
                if (crawlPending)
                    run.crawl = Mark{now, cpu, lastFrames};
                if (scrollPending)
                    run.scroll = Mark{now, cpu, lastFrames};
                crawlPending = false;
                scrollPending = false;
            }
            if (line.find("Intro done") != std::string::npos)
            {
                introDone = true;
                introDoneAt = now;
            }
            else if (line.find("Got a playlist entry") != std::string::npos)
                chosen = true;
            else if (line.find("** BEGIN SIMULATION **") != std::string::npos)
            {
                run.begins.push_back(Mark{now, cpu, lastFrames});
                if (run.begins.size() == 1)
                {
                    run.residentAtBeginMb = child.ResidentMb();
                    lastSecond = now;
                    lastCpu = cpu;
                    if (bulletins)
                        cycleStart = UnixSeconds() + WarningInForceSeconds - sampledata::WarningSeconds;
                }
            }
            else if (line.find("Obtained lock on warn crawl store") != std::string::npos && !run.crawl)
                crawlPending = true;
            else if (line.find("Obtained lock on vscrollstore") != std::string::npos && !run.scroll)
                scrollPending = true;
            else if (line.find("VerticalBulletinScroll::Reset()") != std::string::npos && run.scroll &&
                     !run.scrollDone)
                run.scrollDone = Mark{now, cpu, lastFrames};
        }
        // The intro is skipped as a viewer skips it; then "Run Simulation"
        // from the menu bar's "Simulation" menu, again until the program
        // says it took it (the menu bar shows once the shapes have loaded).
        // The places are those of the GUI's default font and style in the
        // configuration window at the window's top left: the menu's title
        // in the bar under the window's title, its first item below.
        if (!introDone && now >= nextKey)
        {
            screen.PressKey(window, XK_space);
            nextKey = now + 0.2;
        }
        else if (introDone && !chosen && now >= nextChoice)
        {
            screen.Click(window, 90, 28);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            screen.Click(window, 100, 52);
            nextChoice = now + 2.0;
        }
        if (!introDone && now - started > 120.0)
            run.error = "the intro did not end within two minutes of the start";
        if (introDone && !chosen && now - introDoneAt > 120.0)
            run.error = "the program did not take \"Run Simulation\" within two minutes of the intro's end";
        if (run.begins.empty() && chosen && now - introDoneAt > 300.0)
            run.error = "the presentation did not begin within five minutes";
        if (bulletins && !run.begins.empty() && !run.crawl && now - run.begins.front().at > 60.0)
            run.error = "the sample warning was not crawled within a minute of the presentation's beginning";
        if (!run.begins.empty() && now - lastSecond >= 1.0)
        {
            run.seconds.push_back(Second{now, (cpu - lastCpu) / (now - lastSecond), child.ResidentMb()});
            lastSecond = now;
            lastCpu = cpu;
        }
    }
    if (window != 0)
        screen.RequestClose(window);
    if (child.Wait(60.0) != 0)
        child.Kill();
    server.Stop();
    return run;
}

// The figures of a stretch between two marks, and of its seconds.
void ReportStretch(benchmark::State& state, const Run& run, const Mark& from, const Mark& to)
{
    const double seconds = to.at - from.at;
    const double cpu = to.cpu - from.cpu;
    const double frames = to.frames - from.frames;
    std::vector<double> shares;
    std::vector<double> residents;
    for (const Second& second : run.seconds)
    {
        if (second.at > from.at && second.at <= to.at)
        {
            shares.push_back(second.share);
            residents.push_back(second.residentMb);
        }
    }
    const double peak = residents.empty() ? 0.0 : *std::max_element(residents.begin(), residents.end());
    state.counters["seconds"] = seconds;
    state.counters["frames_per_second"] = frames / seconds;
    state.counters["cpu_ms_per_frame"] = frames > 0.0 ? cpu * 1000.0 / frames : 0.0;
    state.counters["frame_ratio_to_goal_at_60"] = frames > 0.0 ? cpu / frames * GoalFrameRate / CoreShareGoal : 0.0;
    state.counters["core_share"] = cpu / seconds;
    state.counters["core_share_median"] = Median(shares);
    state.counters["core_share_p90"] = Percentile(shares, 0.9);
    state.counters["ratio_to_goal"] = Median(shares) / CoreShareGoal;
    state.counters["ratio_to_goal_p90"] = Percentile(shares, 0.9) / CoreShareGoal;
    state.counters["resident_mb_at_begin"] = run.residentAtBeginMb;
    state.counters["resident_mb_median"] = Median(residents);
    state.counters["resident_mb_peak"] = peak;
    state.counters["resident_growth_mb"] = residents.empty() ? 0.0 : residents.back() - run.residentAtBeginMb;
    state.counters["resident_ratio_to_goal"] = peak / ResidentGoalMb;
    state.counters["load_average"] = LoadAverage();
    state.SetIterationTime(seconds);
}

// The shares of a core of the seconds between two moments: median and 90th
// percentile.
void ReportPart(benchmark::State& state, const std::string& name, const Run& run, double from, double to)
{
    std::vector<double> shares;
    for (const Second& second : run.seconds)
    {
        if (second.at > from && second.at <= to)
            shares.push_back(second.share);
    }
    state.counters[name + "_seconds"] = to - from;
    state.counters[name + "_core_share_median"] = Median(shares);
    state.counters[name + "_core_share_p90"] = Percentile(shares, 0.9);
}

bool HaveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY") != nullptr)
        return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

void BM_ProgramBroadcastLoop(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    for (auto _ : state)
    {
        const Run run = PlayProgram(false, [](const Run& seen) { return seen.begins.size() >= 2; });
        if (!run.error.empty())
        {
            state.SkipWithError(run.error.c_str());
            return;
        }
        ReportStretch(state, run, run.begins[0], run.begins[1]);
    }
}
BENCHMARK(BM_ProgramBroadcastLoop)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

void BM_ProgramBroadcastWithBulletins(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    // Through the beginning of the presentation after the scroll's end.
    const auto enough = [](const Run& seen) {
        return seen.scrollDone && !seen.begins.empty() && seen.begins.back().at > seen.scrollDone->at;
    };
    for (auto _ : state)
    {
        const Run run = PlayProgram(true, enough);
        if (!run.error.empty())
        {
            state.SkipWithError(run.error.c_str());
            return;
        }
        if (!run.crawl || !run.scroll)
        {
            state.SkipWithError("the warning crawl or the bulletin scroll did not run");
            return;
        }
        ReportStretch(state, run, run.begins[0], run.begins.back());
        ReportPart(state, "crawl", run, run.crawl->at, run.scroll->at);
        ReportPart(state, "scroll", run, run.scroll->at, run.scrollDone->at);
        const double crawlSeconds = run.scroll->at - run.crawl->at;
        state.counters["crawl_frames_per_second"] = (run.scroll->frames - run.crawl->frames) / crawlSeconds;
        state.counters["crawl_cpu_ms_per_frame"] = run.scroll->frames > run.crawl->frames
                                                      ? (run.scroll->cpu - run.crawl->cpu) * 1000.0 /
                                                            (run.scroll->frames - run.crawl->frames)
                                                      : 0.0;
    }
}
BENCHMARK(BM_ProgramBroadcastWithBulletins)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace
