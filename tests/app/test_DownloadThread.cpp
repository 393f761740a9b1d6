// The download thread against the loopback data server: batches complete
// within 16 pump passes, abandoned data sets still complete their batch,
// requests made while idle are served at once, and quitting interrupts a
// slow transfer. Against servers that never answer: the main thread hands a
// request over without waiting for the bulletin poll's transfer, which a
// request, the end of the simulation or a quit interrupts; Escape ends a
// start that loads from them. Escape during a data set's processing ends the
// batch before the next start touches its data sets, and Escape while the
// radar loop decodes its mosaics ends it within a mosaic or two. The station
// finder's
// capability requests and a start's observations keep their own requests;
// a start given up leaves none of its cities in the next start's requests.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zephra/BuildSettings.h>

#include "FeedReplies.h"
#include "SilentServer.h"
#include "app/Finders.h"
#include "app/Simulator.h"
#include "feeds/Endpoints.h"
#include "feeds/LoopbackEnvironment.h"
#include "feeds/NWSBulletinData.h"
#include "feeds/RadarData.h"
#include "feeds/RadarGifs.h"
#include "feeds/Version.h"
#include "feeds/WeatherForecast.h"
#include "feeds/WeatherReport.h"
#include "feeds/WebDownload.h"
#include "foundation/Log.h"
#include "presentation/Flavor.h"
#include "presentation/support/TestSegment.h"
#include "support/MemoryLog.h"
#include "support/ProgramRun.h"

using namespace std::chrono_literals;

namespace
{

constexpr auto BatchTimeout = 60s;

// A reply of one current observation (20 degrees, a minute old) per station.
testsupport::DataReply FreshReports(size_t count)
{
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    testsupport::ReportRecord report;
    report.temperature = 20.0;
    report.observedAt = now - 60;
    report.downloadAt = now;
    report.expiresAt = now + 3600;
    return testsupport::Ok(testsupport::ObservationReply(std::vector<testsupport::ReportRecord>(count, report)));
}

// Runs the start's loading steps until it leaves the loading state, within
// the time given.
bool LoadsToTheEnd(Simulator& simulator, std::chrono::milliseconds timeout)
{
    return apptest::WaitFor(
        [&] {
            simulator.LoadSimulationStep();
            return simulator.m_state != AppState::LoadingSimulation;
        },
        timeout);
}
// A quit, a request or the end of the simulation interrupts a transfer within
// 100 ms; the rest is margin for a loaded machine, far under the 18 s after
// which a transfer gives up by itself.
constexpr auto InterruptBound = 1s;

// A data set that fetches its pages one after the other, one transfer per
// pump pass, as the feeds that follow a list with its items do.
class PageChain : public DownloadableData
{
public:
    PageChain(std::string name, int pages) : m_name(std::move(name)), m_pages(pages) {}

    std::string GetName() const override { return m_name; }

    void InternalUpdate() override
    {
        m_fetched = 0;
        Fetch();
    }

    void ProcessDownload() override
    {
        if (m_downloads.empty() || !m_downloads.back()->Succeeded())
        {
            m_downloadState = 2;
            return;
        }
        ++m_fetched;
        if (m_fetched < m_pages)
        {
            Fetch();
            m_downloadState = 1;
            return;
        }
        m_badData = false;
        m_downloadState = 2;
    }

    int m_fetched = 0;

private:
    void Fetch()
    {
        auto transfer = std::make_shared<WebDownload>();
        m_downloads.push_back(transfer);
        transfer->Download(LoopbackEnvironment::Server().BaseUrl() + "/page?set=" + m_name, WebDownload::ModeText);
    }

    std::string m_name;
    int m_pages;
};

class DownloadThreadTest : public ::testing::Test
{
protected:
    DownloadThreadTest() : simulator(".", "./zephra", ".", ".", Quorin::Audio::OutputMode::Manual)
    {
        LogToMemory() = true;
        LogClearMemory();
        LoopbackEnvironment::Server().AddRawRoute("/page", [](const testsupport::RawRequest&) {
            testsupport::RawResponse response;
            response.body = "page";
            return response;
        });
        LoopbackEnvironment::Server().AddRawRoute("/slow", [](const testsupport::RawRequest&) {
            testsupport::RawResponse response;
            response.body = "late";
            response.delay = 120s;
            return response;
        });
        simulator.StartDownloadThread();
    }

