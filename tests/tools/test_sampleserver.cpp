// zephra-sampleserver as scripts/sample-server runs it: the real executable
// on a free loopback port, answering the program's own feed classes (login,
// observations, forecasts, bulletins), logging each request, refusing a port
// in use and stopping by itself or on a signal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <array>
#include <memory>
#include <stdexcept>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <zephra/BuildSettings.h>

#include "SampleBulletins.h"
#include "SampleForecasts.h"
#include "SampleObservations.h"
#include "SampleServer.h"
#include "feeds/Auth.h"
#include "feeds/Endpoints.h"
#include "feeds/FeedTestHelpers.h"
#include "feeds/NWSBulletinData.h"
#include "feeds/Version.h"
#include "feeds/WeatherForecast.h"
#include "feeds/WeatherReport.h"
#include "feeds/WebDownload.h"

// Starts the sample server executable once for the whole run, on a port the system picks, reads
// that port from its startup line and points every feed endpoint at it before any test runs. Each
// fixture test drives the program's real feed classes against it, compares decoded results with
// what the sample data functions produce for the same clock, then looks for the server's request
// log line. ToolProcess spawns the executable with standard output and error merged into one pipe;
// a reader thread splits that into lines, and WaitForLine blocks on a condition variable until a
// line matches or the output ends. The plain TEST cases start extra instances to check a taken
// port, probing, stopping by itself and a bad argument.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using feedtest::RunBatch;
using feedtest::RunUpdate;

// The tool running as a child process, its standard output and error read
// line by line on a thread of their own.
class ToolProcess
{
public:
    // Spawns the child with both its standard output and its standard error on the pipe's write
    // end, so messages from either stream land in one list of lines in the order the pipe received
    // them.
    explicit ToolProcess(const std::vector<std::string>& arguments)
    {
        int pipeEnds[2];
        // O_CLOEXEC keeps the pipe's own descriptors from surviving into the child; the dup2
        // copies onto descriptors 1 and 2 do not carry the flag and so stay open.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        // argv[0] is the executable path itself, followed by the caller's arguments.
        std::vector<std::string> all = {ZEPHRA_SAMPLESERVER};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The char pointers point into the strings of all, which must stay alive and unchanged
        // until posix_spawn returns.
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&m_pid, ZEPHRA_SAMPLESERVER, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (spawned != 0)
        {
            ::close(pipeEnds[0]);
            throw std::runtime_error("cannot start " ZEPHRA_SAMPLESERVER);
        }
        // The reader thread takes over the read end and closes it itself when the output ends.
        m_reader = std::thread([this, fd = pipeEnds[0]] { Read(fd); });
    }

    // A child that was never reaped is killed and reaped here; the reader is joined only
    // afterwards, once the child's exit has closed the pipe.
    ~ToolProcess()
    {
        if (!m_exitStatus)
        {
            ::kill(m_pid, SIGKILL);
            Wait(5s);
        }
        if (m_reader.joinable())
            m_reader.join();
    }

    // The groups of the first line that matches (the whole match first),
    // waiting for it up to the time-out.
    std::optional<std::vector<std::string>> WaitForLine(const std::regex& pattern, std::chrono::seconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::optional<std::vector<std::string>> found;
        // The predicate rescans every line on each wake, so a line that arrived before this call
        // also matches; lines are never consumed, so later calls can find the same line again. The
        // result is empty on time-out or when the output ended with no match.
        m_changed.wait_for(lock, timeout, [&] {
            for (const std::string& line : m_lines)
            {
                std::smatch match;
                if (std::regex_search(line, match, pattern))
                {
                    // Index 0 is the whole match, then the groups in order, as strings copied out
                    // of the line.
                    found.emplace(match.begin(), match.end());
                    return true;
                }
            }
            return m_ended;
        });
        return found;
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy taken under the lock, so the caller can look at it while the reader keeps
        // appending.
        return m_lines;
    }

