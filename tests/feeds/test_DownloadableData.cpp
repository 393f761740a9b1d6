// The data-set base through a tiny concrete feed: the update rule, expiry,
// the failure rule, progress readers and the saved form.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "FeedTestHelpers.h"
#include "LoopbackEnvironment.h"
#include "feeds/DownloadableData.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;
using testsupport::RawRequest;
using testsupport::RawResponse;

namespace {

// Fetches the paths it is given; accepts the reply when every transfer succeeded.
class TinyFeed : public CityVars
{
public:
    // The default constructor leaves every city pointer null, as StartsEmptyAndGood checks.
    TinyFeed() = default;
    TinyFeed(const std::string* station, const glm::vec2* position, const std::string* state,
             const std::string* zone)
        : CityVars(station, position, state, zone)
    {
    }

    std::string GetName() const override { return "Tiny feed"; }

    // Counts its calls and starts one text transfer per path on the loopback server. The base's
    // failure rule and progress readers read those transfers from m_downloads.
    void InternalUpdate() override
    {
        ++m_updates;
        for (const std::string& path : m_paths)
        {
            auto download = std::make_shared<WebDownload>();
            download->Download(LoopbackEnvironment::Server().BaseUrl() + path, WebDownload::ModeText);
            m_downloads.push_back(download);
        }
    }

    void ProcessDownload() override
    {
        // downloadAt is set whether or not the transfer failed, so a failure also starts the
        // 120-second wait for bad data that UpdateRule traces.
        downloadAt = Clock::now();
        if (DownloadFailed())
        {
            // An Update with no paths leaves no transfer, hence the fixed text. Otherwise the
            // error text is the first transfer's.
            m_errorText = m_downloads.empty() ? "No transfer" : m_downloads.front()->GetErrorText();
            return;
        }
        // Only the first transfer's text is kept; any later paths count only toward failure and
        // progress.
        m_rawData = m_downloads.front()->GetText();
        // The expiry is one interval after the download. With m_badData false, NeedsUpdate then
        // stays false until that interval passes.
        m_expiresAt = downloadAt + m_updateInterval;
        m_badData = false;
    }

    std::vector<std::string> m_paths;
    int m_updates = 0;
};

// The same feed with a virtual override that the update rule must follow.
class AlwaysBadFeed : public TinyFeed
{
public:
    // The override ignores m_badData, which the base's rule must not read directly.
    bool IsBadData() const override { return true; }
};

class DownloadableDataTest : public ::testing::Test
{
protected:
    // Routes are added once for the suite because the loopback server is shared. /missing has no
    // route, and FailureRule expects 404 for it.
    static void SetUpTestSuite()
    {
        testsupport::DataServer& server = LoopbackEnvironment::Server();
        server.AddRawRoute("/ok", [](const RawRequest&) {
            RawResponse response;
            response.body = "payload";
            return response;
        });
        server.AddRawRoute("/large", [](const RawRequest&) {
            RawResponse response;
            response.body.assign(5000, 'x');
            return response;
        });
        server.AddRawRoute("/empty", [](const RawRequest&) { return RawResponse{}; });
        server.AddRawRoute("/not-modified", [](const RawRequest&) {
            RawResponse response;
            response.status = 304;
            return response;
        });
    }