    ~DownloadThreadTest() override
    {
        simulator.StopDownloadThread();
        LogToMemory() = false;
    }

    Simulator simulator;
};

// A segment that needs no pictures or fonts.
class PlainSegment : public PresentationTest::TestSegment
{
public:
    void Init(Quorin::RenderManager& /*renderer*/, bool /*preview*/) override {}
    std::shared_ptr<Segment> CreateNewDerived() override { return std::make_shared<PlainSegment>(); }
};

// A segment that shows the given data sets.
class ShowingSegment : public PlainSegment
{
public:
    explicit ShowingSegment(std::vector<DownloadableData*> data) : m_data(std::move(data)) {}
    void CollectData(DataSetCollection& data) override { data.insert(m_data.begin(), m_data.end()); }
    std::shared_ptr<Segment> CreateNewDerived() override { return std::make_shared<ShowingSegment>(m_data); }

private:
    std::vector<DownloadableData*> m_data;
};

// A data set whose processing takes a while and cannot be cut short, as a
// radar loop's while it decodes its mosaics; it notes whether it is asked
// about meanwhile. Its flags are relaxed: they must not order the threads'
// other accesses for the thread sanitizer.
class SlowToProcess : public PageChain
{
public:
    static constexpr auto ProcessingTime = 500ms;

    explicit SlowToProcess(const std::string& name) : PageChain(name, 1) {}

    void ProcessDownload() override
    {
        downloadAt = Clock::now();
        m_processing.store(true, std::memory_order_relaxed);
        m_processed.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(ProcessingTime);
        PageChain::ProcessDownload();
        m_processing.store(false, std::memory_order_relaxed);
    }

    bool NeedsUpdate() const override
    {
        if (m_processing.load(std::memory_order_relaxed))
            m_askedWhileProcessing.store(true, std::memory_order_relaxed);
        return PageChain::NeedsUpdate();
    }

    std::atomic<bool> m_processing{false};
    std::atomic<int> m_processed{0};
    mutable std::atomic<bool> m_askedWhileProcessing{false};
};

// The data server (and with it the bulletins and the login) behind a server
// that never answers; the download thread starts once the test is set up.
// A profile whose one season, all year, plays one flavor of one segment of
// 5 s.
void PlayOnly(Simulator& simulator, const std::string& name, const std::shared_ptr<PlainSegment>& segment)
{
    auto flavor = std::make_shared<Flavor>(name);
    segment->m_duration = 5.0;
    flavor->m_layouts[0] = {segment};
    auto season = std::make_shared<Season>();
    season->m_dates.insert(Season::SeasonDate{1, 1});
    season->m_playlist.resize(1);
    season->m_playlist[0].flavor = flavor;
    simulator.m_profile.m_seasons.push_back(season);
}

class SilentServerTest : public ::testing::Test
{
protected:
    SilentServerTest() : simulator(".", "./zephra", ".", ".", Quorin::Audio::OutputMode::Manual)
    {
        LogToMemory() = true;
        LogClearMemory();
        silent.Start();
        PointDataServerAt(silent.BaseUrl());
        PublishAuth(&simulator.m_auth);
        NWSBulletinData::SetLocation(&state, &office, &zone, &fips);
        NWSBulletinData::ClearAll();
        LoopbackEnvironment::Server().AddRawRoute("/page", [](const testsupport::RawRequest&) {
            testsupport::RawResponse response;
            response.body = "page";
            return response;
        });
    }

    ~SilentServerTest() override
    {
        simulator.StopDownloadThread();
        WebDownload::CancelAll();
        PointDataServerAt(LoopbackEnvironment::Server().BaseUrl());
        NWSBulletinData::ClearAll();
        NWSBulletinData::SetLocation(nullptr, nullptr, nullptr, nullptr);
        PublishAuth(nullptr);
        LogToMemory() = false;
    }

    static void PointDataServerAt(const std::string& base)
    {
        Endpoints endpoints = GetEndpoints();
        endpoints.dataServer = base;
        SetEndpointsForTesting(endpoints);
    }

