// The download thread's bulletin poll against the loopback data server: an
// active warning leaves a warning crawl in the pending store and a statement
// a bulletin scroll, each only when it outranks what is shown or was last
// shown, and the next warning in force waits behind the one that crawls;
// what the poll replaces in the store is left to the main thread to drop;
// nothing is polled while no simulation runs, and the polls go on when the
// wall clock is set back.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zephra/BuildSettings.h>

#include "FeedReplies.h"
#include "app/ProgramTables.h"
#include "app/Simulator.h"
#include "feeds/Auth.h"
#include "feeds/HMACArchive.h"
#include "feeds/LoopbackEnvironment.h"
#include "feeds/NWSBulletinData.h"
#include "foundation/Log.h"
#include "presentation/VerticalBulletinScroll.h"
#include "presentation/WarningCrawl.h"
#include "support/MemoryLog.h"
#include "support/ProgramRun.h"

namespace
{

// Seconds added to the wall clock of this test program.
std::atomic<int64_t> g_wallClockOffset{0};

} // namespace

// The C library's clock_gettime, which the standard library's system_clock
// and steady_clock read through, replaced for this program. The kernel's
// waits keep the true clock: a wait for a wall-clock deadline read an hour
// ahead lasts the hour, as it does when the machine's clock is set back.
extern "C" int clock_gettime(clockid_t clock, struct timespec* time)
{
    const int result = static_cast<int>(syscall(SYS_clock_gettime, clock, time));
    if (result == 0 && clock == CLOCK_REALTIME)
        time->tv_sec += g_wallClockOffset.load();
    return result;
}

namespace
{

// Moves this program's wall clock by the given seconds until destroyed.
class ScopedWallClockOffset
{
public:
    explicit ScopedWallClockOffset(int64_t seconds) { g_wallClockOffset = seconds; }
    ~ScopedWallClockOffset() { g_wallClockOffset = 0; }
};

int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the server answers with; read by its thread.
std::mutex g_replyMutex;
std::vector<std::string> g_pieces;
int g_requests = 0;

class BulletinPollTest : public ::testing::Test
{
protected:
    BulletinPollTest() : simulator(".", "./zephra", ".", ".", Quorin::Audio::OutputMode::Manual)
    {
        LogToMemory() = true;
        LogClearMemory();
        LoopbackEnvironment::Server().AddRoute("cwa", testsupport::BulletinRoute([](const testsupport::DataRequest&) {
            std::lock_guard<std::mutex> lock(g_replyMutex);
            ++g_requests;
            return testsupport::Ok(testsupport::BulletinReply(testsupport::Timestamp14(NowSeconds()), g_pieces));
        }));
        Answer({});
        simulator.m_auth.SetClientSecret(BuildSettings::ClientSecret);
        PublishAuth(&simulator.m_auth);
        NWSBulletinData::SetLocation(&state, &office, &zone, &fips);
        NWSBulletinData::ClearAll();
        simulator.m_running = true;
    }

    ~BulletinPollTest() override
    {
        simulator.DestroyBulletinPresentations(true);
        NWSBulletinData::ClearAll();
        NWSBulletinData::SetLocation(nullptr, nullptr, nullptr, nullptr);
        PublishAuth(nullptr);
        LogToMemory() = false;
    }

    static void Answer(std::vector<std::string> pieces)
    {
        std::lock_guard<std::mutex> lock(g_replyMutex);
        g_pieces = std::move(pieces);
    }

    static int Requests()
    {
        std::lock_guard<std::mutex> lock(g_replyMutex);
        return g_requests;
    }

    // A fresh poll of the feed, then the download thread's look at it.
    void Poll()
    {
        NWSBulletinData::ResetUpdate();
        for (int steps = 0; !NWSBulletinData::IsUpdateDone() && steps < 8; ++steps)
        {
            NWSBulletinData::Update();
            if (WebDownload::AnyActive())
                WebDownload::Pump();
        }
        ASSERT_TRUE(NWSBulletinData::IsUpdateDone());
        std::lock_guard<std::mutex> lock(simulator.m_downloadMutex);
        simulator.CheckBulletins();
    }

