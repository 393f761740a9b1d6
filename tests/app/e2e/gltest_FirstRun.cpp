// A newcomer's first run, offline, end to end: zephra-seed writes the sample
// settings into a fresh program folder (as scripts/run does into build/bin),
// the sample data server answers on a loopback port, and the program starts
// the simulation as "Run Simulation" does. Every other host (the National
// Weather Service's and the rest) is a closed port on this machine, as it is
// for a machine without a network. The sample flavor then plays every one of
// its screens with sample data: no observation, forecast or login request
// fails, the travel cities have their forecasts, and the requests that do
// fail are logged once each, with their reason. A picture of each screen is
// kept as a test artefact (firstrun_*.png), the log as firstrun_log.txt.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include "SampleServer.h"
#include "SampleSettings.h"
#include "support/ProgramRun.h"
#include "support/X11Client.h"

using namespace std::chrono_literals;
using apptest::ExitTimeout;
using apptest::ProgramDirectory;
using apptest::ProgramProcess;
using apptest::ReadText;
using apptest::WaitFor;

namespace
{

constexpr auto StartTimeout = 120s;
// The sample flavor plays for about two minutes; loading and software GL add to it.
constexpr auto BroadcastTimeout = 300s;
// Nothing listens here: a refused connection, as offline.
const std::string Offline = "http://127.0.0.1:9";

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& what)
{
    std::vector<std::string> lines;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return lines;
}

// The number of distinct colours: a drawn screen has many, a blank one few.
size_t Colours(const std::vector<uint8_t>& rgba)
{
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 7)
        seen.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return seen.size();
}

} // namespace

TEST(FirstRun, TheSeededSampleBroadcastPlaysEveryScreenWithSampleDataOffline)
{
    apptest::X11Client x11;
    if (!x11.IsConnected())
        GTEST_SKIP() << "no X display";
    sampledata::SampleServer data{std::nullopt, [](const std::string&) {}};
    data.Start("127.0.0.1", 0);

    ProgramDirectory directory(ZEPHRA_BROADCAST_PROGRAM_PATH, true);
    // The seeding tool as scripts/run calls it; "--once" so that the
    // simulation ends where the first run's loops.
    const std::string seed = std::string(ZEPHRA_SEED_PATH) + " '" + directory.Path() + "' --once";
    ASSERT_EQ(std::system(seed.c_str()), 0) << seed;

    ProgramProcess program(directory, true, {data.BaseUrl(), Offline, Offline, Offline, Offline});
    unsigned long window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = x11.FindWindow("Zephra Simulator", program.Pid())) != 0; },
                        StartTimeout))
        << ReadText(directory.File("stderr.txt"));
    ASSERT_TRUE(WaitFor(
        [&] {
            x11.PressKey(window, XK_space);
            return ReadText(directory.File("log.txt")).find("Intro done") != std::string::npos;
        },
        StartTimeout));

    // One picture a little into each screen's showing.
    size_t captured = 0;
    const bool ended = WaitFor(
        [&] {
            const std::string log = ReadText(directory.File("log.txt"));
            if (log.find("** END SIMULATION **") != std::string::npos)
                return true;
            if (log.find("** BEGIN SIMULATION **") == std::string::npos)
                return false;
            const size_t playing = CountOf(log, "incrementing to next segment");
            if (playing >= captured)
            {
                std::this_thread::sleep_for(2s);
                int width = 0;
                int height = 0;
                std::vector<uint8_t> rgba;
                // Other tests' windows may cover this one for a moment.
                for (int attempt = 0; attempt < 20; ++attempt)
                {
                    x11.Raise(window);
                    std::this_thread::sleep_for(50ms);
                    if (x11.Capture(window, width, height, rgba) && Colours(rgba) > 8)
                        break;
                }
                const std::string name = "firstrun_" + std::to_string(playing + 1) + ".png";
                EXPECT_EQ(lodepng::encode(name, rgba, unsigned(width), unsigned(height)), 0u);
                captured = playing + 1;
            }
            return false;
        },
        BroadcastTimeout);
    const std::string log = ReadText(directory.File("log.txt"));
    apptest::WriteBytes("firstrun_log.txt", std::vector<uint8_t>(log.begin(), log.end()));
    ASSERT_TRUE(ended) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);

    // The seeded profile and locale were read, and the sample flavor played
    // all its screens in layout 0 (no nowcast offline).
    EXPECT_NE(log.find("Profile read successfully!"), std::string::npos);
    EXPECT_NE(log.find("Got a playlist entry"), std::string::npos);
    for (const char* screen : {"initialize Current Conditions", "initialize Latest Observations",
                               "initialize Regional Observations", "initialize Regional Forecast",
                               "initialize Extended Forecast", "initialize Travel Cities", "initialize Almanac"})
    {
        EXPECT_EQ(CountOf(log, screen), 1u) << screen;
    }
    EXPECT_EQ(CountOf(log, "initialize "), 7u);
    EXPECT_EQ(log.find("Fatal Error"), std::string::npos);

    // Nothing that the sample server answers failed; what failed (the
    // month-to-date precipitation of the lower display line, from a closed
    // host) is logged once a batch, with why.
    const std::vector<std::string> failures = LinesWith(log, "Download failed: ");
    for (const std::string& line : failures)
    {
        EXPECT_EQ(line.find("METAR for"), std::string::npos) << line;
        EXPECT_EQ(line.find("Weather forecast"), std::string::npos) << line;
        EXPECT_EQ(line.find("Auth"), std::string::npos) << line;
    }
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures.front().find("Monthly precip data for KDSM"), std::string::npos) << failures.front();
    EXPECT_EQ(log.find("travel data unavailable"), std::string::npos);
    // The bulletin poll's empty answer is said once, not every few seconds.
    EXPECT_EQ(CountOf(log, "No active bulletins, aborting."), 1u);

    x11.RequestClose(window);
    EXPECT_EQ(program.Wait(ExitTimeout), 0) << ReadText(directory.File("stderr.txt"));
}