    // Until the bulletin poll's request is under way at the silent server.
    bool WaitForStalledPoll(size_t connections)
    {
        return apptest::WaitFor(
            [&] {
                return silent.ConnectionCount() >= connections &&
                       NWSBulletinData::GetPollState() == NWSBulletinData::PollInFlight;
            },
            BatchTimeout);
    }

    template <class Action>
    static std::chrono::steady_clock::duration Timed(Action action)
    {
        const auto start = std::chrono::steady_clock::now();
        action();
        return std::chrono::steady_clock::now() - start;
    }

    testsupport::SilentServer silent;
    Simulator simulator;
    std::string state = "IA";
    std::string office = "DMX";
    std::string zone = "060";
    std::string fips = "153";
};

} // namespace

TEST_F(DownloadThreadTest, EmptyRequestCompletesAtOnce)
{
    std::atomic<bool> done{false};
    simulator.RequestDownloads({}, &done);
    EXPECT_TRUE(done.load());
}

// The login and two chains in one batch: every data set finishes, the
// batch needs as many passes as its longest chain, and both requests made
// before the thread woke complete together.
TEST_F(DownloadThreadTest, BatchCompletesWithinSixteenPasses)
{
    PageChain shortChain("short", 1);
    PageChain longChain("long", 5);
    std::atomic<bool> first{false};
    std::atomic<bool> second{false};
    LoopbackEnvironment::Server().SetDataVersion(MakeVersion(4, 0, 300));
    {
        // Held so that both requests form one batch.
        std::lock_guard<std::mutex> lock(simulator.m_downloadMutex);
        simulator.m_requests.push_back({{&simulator.m_auth, &shortChain}, &first});
        simulator.m_requests.push_back({{&shortChain, &longChain}, &second});
    }
    simulator.m_downloadCondition.notify_one();

    ASSERT_TRUE(apptest::WaitFor([&] { return first.load() && second.load(); }, BatchTimeout));
    EXPECT_EQ(simulator.m_auth.m_errorText, "");
    EXPECT_EQ(simulator.m_auth.m_dataVersion, MakeVersion(4, 0, 300));
    EXPECT_FALSE(shortChain.IsBadData());
    EXPECT_FALSE(longChain.IsBadData());
    EXPECT_EQ(shortChain.m_fetched, 1);
    EXPECT_EQ(longChain.m_fetched, 5);
    EXPECT_EQ(apptest::CountLogLines("New download list size: "), 5u);
    EXPECT_EQ(apptest::CountLogLines("New download list size: 0"), 1u);
}

TEST_F(DownloadThreadTest, AbandonedDataSetsStillCompleteTheBatch)
{
    PageChain endless("endless", 100);
    PageChain quick("quick", 2);
    std::atomic<bool> done{false};
    ::testing::internal::CaptureStderr();
    simulator.RequestDownloads({&endless, &quick}, &done);
    const bool completed = apptest::WaitFor([&] { return done.load(); }, BatchTimeout);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(completed);
    EXPECT_EQ(endless.m_fetched, 16);
    EXPECT_EQ(quick.m_fetched, 2);
    EXPECT_FALSE(quick.IsBadData());
    EXPECT_EQ(apptest::CountLogLines("New download list size: "), 16u);
    EXPECT_NE(errors.find("DownloadData: Excessive download loop detected. Aborting.\nendless"), std::string::npos)
        << errors;
    EXPECT_EQ(apptest::CountLogLines("Download failed: not finished after 16 passes (endless)"), 1u);
    EXPECT_EQ(apptest::CountLogLines("Download failed: "), 1u);

    // The thread goes on serving.
    PageChain after("after", 1);
    std::atomic<bool> again{false};
    simulator.RequestDownloads({&after}, &again);
    ASSERT_TRUE(apptest::WaitFor([&] { return again.load(); }, BatchTimeout));
    EXPECT_FALSE(after.IsBadData());
}