    void Signal(int signal) { ::kill(m_pid, signal); }

    // The exit status once the process has ended within the time-out.
    std::optional<int> Wait(std::chrono::seconds timeout)
    {
        // Polls waitpid without blocking every 20 ms; once a status is stored, later calls return
        // it at once without calling waitpid on the already reaped child.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!m_exitStatus && std::chrono::steady_clock::now() < deadline)
        {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(20ms);
        }
        return m_exitStatus;
    }

private:
    void Read(int fd)
    {
        // Bytes collect in pending because a read can stop in the middle of a line; text after the
        // last newline is dropped when the output ends.
        std::string pending;
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(fd, buffer, sizeof(buffer))) > 0)
        {
            pending.append(buffer, static_cast<size_t>(count));
            size_t end = 0;
            while ((end = pending.find('\n')) != std::string::npos)
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
                m_changed.notify_all();
            }
        }
        ::close(fd);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Marks the end of output so a waiting WaitForLine returns at once instead of sitting out
        // its whole time-out.
        m_ended = true;
        m_changed.notify_all();
    }

    pid_t m_pid = 0;
    // Empty until Wait has reaped the child; the destructor uses it to decide whether to kill.
    std::optional<int> m_exitStatus;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // m_lines and m_ended are only touched under m_mutex, shared between the reader thread and the
    // test thread.
    std::vector<std::string> m_lines;
    bool m_ended = false;
};

const std::regex& ListeningLine()
{
    static const std::regex pattern("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    return pattern;
}

// One tool for the whole program, with sample bulletins for Des Moines's
// zone, started before any feed object exists and every endpoint pointed at
// it.
class SampleServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Port 0 lets the system choose a free port; the chosen one is learned only from the
        // listening line.
        Tool() = std::make_unique<ToolProcess>(
            std::vector<std::string>{"--port", "0", "--bulletins", "IAZ060", "--quit-after", "300"});
        const auto listening = Tool()->WaitForLine(ListeningLine(), 20s);
        // A failed ASSERT leaves SetUp early, so Port stays 0 and the endpoints stay unchanged.
        ASSERT_TRUE(listening) << "the sample server did not start";
        Port() = std::stoi((*listening)[1]);
        const std::string base = "http://127.0.0.1:" + std::to_string(Port());
        // All five endpoints share the one base address, so every feed class talks to this one
        // server.
        SetEndpointsForTesting(Endpoints{base, base, base, base, base});
    }

    void TearDown() override
    {
        // SIGTERM must lead to exit status 0 and the stopped line; the line is awaited after Wait
        // because the reader may still be taking in the final output.
        Tool()->Signal(SIGTERM);
        EXPECT_EQ(Tool()->Wait(10s), 0);
        EXPECT_TRUE(Tool()->WaitForLine(std::regex("zephra-sampleserver: stopped"), 5s));
        Tool().reset();
    }

    // Function-local statics let both the fixture and the plain TEST cases reach the one server
    // and its port.
    static std::unique_ptr<ToolProcess>& Tool()
    {
        static std::unique_ptr<ToolProcess> tool;
        return tool;
    }

    static int& Port()
    {
        static int port = 0;
        return port;
    }
};

::testing::Environment* const Registration = ::testing::AddGlobalTestEnvironment(new SampleServerEnvironment);

class SampleServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test signs its requests with the build's client secret unless it sets another one
        // itself.
        m_auth.SetClientSecret(BuildSettings::ClientSecret);
        PublishAuth(&m_auth);
        // MetricsMode is static and one test turns it on, so it is reset both before and after
        // every test.
        WeatherReport::MetricsMode = false;
    }

    void TearDown() override
    {
        WeatherReport::MetricsMode = false;
        // Clears the location and stored bulletins so the next test starts from an empty bulletin
        // state.
        NWSBulletinData::SetLocation(nullptr, nullptr, nullptr, nullptr);
        NWSBulletinData::ClearAll();
        PublishAuth(nullptr);
    }

    static ToolProcess& Tool() { return *SampleServerEnvironment::Tool(); }

    Auth m_auth;
};