    // What the main loop does when it takes the pending presentations: a
    // scroll's bulletin is recorded as the last one shown only then.
    void TakeIntoPlay()
    {
        std::lock_guard<std::mutex> lock(simulator.m_storeMutex);
        if (simulator.m_pendingCrawl)
            simulator.m_activeCrawl = std::move(simulator.m_pendingCrawl);
        if (simulator.m_pendingScroll)
        {
            simulator.m_activeScroll = std::move(simulator.m_pendingScroll);
            simulator.m_config.m_lastScrollBulletin = simulator.m_activeScroll->m_bulletin;
        }
    }

    Simulator simulator;
    std::string state = "IA";
    std::string office = "DMX";
    std::string zone = "060";
    std::string fips = "153";
};

} // namespace

TEST_F(BulletinPollTest, AWarningMakesACrawlOnlyWhenItOutranksTheOneShown)
{
    const int64_t now = NowSeconds();
    Answer({testsupport::BulletinPiece("SVR", now - 600, now + 3600, "severe thunderstorm\nwarning  for polk")});
    Poll();
    ASSERT_NE(simulator.m_pendingCrawl, nullptr);
    EXPECT_EQ(simulator.m_pendingCrawl->GetText(), "SEVERE THUNDERSTORM WARNING FOR POLK");
    ASSERT_NE(simulator.m_config.m_lastCrawlBulletin, nullptr);
    EXPECT_EQ(simulator.m_config.m_lastCrawlBulletin->m_text, "SEVERE THUNDERSTORM\nWARNING  FOR POLK");
    EXPECT_EQ(simulator.m_pendingScroll, nullptr);
    EXPECT_EQ(apptest::CountLogLines("Found active bulletin warning crawl"), 1u);

    // Shown now: the same warning again makes nothing.
    TakeIntoPlay();
    Poll();
    EXPECT_EQ(simulator.m_pendingCrawl, nullptr);

    // A tornado warning outranks it.
    Answer({testsupport::BulletinPiece("TOR", now - 60, now + 3600, "tornado warning")});
    Poll();
    ASSERT_NE(simulator.m_pendingCrawl, nullptr);
    EXPECT_EQ(simulator.m_pendingCrawl->GetText(), "TORNADO WARNING");
    TakeIntoPlay();

    // Only an older, lower warning left: the stored tornado warning is the
    // candidate, and it is shown already; the older one waits behind it.
    NWSBulletinData::ClearAll();
    Answer({testsupport::BulletinPiece("SVR", now - 7200, now + 3600, "older warning")});
    Poll();
    ASSERT_NE(simulator.m_pendingCrawl, nullptr);
    EXPECT_EQ(simulator.m_pendingCrawl->GetText(), "OLDER WARNING");
    EXPECT_FALSE(simulator.m_activeCrawl->GetBulletin() < simulator.m_pendingCrawl->GetBulletin());
    EXPECT_EQ(simulator.m_config.m_lastCrawlBulletin->m_text, "TORNADO WARNING");
}