// Why the data sets of a batch failed is logged once per reason, naming them,
// not once per pump pass; data sets that arrived are not named.
TEST_F(DownloadThreadTest, EachReasonForAFailureIsLoggedOnce)
{
    class Refused : public PageChain
    {
    public:
        explicit Refused(const std::string& name) : PageChain(name, 1) {}
        void InternalUpdate() override
        {
            auto transfer = std::make_shared<WebDownload>();
            m_downloads.push_back(transfer);
            transfer->Download(LoopbackEnvironment::Server().BaseUrl() + "/nothing-here", WebDownload::ModeText);
        }
        void ProcessDownload() override
        {
            m_errorText = m_downloads.back()->GetErrorText();
            m_downloadState = 2;
        }
    };
    Refused first("refused one");
    Refused second("refused two");
    PageChain fine("fine", 3);
    std::atomic<bool> done{false};
    simulator.RequestDownloads({&first, &second, &fine}, &done);
    ASSERT_TRUE(apptest::WaitFor([&] { return done.load(); }, BatchTimeout));
    ASSERT_TRUE(first.IsBadData());
    ASSERT_FALSE(fine.IsBadData());
    const std::string reason = first.m_errorText;
    ASSERT_NE(reason.find("404"), std::string::npos) << reason;
    // The batch's order is by address.
    const bool firstFirst = static_cast<DownloadableData*>(&first) < static_cast<DownloadableData*>(&second);
    const std::string names = firstFirst ? "refused one, refused two" : "refused two, refused one";
    EXPECT_EQ(apptest::CountLogLines("Download failed: " + reason + " (" + names + ")"), 1u);
    EXPECT_EQ(apptest::CountLogLines("Download failed: "), 1u);
}

// A login that fails is logged with its reason; once the server answers
// again, the logins after it are not logged as failed.
TEST_F(DownloadThreadTest, ALoginThatSucceedsAfterAFailedOneIsNotLoggedAsFailed)
{
    testsupport::DataServer& server = LoopbackEnvironment::Server();
    const auto login = [&] {
        std::atomic<bool> done{false};
        simulator.RequestDownloads({&simulator.m_auth}, &done);
        return apptest::WaitFor([&] { return done.load(); }, BatchTimeout);
    };

    server.SetDataVersion(MakeVersion(4, 0, 203));
    server.SetHttpError(503);
    ASSERT_TRUE(login());
    server.ClearFaults();
    EXPECT_EQ(apptest::CountLogLines("Download failed: HTTP error 503 (Auth)"), 1u);

    server.SetDataVersion(MakeVersion(4, 0, 300));
    ASSERT_TRUE(login());
    ASSERT_TRUE(login());
    EXPECT_EQ(simulator.m_auth.m_dataVersion, MakeVersion(4, 0, 300));
    EXPECT_EQ(simulator.m_auth.m_errorText, "");
    EXPECT_EQ(apptest::CountLogLines("Download failed: "), 1u);
}

// Closing the window during a long batch: the quit flag ends the pump, the
// flags are set and the thread is joined long before the reply would come.
TEST_F(DownloadThreadTest, QuittingInterruptsASlowTransfer)
{
    class SlowData : public PageChain
    {
    public:
        SlowData() : PageChain("slow", 1) {}
        void InternalUpdate() override
        {
            auto transfer = std::make_shared<WebDownload>();
            m_downloads.push_back(transfer);
            transfer->Download(LoopbackEnvironment::Server().BaseUrl() + "/slow", WebDownload::ModeText);
        }
    } slow;
    std::atomic<bool> done{false};
    simulator.RequestDownloads({&slow}, &done);
    // The transfer pump holds its lock while it runs, so the request is
    // only given time to be under way.
    std::this_thread::sleep_for(500ms);

    const auto start = std::chrono::steady_clock::now();
    simulator.StopDownloadThread();
    EXPECT_LT(std::chrono::steady_clock::now() - start, InterruptBound);
    EXPECT_FALSE(simulator.m_downloadThread.joinable());
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(slow.IsBadData());
}