TEST_F(SampleServerTest, LoginReportsTheProgramsVersion)
{
    RunUpdate(m_auth);
    EXPECT_EQ(m_auth.m_errorText, "");
    EXPECT_EQ(m_auth.m_dataVersion, GetVersion());
    EXPECT_TRUE(m_auth.IsVersionSupported(GetVersion()));
    // Log lines end with " METHOD request -> status"; the $ anchors the status at the end of the
    // line.
    EXPECT_TRUE(Tool().WaitForLine(std::regex(" GET login -> 200$"), 5s));
}

TEST_F(SampleServerTest, ObservationsVerifyAndDecodeForAnyStation)
{
    const std::vector<std::string> stations = {"KDSM", "KAMW", "KOTM", "K1V4"};
    std::vector<std::unique_ptr<WeatherReport>> reports;
    std::vector<DownloadableData*> batch;
    for (const std::string& station : stations)
    {
        reports.push_back(std::make_unique<WeatherReport>(&station));
        batch.push_back(reports.back().get());
    }
    // before and after bracket the moment the server answered; the sample report depends on the
    // clock, so it may match either time and both are accepted.
    const int64_t before = sampledata::SampleServer::SystemClock();
    RunBatch(batch);
    const int64_t after = sampledata::SampleServer::SystemClock();

    for (size_t i = 0; i < stations.size(); ++i)
    {
        const WeatherReport& report = *reports[i];
        SCOPED_TRACE(stations[i] + ": " + report.m_errorText);
        EXPECT_FALSE(report.IsBadData());
        EXPECT_FALSE(report.IsExpired());
        EXPECT_TRUE(report.HasCurrentData());
        EXPECT_TRUE(report.HasBasicData());
        // What the server meant to send, at the time it answered.
        const testsupport::ReportRecord early = sampledata::SampleReport(stations[i], before);
        const testsupport::ReportRecord late = sampledata::SampleReport(stations[i], after);
        EXPECT_TRUE(report.m_rawData == early.rawData || report.m_rawData == late.rawData) << report.m_rawData;
        const testsupport::ReportRecord& sent = report.m_rawData == early.rawData ? early : late;
        EXPECT_EQ(report.m_icon, sent.icon);
        EXPECT_EQ(report.m_conditions, sent.conditions);
        EXPECT_EQ(report.m_pressure, sent.pressure);
        EXPECT_EQ(report.m_temperature, sent.temperature);
        EXPECT_EQ(report.m_dewpoint, sent.dewpoint);
        EXPECT_EQ(report.m_ceiling, sent.ceiling);
        EXPECT_EQ(report.m_observedAt, WeatherReport::TimePoint(std::chrono::seconds(sent.observedAt)));
    }
    // The four stations went out in one POST, named in batch order.
    EXPECT_TRUE(Tool().WaitForLine(std::regex(" POST metarList=KDSM,KAMW,KOTM,K1V4 -> 200$"), 5s));

    // The station finder's metrics mode.
    WeatherReport::MetricsMode = true;
    // Runs the same report objects again so each now carries station flags.
    RunBatch(batch);
    for (size_t i = 0; i < stations.size(); ++i)
    {
        EXPECT_FALSE(reports[i]->IsBadData()) << reports[i]->m_errorText;
        EXPECT_EQ(reports[i]->m_stationFlags, sampledata::SampleStationFlags(stations[i]));
    }
}