TEST_F(BulletinPollTest, AStatementMakesAScrollOnlyAboveTheLastAndNoneWhileOneWaits)
{
    const int64_t now = NowSeconds();
    Answer({testsupport::BulletinPiece("SPS", now - 600, now + 3600, "special weather statement")});
    Poll();
    ASSERT_NE(simulator.m_pendingScroll, nullptr);
    EXPECT_EQ(simulator.m_pendingScroll->GetBulletin().m_text, "SPECIAL WEATHER STATEMENT");
    EXPECT_EQ(simulator.m_pendingCrawl, nullptr);
    EXPECT_EQ(apptest::CountLogLines("Found active bulletin, creating vscroll store.."), 1u);

    // The statement last given to a scroll is not shown again.
    TakeIntoPlay();
    Poll();
    EXPECT_EQ(simulator.m_pendingScroll, nullptr);

    // A newer one is; a newer still while that one waits is not.
    Answer({testsupport::BulletinPiece("SPS", now - 300, now + 3600, "newer statement")});
    Poll();
    ASSERT_NE(simulator.m_pendingScroll, nullptr);
    const VerticalBulletinScroll* waiting = simulator.m_pendingScroll.get();
    Answer({testsupport::BulletinPiece("SPS", now - 100, now + 3600, "newest statement")});
    Poll();
    EXPECT_EQ(simulator.m_pendingScroll.get(), waiting);
    // The waiting one is not shown yet: the record is still the one shown.
    EXPECT_EQ(simulator.m_config.m_lastScrollBulletin->m_text, "SPECIAL WEATHER STATEMENT");
}

// A scroll that waits while a warning crawl shows is dropped by the next
// start; its statement was never shown, so neither the locale (saved and
// read back as at the next program start) nor later polls treat it as shown.
TEST_F(BulletinPollTest, AStatementWhoseScrollADroppedStartNeverShowedIsShownLater)
{
    const int64_t now = NowSeconds();
    Answer({testsupport::BulletinPiece("SPS", now - 600, now + 3600, "special weather statement")});
    Poll();
    ASSERT_NE(simulator.m_pendingScroll, nullptr);
    EXPECT_EQ(simulator.m_config.m_lastScrollBulletin, nullptr);

    // A new start (Loop continuously, or Escape and Run Simulation).
    simulator.EndSimulation();
    simulator.StartSimulation();
    EXPECT_EQ(simulator.m_pendingScroll, nullptr);

    apptest::ProgramDirectory directory(false);
    const std::string path = directory.File("restart.zqx");
    ASSERT_TRUE(simulator.WriteLocale(path).success);
    ConfigData reread;
    ASSERT_TRUE(LoadHMACArchive<ConfigData>(path, reread, FileKinds::Locale).success);
    EXPECT_EQ(reread.m_lastScrollBulletin, nullptr);

    simulator.m_running = true;
    Poll();
    ASSERT_NE(simulator.m_pendingScroll, nullptr);
    EXPECT_EQ(simulator.m_pendingScroll->GetBulletin().m_text, "SPECIAL WEATHER STATEMENT");

    // Shown this time: it is recorded, and the same statement is not made again.
    TakeIntoPlay();
    ASSERT_NE(simulator.m_config.m_lastScrollBulletin, nullptr);
    EXPECT_EQ(simulator.m_config.m_lastScrollBulletin->m_text, "SPECIAL WEATHER STATEMENT");
    simulator.DestroyBulletinPresentations(true);
    Poll();
    EXPECT_EQ(simulator.m_pendingScroll, nullptr);
}