// The bulletin poll's transfer stalls: a request of the main thread is handed
// over at once and served at once; the end of the simulation and a quit
// each end the stalled transfer at once too.
TEST_F(SilentServerTest, TheMainThreadNeverWaitsForTheBulletinPoll)
{
    simulator.m_running = true;
    simulator.StartDownloadThread();
    ASSERT_TRUE(WaitForStalledPoll(1));
    std::this_thread::sleep_for(200ms);

    PageChain page("page", 1);
    std::atomic<bool> done{false};
    EXPECT_LT(Timed([&] { simulator.RequestDownloads({&page}, &done); }), InterruptBound);
    ASSERT_TRUE(apptest::WaitFor([&] { return done.load(); }, InterruptBound + 1s));
    EXPECT_FALSE(page.IsBadData());

    // The poll asks again after the batch, and stalls again.
    ASSERT_TRUE(WaitForStalledPoll(2));
    std::this_thread::sleep_for(200ms);
    simulator.m_running = false;
    EXPECT_TRUE(apptest::WaitFor([] { return !WebDownload::AnyActive(); }, InterruptBound));

    simulator.m_running = true;
    {
        std::lock_guard<std::mutex> lock(simulator.m_downloadMutex);
        simulator.m_downloadCondition.notify_one();
    }
    ASSERT_TRUE(WaitForStalledPoll(3));
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(Timed([&] { simulator.StopDownloadThread(); }), InterruptBound);
}

// Every server unreachable: Escape during loading returns to the
// configuration window at once, the transfers of the start are given up,
// and the next start, with the data server back, begins without waiting for
// them.
TEST_F(SilentServerTest, EscapeEndsAStartThatWaitsForServersThatNeverAnswer)
{
    PlayOnly(simulator, "Silent", std::make_shared<PlainSegment>());
    simulator.StartDownloadThread();

    simulator.StartSimulation();
    simulator.LoadSimulationStep();
    ASSERT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::WaitDownloads);
    ASSERT_TRUE(apptest::WaitFor([&] { return silent.ConnectionCount() >= 1; }, BatchTimeout));
    std::this_thread::sleep_for(200ms);

    simulator.OnKey(256, 0, 1, 0); // Escape
    EXPECT_EQ(simulator.m_state, AppState::Configuration);
    EXPECT_TRUE(simulator.m_activeSegments.empty());
    EXPECT_TRUE(apptest::WaitFor([] { return !WebDownload::AnyActive(); }, InterruptBound));
    EXPECT_TRUE(apptest::WaitFor([] { return apptest::CountLogLines("DownloadData: batch abandoned") == 1u; },
                                 InterruptBound));
    EXPECT_FALSE(simulator.m_batchLoaded.load());

    PointDataServerAt(LoopbackEnvironment::Server().BaseUrl());
    LoopbackEnvironment::Server().SetDataVersion(GetVersion());
    simulator.StartSimulation();
    ASSERT_TRUE(LoadsToTheEnd(simulator, 5s));
    EXPECT_EQ(simulator.m_state, AppState::SimulationRunning);
    EXPECT_EQ(simulator.m_auth.m_errorText, "");
    simulator.EndSimulation();
}

// Escape while the download thread processes one of two data sets of the
// start, and "Run Simulation" at once: the abandoned batch leaves the other
// unprocessed, the new start touches neither before that batch has ended,
// and begins.
TEST_F(DownloadThreadTest, ANewStartAfterEscapeLeavesTheAbandonedBatchItsDataSets)
{
    SlowToProcess first("first slow");
    SlowToProcess second("second slow");
    PlayOnly(simulator, "Slow", std::make_shared<ShowingSegment>(std::vector<DownloadableData*>{&first, &second}));
    LoopbackEnvironment::Server().SetDataVersion(GetVersion());

    simulator.StartSimulation();
    simulator.LoadSimulationStep();
    ASSERT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::WaitDownloads);
    const auto processing = [&] {
        return first.m_processing.load(std::memory_order_relaxed) ||
               second.m_processing.load(std::memory_order_relaxed);
    };
    ASSERT_TRUE(apptest::WaitFor(processing, BatchTimeout));

    simulator.OnKey(256, 0, 1, 0); // Escape
    EXPECT_EQ(simulator.m_state, AppState::Configuration);
    EXPECT_EQ(first.m_processed.load(std::memory_order_relaxed) + second.m_processed.load(std::memory_order_relaxed),
              1);
    simulator.StartSimulation();
    ASSERT_TRUE(LoadsToTheEnd(simulator, BatchTimeout));
    EXPECT_EQ(simulator.m_state, AppState::SimulationRunning);
    for (const SlowToProcess* slow : {&first, &second})
    {
        EXPECT_FALSE(slow->m_askedWhileProcessing.load(std::memory_order_relaxed)) << slow->GetName();
        EXPECT_FALSE(slow->IsBadData()) << slow->GetName();
        // The one under way by the abandoned batch, the other by the new
        // start's.
        EXPECT_EQ(slow->m_processed.load(std::memory_order_relaxed), 1) << slow->GetName();
    }
    simulator.EndSimulation();
}

