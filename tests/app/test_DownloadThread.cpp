// The download thread against the loopback data server: batches complete
// within 16 pump passes, abandoned data sets still complete their batch,
// requests made while idle are served at once, and quitting interrupts a
// slow transfer.
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/Simulator.h"
#include "feeds/LoopbackEnvironment.h"
#include "feeds/Version.h"
#include "feeds/WebDownload.h"
#include "foundation/Log.h"
#include "support/MemoryLog.h"
#include "support/ProgramRun.h"

using namespace std::chrono_literals;

namespace
{

constexpr auto BatchTimeout = 60s;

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
        simulator.m_requests.insert({&simulator.m_auth, &shortChain});
        simulator.m_completionFlags.push_back(&first);
        simulator.m_requests.insert({&shortChain, &longChain});
        simulator.m_completionFlags.push_back(&second);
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
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_FALSE(simulator.m_downloadThread.joinable());
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(slow.IsBadData());
}