// A scroll waits while a warning crawl shows. When its statement expires
// meanwhile, the scroll shown before outranks it and it is never taken into
// play: a newer statement takes its place in the store.
TEST_F(BulletinPollTest, AScrollWaitingForAnExpiredStatementGivesWayToANewerOne)
{
    const int64_t now = NowSeconds();
    Answer({testsupport::BulletinPiece("HLS", now - 600, now + 36000, "hurricane local statement")});
    Poll();
    TakeIntoPlay();
    Answer({testsupport::BulletinPiece("SPS", now - 100, now + 2, "short statement")});
    Poll();
    ASSERT_NE(simulator.m_pendingScroll, nullptr);
    while (NowSeconds() <= now + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(simulator.m_activeScroll->BulletinLess(*simulator.m_pendingScroll));

    Answer({testsupport::BulletinPiece("SPS", now - 50, now + 3600, "newest statement")});
    Poll();
    ASSERT_NE(simulator.m_pendingScroll, nullptr);
    EXPECT_EQ(simulator.m_pendingScroll->GetBulletin().m_text, "NEWEST STATEMENT");
    EXPECT_TRUE(simulator.m_activeScroll->BulletinLess(*simulator.m_pendingScroll));
}

// A statement scrolls, a tornado warning crawls over it and a severe
// thunderstorm warning is in force too: the poll leaves the thunderstorm
// warning's crawl waiting behind the tornado warning's, so that the tick on
// which the tornado warning ends takes it into play, the scroll still
// suspended, instead of a poll some seconds later.
TEST_F(BulletinPollTest, TheNextWarningInForceWaitsBehindTheOneThatCrawls)
{
    struct ClockBack
    {
        ~ClockBack() { NWSBulletinData::SetClockSource(nullptr); }
    } clockBack;
    const int64_t now = NowSeconds();
    Answer({testsupport::BulletinPiece("TOR", now - 60, now + 24, "tornado warning"),
            testsupport::BulletinPiece("SVR", now - 120, now + 150, "severe thunderstorm warning")});
    Poll();
    ASSERT_NE(simulator.m_pendingCrawl, nullptr);
    ASSERT_EQ(simulator.m_pendingCrawl->GetText(), "TORNADO WARNING");
    TakeIntoPlay();

    Poll();
    ASSERT_NE(simulator.m_pendingCrawl, nullptr);
    EXPECT_EQ(simulator.m_pendingCrawl->GetText(), "SEVERE THUNDERSTORM WARNING");
    // Shown only once the tornado warning has ended.
    EXPECT_EQ(simulator.m_config.m_lastCrawlBulletin->m_text, "TORNADO WARNING");
    EXPECT_FALSE(simulator.m_activeCrawl->GetBulletin() < simulator.m_pendingCrawl->GetBulletin());
    // Polled again, the same crawl waits.
    const WarningCrawl* waiting = simulator.m_pendingCrawl.get();
    Poll();
    EXPECT_EQ(simulator.m_pendingCrawl.get(), waiting);
    EXPECT_EQ(apptest::CountLogLines("Found the next warning in force"), 1u);

    // Half a minute on: the tornado warning has ended, and the crawl that
    // waits outranks it.
    NWSBulletinData::SetClockSource([] { return NWSBulletinData::Clock::now() + std::chrono::seconds(30); });
    EXPECT_TRUE(simulator.m_activeCrawl->GetBulletin() < simulator.m_pendingCrawl->GetBulletin());
}

namespace
{

// A bulletin that notes the thread that destroys it: it goes with the
// presentation that holds it.
std::shared_ptr<NWSBulletinData> NotedBulletin(uint8_t category, int64_t expires, const std::string& text,
                                               std::shared_ptr<std::atomic<std::thread::id>> destroyer)
{
    auto* bulletin = new NWSBulletinData();
    bulletin->m_text = text;
    bulletin->m_category = category;
    bulletin->m_active = true;
    bulletin->m_issued = NWSBulletinData::Clock::from_time_t(static_cast<std::time_t>(expires - 3600));
    bulletin->m_expires = NWSBulletinData::Clock::from_time_t(static_cast<std::time_t>(expires));
    bulletin->m_priority = static_cast<uint64_t>(expires - 3600);
    return std::shared_ptr<NWSBulletinData>(bulletin, [destroyer](NWSBulletinData* gone) {
        destroyer->store(std::this_thread::get_id());
        delete gone;
    });
}

} // namespace

// A crawl or a scroll waiting in the pending store that the poll replaces (a
// higher warning came; the waiting statement expired and a newer one came)
// is not destroyed on the download thread that replaced it: its destructors
// read what the main thread writes every frame. The main thread drops it.
TEST_F(BulletinPollTest, APendingPresentationThePollReplacesIsDestroyedOnTheMainThread)
{
    const int64_t now = NowSeconds();
    for (const bool warning : {true, false})
    {
        SCOPED_TRACE(warning ? "a waiting crawl" : "a waiting scroll");
        simulator.DestroyBulletinPresentations(true);
        NWSBulletinData::ClearAll();
        auto destroyer = std::make_shared<std::atomic<std::thread::id>>();
        if (warning)
        {
            auto waiting = std::make_shared<WarningCrawl>(
                NotedBulletin(NWSBulletinData::CategoryWarning, now + 3600, "SEVERE THUNDERSTORM WARNING", destroyer),
                &simulator.m_sound, &simulator.m_currentSegment);
            std::lock_guard<std::mutex> lock(simulator.m_storeMutex);
            simulator.m_pendingCrawl = std::move(waiting);
            Answer({testsupport::BulletinPiece("TOR", now - 60, now + 3600, "tornado warning")});
        }
        else
        {
            auto waiting = std::make_shared<VerticalBulletinScroll>(
                NotedBulletin(NWSBulletinData::CategoryStatement, now - 1, "SHORT STATEMENT", destroyer));
            std::lock_guard<std::mutex> lock(simulator.m_storeMutex);
            simulator.m_pendingScroll = std::move(waiting);
            Answer({testsupport::BulletinPiece("SPS", now - 60, now + 3600, "newer statement")});
        }

        // The poll on a thread of its own, as the download thread runs it.
        std::thread::id pollThread;
        std::thread download([&] {
            pollThread = std::this_thread::get_id();
            Poll();
        });
        download.join();
        if (warning)
        {
            ASSERT_NE(simulator.m_pendingCrawl, nullptr);
            EXPECT_EQ(simulator.m_pendingCrawl->GetText(), "TORNADO WARNING");
        }
        else
        {
            ASSERT_NE(simulator.m_pendingScroll, nullptr);
            EXPECT_EQ(simulator.m_pendingScroll->GetBulletin().m_text, "NEWER STATEMENT");
        }
        EXPECT_NE(destroyer->load(), pollThread);
        EXPECT_EQ(destroyer->load(), std::thread::id());

        // The main thread's tick drops what was replaced.
        simulator.DropReplacedPresentations();
        EXPECT_EQ(destroyer->load(), std::this_thread::get_id());
    }
}

TEST_F(BulletinPollTest, NothingIsPolledWhileNoSimulationRuns)
{
    const int64_t now = NowSeconds();
    Answer({testsupport::BulletinPiece("TOR", now - 60, now + 3600, "tornado warning")});
    simulator.m_running = false;
    const int before = Requests();
    {
        std::lock_guard<std::mutex> lock(simulator.m_downloadMutex);
        simulator.CheckBulletins();
    }
    EXPECT_EQ(Requests(), before);
    EXPECT_EQ(simulator.m_pendingCrawl, nullptr);

    // Running again with only expired bulletins: nothing to show.
    simulator.m_running = true;
    Answer({testsupport::BulletinPiece("TOR", now - 7200, now - 60, "expired")});
    Poll();
    EXPECT_EQ(simulator.m_pendingCrawl, nullptr);
    EXPECT_GE(apptest::CountLogLines("No active bulletins, aborting."), 1u);
}

TEST_F(BulletinPollTest, NoActiveBulletinsIsLoggedOnceUntilOneIsActive)
{
    const int64_t now = NowSeconds();
    for (int i = 0; i < 5; ++i)
        Poll();
    EXPECT_EQ(apptest::CountLogLines("No active bulletins, aborting."), 1u);

    // Said again after a bulletin was active and has gone.
    Answer({testsupport::BulletinPiece("TOR", now - 60, now + 3600, "tornado warning")});
    Poll();
    ASSERT_NE(simulator.m_pendingCrawl, nullptr);
    Answer({});
    NWSBulletinData::ClearAll();
    Poll();
    Poll();
    EXPECT_EQ(apptest::CountLogLines("No active bulletins, aborting."), 2u);
}

TEST_F(BulletinPollTest, TheComparedPrioritiesAreLoggedWhole)
{
    // A tornado warning's issue time, moved up by its type, takes more than
    // 32 bits; the severe thunderstorm warning issued after it ranks below.
    const int64_t now = NowSeconds();
    const uint64_t tornado = static_cast<uint64_t>(now - 600) << 3;
    const uint64_t severe = static_cast<uint64_t>(now - 60);
    ASSERT_GT(tornado, uint64_t{UINT32_MAX});
    Answer({testsupport::BulletinPiece("TOR", now - 600, now + 3600, "tornado warning")});
    Poll();
    TakeIntoPlay();
    Answer({testsupport::BulletinPiece("SVR", now - 60, now + 3600, "severe thunderstorm warning")});
    NWSBulletinData::ClearAll();
    Poll();
    // It waits behind the tornado warning.
    ASSERT_NE(simulator.m_pendingCrawl, nullptr);
    EXPECT_FALSE(simulator.m_activeCrawl->GetBulletin() < simulator.m_pendingCrawl->GetBulletin());
    EXPECT_EQ(apptest::CountLogLines("Stored priority: " + std::to_string(tornado) +
                                     " m_bd priority: " + std::to_string(severe)),
              1u);
}

// A poll is logged as a summary, a line for each bulletin that comes,
// changes or goes, and a line for each piece refused with its reason, never a
// line per bulletin received: a reply of thousands of bulletins, sent again
// at every poll, wrote four lines for each of them every five seconds.
TEST_F(BulletinPollTest, APollIsLoggedAsASummaryWithWhatChangedAndWhatFailed)
{
    const int64_t now = NowSeconds();
    constexpr int Statements = 2000;
    std::vector<std::string> pieces;
    for (int i = 0; i < Statements; ++i)
        pieces.push_back(testsupport::BulletinPiece("SPS", now - 100000 + i, now + 36000,
                                                    "statement " + std::to_string(i)));
    pieces.push_back(testsupport::BulletinPiece("TOR", now - 600, now + 3600, "tornado warning"));
    pieces.push_back(testsupport::BulletinPiece("FLW", now - 900, now + 1200, "flood warning"));
    pieces.push_back(testsupport::BulletinPiece("SVR", now - 7200, now - 60, "expired warning"));
    pieces.push_back(testsupport::BulletinPiece("XYZ", now - 600, now + 3600, "unknown product"));
    pieces.push_back("SVR,no text");
    Answer(pieces);

    // The feed's and the download thread's lines; the transfer layer's own
    // (its first transfer to a server) are not the poll's.
    const auto logged = [] {
        std::vector<std::string> lines = LogMemoryLines();
        lines.pop_back(); // the line not begun
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& line) {
                                       return line.find("] CURL: ") != std::string::npos ||
                                              line.find("multi curl") != std::string::npos;
                                   }),
                    lines.end());
        return lines;
    };
    const auto count = [](const std::vector<std::string>& lines, const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const std::string refusedCode =
        "Bulletin poll: bulletin 2004 of the reply refused: the product code \"XYZ\" is not known";
    const std::string refusedText =
        "Bulletin poll: bulletin 2005 of the reply refused: no header and text parted by a byte 0x01";

    // The first poll: each bulletin now held is new. (The download thread's
    // look may poll once more when its spacing has passed.)
    LogClearMemory();
    Poll();
    std::vector<std::string> lines = logged();
    const size_t held = NWSBulletinData::MaxBulletins;
    EXPECT_EQ(count(lines, "Bulletin new: "), static_cast<long>(held));
    EXPECT_EQ(count(lines, "Bulletin new: warning issued " + testsupport::Timestamp14(now - 600) + ", expires " +
                               testsupport::Timestamp14(now + 3600) + ": TORNADO WARNING"),
              1);
    EXPECT_GE(count(lines, refusedCode), 1);
    EXPECT_GE(count(lines, refusedText), 1);
    EXPECT_EQ(count(lines, "Bulletin poll: 2005 received: 256 new, 1 expired, 2 refused, 1746 not kept (only the "
                           "256 most important are held); 256 held"),
              1);
    EXPECT_EQ(count(lines, "ctor"), 0);
    // Besides the new bulletins: the summary, the two refusals, the crawl
    // made for the tornado warning (and a second poll's summary and
    // refusals).
    EXPECT_LE(lines.size(), held + 7);
    ASSERT_NE(simulator.m_pendingCrawl, nullptr);
    TakeIntoPlay();

    // The same reply again, twice: nothing new, nothing gone; the stored
    // warning's priority against the top one is said once.
    size_t priorities = 0;
    for (int poll = 0; poll < 2; ++poll)
    {
        LogClearMemory();
        Poll();
        lines = logged();
        EXPECT_GE(count(lines, "Bulletin poll: 2005 received: 256 held already, 1 expired, 2 refused, 1746 not kept "
                               "(only the 256 most important are held); 256 held"),
                  1);
        EXPECT_EQ(count(lines, "Bulletin new: "), 0);
        EXPECT_GE(count(lines, refusedCode), 1);
        EXPECT_GE(count(lines, refusedText), 1);
        EXPECT_LE(lines.size(), 7u);
        priorities += static_cast<size_t>(count(lines, "Stored priority: "));
    }
    EXPECT_EQ(priorities, 1u);

    // Half an hour on: the flood warning has expired, the tornado warning is
    // extended and a severe thunderstorm warning comes. The set is full, so
    // the oldest statement goes.
    const ScopedWallClockOffset later(1800);
    Answer({testsupport::BulletinPiece("TOR", now - 600, now + 7200, "tornado warning continues"),
            testsupport::BulletinPiece("SVR", now + 1740, now + 5400, "severe thunderstorm warning")});
    LogClearMemory();
    Poll();
    lines = logged();
    EXPECT_EQ(count(lines, "Bulletin changed: warning issued " + testsupport::Timestamp14(now - 600) + ", expires " +
                               testsupport::Timestamp14(now + 7200) + ": TORNADO WARNING CONTINUES"),
              1);
    EXPECT_EQ(count(lines, "Bulletin new: warning issued " + testsupport::Timestamp14(now + 1740)), 1);
    EXPECT_EQ(count(lines, "Bulletin dropped, expired: warning issued " + testsupport::Timestamp14(now - 900) +
                               ", expires " + testsupport::Timestamp14(now + 1200) + ": FLOOD WARNING"),
              1);
    EXPECT_EQ(count(lines, "Bulletin dropped, beyond the 256 most important: statement issued " +
                               testsupport::Timestamp14(now - 100000 + Statements - held + 2)),
              1);
    EXPECT_EQ(count(lines, "Bulletin poll: 2 received: 1 new, 1 changed; 2 dropped; 256 held"), 1);
}

TEST_F(BulletinPollTest, TheDownloadThreadPollsOnAfterTheWallClockIsSetBack)
{
    // The machine's clock runs an hour fast while the thread polls and then
    // waits; set right, it goes back an hour. The next poll still comes one
    // spacing after the last.
    const ScopedWallClockOffset fast(3600);
    const int before = Requests();
    simulator.StartDownloadThread();
    ASSERT_TRUE(apptest::WaitFor([&] { return Requests() > before; }, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    g_wallClockOffset = 0;
    const int polled = Requests();
    EXPECT_TRUE(apptest::WaitFor([&] { return Requests() > polled; },
                                 Simulator::IdleWait + Simulator::BulletinPollSpacing + std::chrono::seconds(5)));
    simulator.StopDownloadThread();
}