namespace
{

// The largest mosaic the radar server sends, most of it noise: each takes a
// while to decode.
const std::vector<uint8_t>& LargestMosaic()
{
    static const std::vector<uint8_t> bytes = radartest::MakeMosaic(
        RadarData::MaxMosaicWidth, RadarData::MaxMosaicHeight, [](int, int) { return radartest::Background; }, 400);
    return bytes;
}

// Until a logged line holds the text; looked for often, so that what the
// test does next follows the line closely.
bool WaitForLogLine(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (apptest::CountLogLines(text) == 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

// Escape while a start's local radar decodes the six mosaics of its loop,
// each a while: the start ends within a mosaic or two, not after the six.
TEST_F(DownloadThreadTest, EscapeWhileTheRadarDecodesItsMosaicsEndsTheStartWithinAMosaicOrTwo)
{
    const auto body = std::make_shared<const std::string>(LargestMosaic().begin(), LargestMosaic().end());
    ASSERT_LE(body->size(), RadarData::MaxMosaicSize);
    const auto now = std::chrono::system_clock::now();
    std::string list;
    for (int age = 6; age-- > 0;)
    {
        // Eight minutes apart, the newest a minute old: all six are taken.
        const radartest::Stamp stamp = radartest::StampAt(now - std::chrono::minutes(1 + 8 * age));
        list += "Conus_" + stamp.text + "_N0Ronly.gif\n";
        LoopbackEnvironment::Server().AddRawRoute(radartest::FramePath(stamp), [body](const testsupport::RawRequest&) {
            testsupport::RawResponse response;
            response.body = *body;
            response.contentType = "image/gif";
            return response;
        });
    }
    LoopbackEnvironment::Server().AddRawRoute(radartest::ListPath(), [list](const testsupport::RawRequest&) {
        testsupport::RawResponse response;
        response.body = list;
        return response;
    });
    uint8_t echoFloor = 0;
    glm::vec2 home = radartest::Denver;
    glm::ivec2 offset(0, 1);
    struct End
    {
        ~End()
        {
            RadarData::Cache.clear();
            RadarData::DBZ_Hide = nullptr;
        }
    } end;
    RadarData::Cache.clear();
    RadarData::DBZ_Hide = &echoFloor;
    RadarData radar(false);
    radar.m_loc = &home;
    radar.m_offset = &offset;
    PlayOnly(simulator, "Radar", std::make_shared<ShowingSegment>(std::vector<DownloadableData*>{&radar}));
    LoopbackEnvironment::Server().SetDataVersion(GetVersion());

    simulator.StartSimulation();
    simulator.LoadSimulationStep();
    ASSERT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::WaitDownloads);
    // Logged as each mosaic's decoding begins.
    const std::string decoding = "Processing " + LoopbackEnvironment::Server().BaseUrl();
    ASSERT_TRUE(WaitForLogLine(decoding, BatchTimeout));

    simulator.OnKey(256, 0, 1, 0); // Escape: returns once the batch has ended
    EXPECT_EQ(simulator.m_state, AppState::Configuration);
    EXPECT_LE(apptest::CountLogLines(decoding), 2u);
    EXPECT_LE(RadarData::Cache.size(), 2u);
    EXPECT_TRUE(radar.IsBadData());
}

namespace
{

// The loopback server's observation replies, the first held back until the
// test lets it go: capability words for a metrics request, reports of a
// temperature of 20 degrees otherwise. Shared with the route, which outlives
// the test.
struct HeldObservations
{
    static constexpr uint16_t Capabilities = 0x00FF;

    testsupport::DataReply Answer(const testsupport::ObservationQuery& query)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++asked;
            asking.notify_all();
            released.wait(lock, [&] { return !holding; });
        }
        if (query.metrics)
            return testsupport::Ok(
                testsupport::MetricsReply(std::vector<uint16_t>(query.stations.size(), Capabilities)));
        return FreshReports(query.stations.size());
    }

    bool WaitUntilAsked(int times)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return asking.wait_for(lock, BatchTimeout, [&] { return asked >= times; });
    }

    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = false;
        released.notify_all();
    }

    std::mutex mutex;
    std::condition_variable asking;
    std::condition_variable released;
    int asked = 0;
    bool holding = true;
};