    // Memory logging is switched off after each test, since PrintDebugLogsFlagAndTimes turns it
    // on.
    void TearDown() override { LogToMemory() = false; }
};

using TimePoint = DownloadableData::TimePoint;

TEST_F(DownloadableDataTest, StartsEmptyAndGood)
{
    TinyFeed feed;
    EXPECT_EQ(feed.m_updateInterval, 300s);
    EXPECT_EQ(feed.downloadAt, TimePoint{});
    EXPECT_EQ(feed.m_expiresAt, TimePoint{});
    EXPECT_FALSE(feed.IsBadData());
    EXPECT_TRUE(feed.IsExpired());
    EXPECT_EQ(feed.m_downloadState, 0);
    EXPECT_TRUE(feed.m_downloads.empty());
    // A plain data set is its own download object.
    EXPECT_EQ(feed.GetDownloadObject(), &feed);
    EXPECT_EQ(feed.m_stationId, nullptr);
    EXPECT_EQ(feed.m_lonLat, nullptr);

    const std::string station = "KBOS";
    const glm::vec2 position(-71.0f, 42.4f);
    const std::string state = "MA";
    const std::string zone = "015";
    const TinyFeed cityFeed(&station, &position, &state, &zone);
    EXPECT_EQ(cityFeed.m_stationId, &station);
    EXPECT_EQ(cityFeed.m_lonLat, &position);
    EXPECT_EQ(cityFeed.m_state, &state);
    EXPECT_EQ(cityFeed.m_zone, &zone);
}

TEST_F(DownloadableDataTest, UpdateRule)
{
    const TimePoint now = DownloadableData::Clock::now();
    const TimePoint farFuture = now + 24h;
    struct Case
    {
        const char* name;
        std::chrono::seconds interval;
        std::chrono::seconds downloadedAgo; // negative: in the future
        bool bad;
        TimePoint expiresAt;
        bool needsUpdate;
    };
    // Traced thresholds: bad data refetches only after more than 120 s (120 no, 121 yes). Good
    // data refetches only after more than its interval (599 no, 601 yes at 600). Expired data
    // still waits more than 120 s. A downloadAt in the future always refetches.
    const Case cases[] = {
        {"clock set back", 300s, -10s, false, farFuture, true},
        {"bad, exactly 120 s ago", 300s, 120s, true, farFuture, false},
        {"bad, 121 s ago", 300s, 121s, true, farFuture, true},
        {"good observation, 599 s ago", 600s, 599s, false, farFuture, false},
        {"good observation, 601 s ago", 600s, 601s, false, farFuture, true},
        {"expired, exactly 120 s ago", 3600s, 120s, false, now - 1s, false},
        {"expired, 121 s ago", 3600s, 121s, false, now - 1s, true},
        {"good, just downloaded", 300s, 0s, false, farFuture, false},
    };
    for (const Case& c : cases)
    {
        TinyFeed feed;
        feed.m_updateInterval = c.interval;
        feed.downloadAt = now - c.downloadedAgo;
        feed.m_badData = c.bad;
        feed.m_expiresAt = c.expiresAt;
        EXPECT_EQ(feed.NeedsUpdateAt(now), c.needsUpdate) << c.name;
    }

    // The rule asks the virtual IsBadData.
    AlwaysBadFeed bad;
    // Both feeds get the same expiry and download time; only the override differs, so the results
    // show the rule calls IsBadData.
    bad.m_expiresAt = farFuture;
    bad.downloadAt = now - 121s;
    EXPECT_TRUE(bad.NeedsUpdateAt(now));
    TinyFeed good;
    good.m_expiresAt = farFuture;
    good.downloadAt = now - 121s;
    EXPECT_FALSE(good.NeedsUpdateAt(now));
}

// Times from files and replies may lie centuries apart from now, and an
// interval may be ten years: the rule's arithmetic stops at the clock's
// ends instead of overflowing.
TEST_F(DownloadableDataTest, UpdateRuleAtTheEndsOfTheClock)
{
    const TimePoint first = TimePoint::min();
    const TimePoint last = TimePoint::max();
    struct Case
    {
        const char* name;
        TimePoint now;
        TimePoint downloadAt;
        std::chrono::nanoseconds interval;
        bool bad;
        bool needsUpdate;
    };
    const Case cases[] = {
        // Downloaded five years after the clock's start with a ten-year
        // interval, asked a year later: not due (now - interval is before
        // the clock's start).
        {"long interval near the start", first + 24h * 365 * 6, first + 24h * 365 * 5,
         DownloadableData::MaxSavedInterval, false, false},
        {"long interval, due", first + 24h * 365 * 16, first + 24h * 365 * 5, DownloadableData::MaxSavedInterval,
         false, true},
        // Bad data downloaded at the clock's start, asked at its end: more
        // than 120 s passed.
        {"bad, centuries ago", last, first, 300s, true, true},
        {"good, centuries ago", last, first, 300s, false, true},
        {"good, from the far future", first, last, 300s, false, true},
    };
    for (const Case& c : cases)
    {
        TinyFeed feed;
        feed.m_updateInterval = c.interval;
        feed.downloadAt = c.downloadAt;
        feed.m_badData = c.bad;
        // The expiry is set at the clock's end, so only the interval and bad-data branches decide
        // each case.
        feed.m_expiresAt = last;
        EXPECT_EQ(feed.NeedsUpdateAt(c.now), c.needsUpdate) << c.name;
    }
}

TEST_F(DownloadableDataTest, ExpireForcesARefresh)
{
    TinyFeed feed;
    feed.m_updateInterval = 1800s;
    feed.downloadAt = DownloadableData::Clock::now();
    feed.m_expiresAt = feed.downloadAt + 1h;
    ASSERT_FALSE(feed.NeedsUpdate());

    // Expire keeps exactly one interval between downloadAt and m_expiresAt and marks the data bad,
    // so the feed is due at once.
    feed.Expire();
    EXPECT_TRUE(feed.IsBadData());
    EXPECT_TRUE(feed.NeedsUpdate());
    EXPECT_EQ(feed.m_expiresAt - feed.downloadAt, feed.m_updateInterval);
    const TimePoint expiredAt = feed.m_expiresAt;
    // Sleeps in 1 ms steps until the clock is strictly past the new expiry; only then must
    // IsExpired hold.
    while (DownloadableData::Clock::now() <= expiredAt)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(feed.IsExpired());
}

TEST_F(DownloadableDataTest, UpdateResetsAndStartsTheTransfers)
{
    TinyFeed feed;
    feed.m_paths = {"/ok"};
    feed.m_expiresAt = DownloadableData::Clock::now() + 1h;
    // Stale state from an earlier run: a nonzero download state, an old transfer and a future
    // expiry.
    feed.m_downloadState = 2;
    feed.m_downloads.push_back(std::make_shared<WebDownload>());

    // Update clears the expiry, marks the data bad, resets the state to 0 and drops the old
    // transfer before InternalUpdate adds its own, so exactly one transfer remains.
    feed.Update();
    EXPECT_EQ(feed.m_updates, 1);
    EXPECT_EQ(feed.m_expiresAt, TimePoint{});
    EXPECT_TRUE(feed.IsExpired());
    EXPECT_TRUE(feed.IsBadData());
    EXPECT_EQ(feed.m_downloadState, 0);
    ASSERT_EQ(feed.m_downloads.size(), 1u); // the old transfer released
    // The new transfer stays active until Pump runs it.
    EXPECT_TRUE(feed.m_downloads.front()->m_active);

    WebDownload::Pump();
    feed.ProcessDownload();
    EXPECT_FALSE(feed.IsBadData());
    EXPECT_FALSE(feed.IsExpired());
    EXPECT_EQ(feed.m_rawData, "payload");
    EXPECT_FALSE(feed.NeedsUpdate());
}

TEST_F(DownloadableDataTest, FailureRule)
{
    TinyFeed none;
    // A data set with no transfers at all counts as failed.
    EXPECT_TRUE(none.DownloadFailed());

    struct Case
    {
        std::vector<std::string> paths;
        bool failed;
    };
    const Case cases[] = {
        {{"/ok"}, false},
        {{"/ok", "/large"}, false},
        {{"/ok", "/missing"}, true},    // HTTP 404
        {{"/not-modified"}, true},      // 304 with no bytes
        {{"/empty"}, true},             // 200 with no bytes
    };
    for (const Case& c : cases)
    {
        TinyFeed feed;
        feed.m_paths = c.paths;
        feed.Update();
        // Before Pump every case counts as failed, even those whose transfers will succeed.
        EXPECT_TRUE(feed.DownloadFailed()) << c.paths.back() << ": unfinished transfers count as failed";
        WebDownload::Pump();
        EXPECT_EQ(feed.DownloadFailed(), c.failed) << c.paths.back();
        feed.ProcessDownload();
        // ProcessDownload carries the failure rule into IsBadData.
        EXPECT_EQ(feed.IsBadData(), c.failed) << c.paths.back();
    }

    TinyFeed notFound;
    notFound.m_paths = {"/missing"};
    notFound.Update();
    WebDownload::Pump();
    notFound.ProcessDownload();
    // The text comes from the first transfer.
    EXPECT_EQ(notFound.m_errorText, "HTTP error 404");
}

TEST_F(DownloadableDataTest, ProgressReaders)
{
    TinyFeed feed;
    uint64_t bytes = 99;
    double speed = 9.9;
    // With no transfers, both readers succeed and report zero, overwriting the sentinel values.
    EXPECT_TRUE(feed.GetBytesDownloaded(bytes));
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(feed.GetDownloadSpeed(speed));
    EXPECT_EQ(speed, 0.0);
    EXPECT_FALSE(feed.IsDownloading());

    feed.m_paths = {"/ok", "/large"};
    feed.Update();
    WebDownload::Pump();
    EXPECT_TRUE(feed.GetBytesDownloaded(bytes));
    // 7 bytes of "payload" plus the 5000 bytes from /large.
    EXPECT_EQ(bytes, 7u + 5000u);
    EXPECT_TRUE(feed.GetDownloadSpeed(speed));
    // Both transfers are finished, so the combined speed is zero.
    EXPECT_EQ(speed, 0.0); // finished transfers report no speed
    EXPECT_FALSE(feed.IsDownloading());

    // A busy transfer makes the readers give up instead of waiting.
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    // Holds the mutex of the last transfer (/large) until released, so the readers find it busy.
    std::thread holder([&] {
        std::lock_guard<std::mutex> lock(feed.m_downloads.back()->m_mutex);
        locked = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    // Waits until the lock is really held before the readers run.
    while (!locked)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(feed.GetBytesDownloaded(bytes));
    // The first transfer's 7 bytes were summed before the reader reached the locked one and gave
    // up; the partial sum stays in bytes.
    EXPECT_EQ(bytes, 7u); // the sum so far
    EXPECT_FALSE(feed.GetDownloadSpeed(speed));
    release = true;
    holder.join();
}

TEST_F(DownloadableDataTest, SavedFormLayout)
{
    TinyFeed feed;
    // The saved form holds whole seconds: 1800.7 s is written as 1800, and downloadAt loses its
    // 700 ms.
    feed.m_updateInterval = std::chrono::milliseconds(1800700); // 1800.7 s
    feed.downloadAt = TimePoint(std::chrono::seconds(1488603967) + 700ms); // 2017-03-04 05:06:07.7
    feed.m_expiresAt = TimePoint(std::chrono::seconds(1488605767));
    feed.m_rawData = "raw text";
    feed.m_badData = true;
    // The error text is not part of the saved form.
    feed.m_errorText = "not saved";

    // Twice into one archive: the class version goes in only once.
    const std::string saved =
        feedtest::Saved(static_cast<const DownloadableData&>(feed), static_cast<const DownloadableData&>(feed));

    testsupport::ByteWriter expected;
    expected.ArchiveStart();
    for (int i = 0; i < 2; ++i)
    {
        // Field order: interval seconds as I64, downloadAt, m_expiresAt, raw text, bad flag. The
        // writer emits the class version only for the first record.
        expected.ClassVersion("DownloadableData", 1)
            .I64(1800)
            .TimePoint(1488603967)
            .TimePoint(1488605767)
            .Text("raw text")
            .Bool(true);
    }
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected.Data());

    TinyFeed loaded;
    feedtest::Load(saved, static_cast<DownloadableData&>(loaded));
    // The fractions are gone after loading: 1800 s, and downloadAt on a whole second.
    EXPECT_EQ(loaded.m_updateInterval, 1800s);
    EXPECT_EQ(loaded.downloadAt, TimePoint(std::chrono::seconds(1488603967)));
    EXPECT_EQ(loaded.m_expiresAt, feed.m_expiresAt);
    EXPECT_EQ(loaded.m_rawData, "raw text");
    EXPECT_TRUE(loaded.m_badData);
    // The error text comes back empty.
    EXPECT_EQ(loaded.m_errorText, "");
}

TEST_F(DownloadableDataTest, PrintDebugLogsFlagAndTimes)
{
    TinyFeed feed;
    feed.m_badData = true;
    feed.downloadAt = TimePoint(std::chrono::seconds(1488603967));
    LogToMemory() = true;
    const size_t before = LogMemoryLines().size();
    feed.PrintDebug();
    const std::vector<std::string> lines = LogMemoryLines();
    ASSERT_GE(lines.size(), before + 2);
    // The third-from-last line holds the bad flag and downloadAt in whole seconds.
    EXPECT_NE(lines[lines.size() - 3].find("] m_badData: 1 downloadAt: 2017-03-04 05:06:07\n"), std::string::npos);
    // The next line holds the expiry; an unset expiry prints as the epoch.
    EXPECT_NE(lines[lines.size() - 2].find("] m_expiresAt: 1970-01-01 00:00:00\n"), std::string::npos);
}

} // namespace