TEST_F(SampleServerTest, ForecastsVerifyAndDecodeForAnyPosition)
{
    // The vectors hold longitude then latitude, while the request writes latitude first, as the
    // log lines below show.
    const glm::vec2 desMoines(-93.62f, 41.59f);
    const glm::vec2 ames(-93.62f, 42.03f);
    const glm::vec2 atlanta(-84.39f, 33.75f);
    WeatherForecast regionalAmes(&ames, false);
    WeatherForecast regionalAtlanta(&atlanta, false);
    WeatherForecast extended(&desMoines, true);
    RunBatch({&regionalAmes, &regionalAtlanta, &extended});

    for (const WeatherForecast* forecast : {&regionalAmes, &regionalAtlanta})
    {
        EXPECT_FALSE(forecast->IsBadData()) << forecast->m_errorText;
        ASSERT_EQ(forecast->m_days.size(), 1u);
        EXPECT_FALSE(forecast->m_days[0].Image.empty());
        EXPECT_FALSE(forecast->m_days[0].Day.empty());
        EXPECT_FALSE(forecast->IsExpired());
    }
    EXPECT_FALSE(extended.IsBadData()) << extended.m_errorText;
    ASSERT_EQ(extended.m_days.size(), sampledata::ExtendedDays);
    const std::vector<testsupport::ForecastPeriod> expected =
        sampledata::SampleExtendedPeriods(41.59, -93.62, sampledata::SampleServer::SystemClock());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(extended.m_days[i].Day, expected[i].day);
        EXPECT_EQ(extended.m_days[i].Image, expected[i].image);
        EXPECT_EQ(extended.m_days[i].High, expected[i].high);
        EXPECT_EQ(extended.m_days[i].Low, expected[i].low);
    }
    // Both regional positions go out in one GET, joined by '@'; the extended forecast goes
    // separately with ef=1.
    EXPECT_TRUE(Tool().WaitForLine(std::regex(" GET listLatLon=42\\.03,-93\\.62@33\\.75,-84\\.39 -> 200$"), 5s));
    EXPECT_TRUE(Tool().WaitForLine(std::regex(" GET listLatLon=41\\.59,-93\\.62&ef=1 -> 200$"), 5s));
}

// One bulletin poll as the download thread runs it.
void PollBulletins()
{
    // ResetUpdate first so IsUpdateDone reflects this poll only; at most four Update and Pump
    // rounds are allowed before the assert fails.
    NWSBulletinData::ResetUpdate();
    for (int step = 0; step < 4 && !NWSBulletinData::IsUpdateDone(); ++step)
    {
        NWSBulletinData::Update();
        if (WebDownload::AnyActive())
            WebDownload::Pump();
    }
    ASSERT_TRUE(NWSBulletinData::IsUpdateDone());
}

TEST_F(SampleServerTest, BulletinsOnlyForTheChosenZone)
{
    std::string state = "MA";
    std::string office = "BOX";
    std::string zone = "005";
    std::string fips = "025";
    // The location is held through these pointers, so reassigning the strings below moves it to
    // Iowa without calling SetLocation again.
    NWSBulletinData::SetLocation(&state, &office, &zone, &fips);
    NWSBulletinData::ClearAll();
    PollBulletins();
    // The server was started with bulletins only for IAZ060, so this Massachusetts zone gets none.
    EXPECT_TRUE(NWSBulletinData::GetBulletins().empty());
    EXPECT_FALSE(NWSBulletinData::GetTopBulletin());
    // The reply verified: the after time moved on to the server's stamp.
    EXPECT_GT(NWSBulletinData::GetAfterTime(), NWSBulletinData::TimePoint());

    state = "IA";
    office = "DMX";
    zone = "060";
    fips = "153";
    NWSBulletinData::ClearAll();
    // Within the first six minutes of a quarter hour both are active, later
    // only the statement. Not across the moment one of them expires.
    const auto phase = [] { return sampledata::SampleServer::SystemClock() % sampledata::BulletinCycleSeconds; };
    // Sleeps past a phase boundary: a phase of WarningSeconds - 1 becomes WarningSeconds + 4 after
    // five seconds, safely on one side before warningTime is read.
    if (phase() > sampledata::BulletinCycleSeconds - 4 ||
        (phase() >= sampledata::WarningSeconds - 2 && phase() < sampledata::WarningSeconds + 2))
        std::this_thread::sleep_for(5s);
    const bool warningTime = phase() < sampledata::WarningSeconds;
    PollBulletins();
    const std::shared_ptr<NWSBulletinData> top = NWSBulletinData::GetTopBulletin();
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->IsActive());
    EXPECT_NE(top->m_text.find("ZONE IAZ060"), std::string::npos);
    EXPECT_EQ(top->m_category, warningTime ? NWSBulletinData::CategoryWarning : NWSBulletinData::CategoryStatement);
    // ClearAll put the after time back to the zero time point, which the request writes as
    // 19700101000000.
    EXPECT_TRUE(Tool().WaitForLine(std::regex(" GET cwa=DMX&zone=060&fips=153&st=IA&after=19700101000000 -> 200$"), 5s));
}