// Lets the held reply go and takes the login back however the test ends.
struct HeldObservationsEnd
{
    ~HeldObservationsEnd()
    {
        server->Release();
        PublishAuth(nullptr);
    }
    std::shared_ptr<HeldObservations> server;
};

} // namespace

// "Redownload" in a finder that lists no station asks for the capabilities
// of every station it keeps and closes at once, so "Run Simulation" may be
// pressed while that request, or one made after it, is still queued behind
// a slow reply. The start's observations and the finder's capabilities are
// each asked for as they are to be read: the start's city gets its report,
// whether the start goes on or is given up with Escape and the finder asks
// again, and the finder's station keeps its capability letters.
TEST_F(DownloadThreadTest, TheFindersCapabilitiesAndAStartsObservationsAreAskedForApart)
{
    for (const bool escape : {false, true})
    {
        SCOPED_TRACE(escape ? "start given up, finder asks again" : "start goes on");
        auto server = std::make_shared<HeldObservations>();
        LoopbackEnvironment::Server().AddRoute(
            "metarList", testsupport::ObservationRoute([server](const testsupport::ObservationQuery& query,
                                                               const testsupport::DataRequest&) {
                return server->Answer(query);
            }));
        LoopbackEnvironment::Server().SetDataVersion(GetVersion());
        Simulator& sim = simulator;
        sim.m_auth.SetClientSecret(BuildSettings::ClientSecret);
        PublishAuth(&sim.m_auth);
        const HeldObservationsEnd end{server};
        sim.m_stationReports.clear();
        sim.m_stationReports["KDSM"] = std::make_unique<StationReport>("KDSM");
        const WeatherReport& capabilities = sim.m_stationReports["KDSM"]->report;
        StationSearch emptySearch;
        std::string cityStation = "KJFK";
        WeatherReport city(&cityStation);
        sim.m_profile.m_seasons.clear();
        PlayOnly(sim, "Observed", std::make_shared<ShowingSegment>(std::vector<DownloadableData*>{&city}));

        sim.RedownloadStationReports(emptySearch);
        ASSERT_TRUE(server->WaitUntilAsked(1));
        sim.RedownloadStationReports(emptySearch);
        sim.StartSimulation();
        sim.LoadSimulationStep();
        ASSERT_EQ(sim.m_loadPhase, Simulator::LoadPhase::WaitDownloads);
        if (escape)
        {
            sim.OnKey(256, 0, 1, 0); // Escape
            ASSERT_EQ(sim.m_state, AppState::Configuration);
            StationSearch askedAgain;
            sim.RedownloadStationReports(askedAgain);
            server->Release();
            ASSERT_TRUE(apptest::WaitFor([&] { return askedAgain.ready.load(); }, BatchTimeout));
            sim.StartSimulation();
        }
        server->Release();
        ASSERT_TRUE(apptest::WaitFor(
            [&] {
                sim.LoadSimulationStep();
                return sim.m_state != AppState::LoadingSimulation;
            },
            BatchTimeout));
        // Batches are taken in the order asked for: the finder's are done.
        ASSERT_EQ(sim.m_state, AppState::SimulationRunning);

        EXPECT_TRUE(city.HasCurrentData()) << city.m_errorText;
        EXPECT_DOUBLE_EQ(city.m_temperature, 20.0);
        EXPECT_EQ(capabilities.m_stationFlags, HeldObservations::Capabilities) << capabilities.m_errorText;
        EXPECT_FALSE(capabilities.IsBadData());
        sim.EndSimulation();
    }
}

namespace
{

// The observation and point forecast requests as the loopback data server
// sees them, each answered with one entry per station or position. Shared
// with the routes, which outlive the test.
struct BatchedRequests
{
    testsupport::DataReply Observations(const testsupport::ObservationQuery& query)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stations.push_back(query.stations);
        }
        return FreshReports(query.stations.size());
    }

    testsupport::DataReply Forecasts(const testsupport::ForecastQuery& query)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            positions.push_back(query.positions);
        }
        testsupport::ForecastPeriod period;
        period.high = "75";
        period.expiresAt = static_cast<int64_t>(std::time(nullptr)) + 3600;
        return testsupport::Ok(testsupport::ForecastReply(
            false, true, std::vector<testsupport::ForecastPeriod>(query.positions.size(), period)));
    }

    size_t Asked()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::min(stations.size(), positions.size());
    }

    std::mutex mutex;
    std::vector<std::vector<std::string>> stations;
    std::vector<std::vector<std::string>> positions;
};

} // namespace

// A start given up with Escape while the data server holds its replies back:
// the next start asks for its own cities' observations and forecasts only,
// not again for those of the start given up.
TEST_F(DownloadThreadTest, AStartGivenUpLeavesNothingInTheNextStartsRequests)
{
    auto server = std::make_shared<BatchedRequests>();
    testsupport::DataServer& data = LoopbackEnvironment::Server();
    data.AddRoute("metarList", testsupport::ObservationRoute(
                                   [server](const testsupport::ObservationQuery& query,
                                            const testsupport::DataRequest&) { return server->Observations(query); }));
    data.AddRoute("listLatLon", testsupport::ForecastRoute(
                                    [server](const testsupport::ForecastQuery& query,
                                             const testsupport::DataRequest&) { return server->Forecasts(query); }));
    data.SetDataVersion(GetVersion());
    simulator.m_auth.SetClientSecret(BuildSettings::ClientSecret);
    PublishAuth(&simulator.m_auth);
    struct End
    {
        ~End()
        {
            LoopbackEnvironment::Server().ClearFaults();
            PublishAuth(nullptr);
        }
    } end;

    std::string givenUpStation = "KDSM";
    const glm::vec2 givenUpPosition(-93.6f, 41.6f);
    WeatherReport givenUpReport(&givenUpStation);
    WeatherForecast givenUpForecast(&givenUpPosition, false);
    std::string nextStation = "KBOS";
    const glm::vec2 nextPosition(-71.0f, 42.4f);
    WeatherReport nextReport(&nextStation);
    WeatherForecast nextForecast(&nextPosition, false);

    data.SetReplyDelay(30s);
    PlayOnly(simulator, "Given up",
             std::make_shared<ShowingSegment>(std::vector<DownloadableData*>{&givenUpReport, &givenUpForecast}));
    simulator.StartSimulation();
    simulator.LoadSimulationStep();
    ASSERT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::WaitDownloads);
    ASSERT_TRUE(apptest::WaitFor([&] { return server->Asked() == 1; }, BatchTimeout));
    simulator.OnKey(256, 0, 1, 0); // Escape
    ASSERT_EQ(simulator.m_state, AppState::Configuration);
    data.ClearFaults();

    simulator.m_profile.m_seasons.clear();
    PlayOnly(simulator, "Next",
             std::make_shared<ShowingSegment>(std::vector<DownloadableData*>{&nextReport, &nextForecast}));
    simulator.StartSimulation();
    ASSERT_TRUE(LoadsToTheEnd(simulator, BatchTimeout));
    ASSERT_EQ(simulator.m_state, AppState::SimulationRunning);
    simulator.EndSimulation();

    ASSERT_EQ(server->Asked(), 2u);
    EXPECT_EQ(server->stations[1], std::vector<std::string>{"KBOS"});
    EXPECT_EQ(server->positions[1].size(), 1u);
    EXPECT_TRUE(nextReport.HasCurrentData()) << nextReport.m_errorText;
    EXPECT_FALSE(nextForecast.IsBadData()) << nextForecast.m_errorText;
}