TEST_F(SampleServerTest, RefusesRequestsSignedWithAnotherSecret)
{
    // A token made with another client secret.
    std::array<uint8_t, 32> wrong = BuildSettings::ClientSecret;
    // Flipping one bit of the first byte gives a different secret; the server logs a bad digest
    // and the client reports HTTP error 403.
    wrong[0] ^= 1;
    m_auth.SetClientSecret(wrong);
    const std::string station = "KDSM";
    WeatherReport report(&station);
    RunBatch({&report});
    EXPECT_TRUE(report.IsBadData());
    EXPECT_EQ(report.m_errorText, "HTTP error 403");
    EXPECT_TRUE(Tool().WaitForLine(std::regex(" POST metarList=KDSM -> 403 refused: bad digest$"), 5s));
}

TEST(SampleServerTool, RefusesAPortInUse)
{
    // The environment's server still holds this port, so the second instance must refuse with exit
    // status 3.
    ToolProcess second({"--port", std::to_string(SampleServerEnvironment::Port()), "--quit-after", "5"});
    EXPECT_EQ(second.Wait(10s), 3);
    const auto line = second.WaitForLine(std::regex("cannot listen on 127\\.0\\.0\\.1 port [0-9]+"), 5s);
    EXPECT_TRUE(line);
}

TEST(SampleServerTool, ProbesAndStopsByItself)
{
    // A probe exits 0 when something listens on the port and 1 when nothing does, as checked after
    // the short-lived server is gone.
    ToolProcess probe({"--probe", "--port", std::to_string(SampleServerEnvironment::Port())});
    EXPECT_EQ(probe.Wait(10s), 0);

    // Stops by itself after its --quit-after time and still exits with status 0.
    ToolProcess shortLived({"--port", "0", "--quit-after", "2"});
    const auto listening = shortLived.WaitForLine(ListeningLine(), 10s);
    ASSERT_TRUE(listening);
    ToolProcess during({"--probe", "--port", (*listening)[1]});
    EXPECT_EQ(during.Wait(10s), 0);
    EXPECT_EQ(shortLived.Wait(10s), 0);
    EXPECT_TRUE(shortLived.WaitForLine(std::regex("zephra-sampleserver: stopped"), 5s));

    // Gone now: nothing listens on its port, and a new server may take it
    // at once, as the build's fixed port is taken again after a restart.
    ToolProcess after({"--probe", "--port", (*listening)[1]});
    EXPECT_EQ(after.Wait(10s), 1);
    // The same port number must be taken again at once and reported in the new listening line.
    ToolProcess again({"--port", (*listening)[1], "--quit-after", "1"});
    const auto relistening = again.WaitForLine(ListeningLine(), 10s);
    ASSERT_TRUE(relistening);
    EXPECT_EQ((*relistening)[1], (*listening)[1]);
    EXPECT_EQ(again.Wait(10s), 0);

    ToolProcess bad({"--bulletins", "nowhere"});
    // An unknown zone for --bulletins makes the tool exit with status 2.
    EXPECT_EQ(bad.Wait(10s), 2);
}

} // namespace
