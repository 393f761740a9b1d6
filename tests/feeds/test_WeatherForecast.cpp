// Point forecasts against the loopback data server: batched and extended
// requests, the periods each object keeps, failures, and the saved form.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include <zephra/BuildSettings.h>

#include "support/AllocationCount.h"
#include "ByteWriter.h"
#include "FeedReplies.h"
#include "FeedTestHelpers.h"
#include "LoopbackEnvironment.h"
#include "feeds/Auth.h"
#include "feeds/WeatherForecast.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;
using testsupport::ByteWriter;
using testsupport::ForecastPeriod;

namespace {

using ForecastInfo = WeatherForecast::ForecastInfo;

using feedtest::At;
using feedtest::NowSeconds;
using feedtest::RunBatch;

// Builds one reply node with every field fixed except day, high, expiry and the bad flag, so a
// test can tell which node an object took by its Day and High text alone.
ForecastPeriod Period(const std::string& day, const std::string& high, int64_t expiresAt, bool bad = false)
{
    ForecastPeriod period;
    period.high = high;
    period.low = "41";
    period.image = "PartlyCloudy1";
    period.forecast = "Partly Cloudy";
    period.abrevForecast = "PCLOUDY";
    period.day = day;
    period.early90sImage = "PCloudy";
    period.code16 = 0x1234;
    period.badData = bad;
    period.expiresAt = expiresAt;
    return period;
}

// What the forecast route answers; changed by the tests.
struct ForecastData
{
    // The route handler runs on the server's side while tests change these fields, so every read
    // and write takes this lock.
    std::mutex mutex;
    bool error = false;
    // Written into the reply as the packet's high-first byte; the batched test turns it off to see
    // objects follow it.
    bool highFirst = true;
    // Batched: one node per position, unless cut to this many.
    std::optional<size_t> nodeLimit;
    // Nodes that are marked bad, by position index.
    std::vector<size_t> badNodes;
    // Replaces the whole body when set.
    std::optional<std::vector<uint8_t>> body;
    // Each query the route saw, in arrival order; SetUp clears it so counts belong to one test.
    std::vector<testsupport::ForecastQuery> queries;
    // Base expiry in seconds; batched nodes add their index and extended nodes add 60 per period,
    // so each node's expiry is distinct and traceable.
    int64_t expiresAt = 0;
};

// A function-local static, so the route lambda registered once for the suite and every test share
// one instance; SetUp resets its fields before each test.
ForecastData& Data()
{
    static ForecastData data;
    return data;
}

class WeatherForecastTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Registered once per suite, since the loopback server outlives single tests; the lambda
        // reads Data() on every call so later changes take effect.
        Server().AddRoute("listLatLon", testsupport::ForecastRoute([](const testsupport::ForecastQuery& query,
                                                                      const testsupport::DataRequest&) {
            ForecastData& data = Data();
            std::lock_guard<std::mutex> lock(data.mutex);
            data.queries.push_back(query);
            // A set body wins over everything else, but the query is still recorded first, so
            // tests of malformed replies can still count requests.
            if (data.body)
                return testsupport::Ok(*data.body);
            std::vector<ForecastPeriod> nodes;
            if (query.extended)
            {
                // Extended replies always hold these four periods whatever the position, with High
                // "70" to "73"; for example Wednesday is index 3, so High "73" and expiry base
                // plus 180 seconds.
                for (const char* day : {"Tonight", "Tuesday", "Tuesday Night", "Wednesday"})
                    nodes.push_back(Period(day, "7" + std::to_string(nodes.size()), data.expiresAt + 60 * int64_t(nodes.size())));
            }
            else
            {
                // Batched replies hold one node per position, Day set to the position text and
                // High "6" plus the index, so Austin at index 0 gets "60" and Houston at index 1
                // gets "61" with expiry base plus 1.
                for (size_t i = 0; i < query.positions.size(); ++i)
                {
                    const bool bad = std::find(data.badNodes.begin(), data.badNodes.end(), i) != data.badNodes.end();
                    nodes.push_back(Period(query.positions[i], "6" + std::to_string(i), data.expiresAt + int64_t(i), bad));
                }
                // The cut happens after bad marks are given, so a limit of 2 with three positions
                // drops the third node whatever its flag.
                if (data.nodeLimit && nodes.size() > *data.nodeLimit)
                    nodes.resize(*data.nodeLimit);
            }
            return testsupport::Ok(testsupport::ForecastReply(data.error, data.highFirst, nodes));
        }));
    }

    void SetUp() override
    {
        // The server is shared by all tests through LoopbackEnvironment, so faults and recorded
        // requests left by an earlier test must go before this one runs.
        Server().ClearFaults();
        Server().ClearRequests();
        {
            ForecastData& data = Data();
            std::lock_guard<std::mutex> lock(data.mutex);
            data.error = false;
            data.highFirst = true;
            data.nodeLimit.reset();
            data.badNodes.clear();
            data.body.reset();
            data.queries.clear();
            // Two hours ahead of now, so fresh periods are never already expired when the test
            // checks them.
            data.expiresAt = NowSeconds() + 7200;
        }
        m_auth.SetClientSecret(BuildSettings::ClientSecret);
        // Every test starts with a published login; TearDown withdraws it before m_auth is
        // destroyed, so no object can reach a dead pointer.
        PublishAuth(&m_auth);
    }

    void TearDown() override { PublishAuth(nullptr); }

    static testsupport::DataServer& Server() { return LoopbackEnvironment::Server(); }

    // Taking nullopt restores the generated reply; the loop of failure cases relies on that
    // between cases.
    static void SetBody(std::optional<std::vector<uint8_t>> body)
    {
        std::lock_guard<std::mutex> lock(Data().mutex);
        Data().body = std::move(body);
    }

    Auth m_auth;
    // Positions are stored as longitude then latitude; the query writes latitude first with two
    // decimals, so this becomes "30.27,-97.73".
    glm::vec2 m_austin{-97.7349f, 30.2672f};
    glm::vec2 m_houston{-95.3698f, 29.7604f};
    glm::vec2 m_dallas{-96.8f, 32.7833f};
};

TEST_F(WeatherForecastTest, BatchedPositionsShareOneSignedGet)
{
    WeatherForecast austin(&m_austin, false);
    WeatherForecast houston(&m_houston, false);
    RunBatch({&austin, &houston});

    // One request for two positions: the batch joins them with "@" into a single listLatLon query.
    const std::vector<testsupport::RecordedRequest> requests = Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].rejection, "");
    const std::string query = "/v4data.php?listLatLon=30.27,-97.73@29.76,-95.37&vtok=";
    EXPECT_EQ(requests[0].target.substr(0, query.size()), query);
    // The token after "vtok=" is checked only by length, 116 characters, so the whole token must
    // arrive without the test knowing its content; the server's empty rejection on the line above
    // shows it was accepted.
    EXPECT_EQ(requests[0].target.size(), query.size() + 116);

    // A batch index is the object's position in the RunBatch list, and it picks which node of the
    // shared reply the object reads.
    EXPECT_EQ(austin.m_batchIndex, 0u);
    EXPECT_EQ(houston.m_batchIndex, 1u);
    ASSERT_EQ(austin.m_days.size(), 1u);
    ASSERT_EQ(houston.m_days.size(), 1u);
    // Each took the node of its own position.
    EXPECT_EQ(austin.m_days[0].Day, "30.27,-97.73");
    EXPECT_EQ(austin.m_days[0].High, "60");
    EXPECT_EQ(houston.m_days[0].Day, "29.76,-95.37");
    EXPECT_EQ(houston.m_days[0].High, "61");
    EXPECT_EQ(houston.m_days[0].Low, "41");
    EXPECT_EQ(houston.m_days[0].Image, "PartlyCloudy1");
    EXPECT_EQ(houston.m_days[0].Forecast, "Partly Cloudy");
    EXPECT_EQ(houston.m_days[0].AbrevForecast, "PCLOUDY");
    EXPECT_EQ(houston.m_days[0].Early90sImage, "PCloudy");
    EXPECT_EQ(houston.m_days[0].Code16, 0x1234);
    // Each object's expiry comes from its own node, so Houston's is one second later than
    // Austin's.
    EXPECT_EQ(austin.m_expiresAt, At(Data().expiresAt));
    EXPECT_EQ(houston.m_expiresAt, At(Data().expiresAt + 1));
    for (WeatherForecast* forecast : {&austin, &houston})
    {
        EXPECT_FALSE(forecast->IsBadData());
        EXPECT_TRUE(forecast->m_highFirst);
        EXPECT_EQ(forecast->m_errorText, "");
        // Progress is that of the shared transfer.
        EXPECT_EQ(forecast->GetDownloadObject(), &WeatherForecast::BatchTransfer());
        EXPECT_FALSE(forecast->DownloadFailed());
        uint64_t bytes = 0;
        EXPECT_TRUE(forecast->GetBytesDownloaded(bytes));
        EXPECT_GT(bytes, 0u);
    }

    // The next batch starts a new query, and HighFirst follows the packet.
    Server().ClearRequests();
    {
        std::lock_guard<std::mutex> lock(Data().mutex);
        Data().highFirst = false;
    }
    WeatherForecast dallas(&m_dallas, false);
    // Austin is now second in the list, so it reads node 1 and its High changes from "60" to "61".
    RunBatch({&dallas, &austin});
    ASSERT_EQ(Server().Requests().size(), 1u);
    const std::string second = "/v4data.php?listLatLon=32.78,-96.80@30.27,-97.73&vtok=";
    EXPECT_EQ(Server().Requests()[0].target.substr(0, second.size()), second);
    ASSERT_EQ(austin.m_days.size(), 1u); // replaced, not appended
    EXPECT_EQ(austin.m_days[0].High, "61");
    EXPECT_FALSE(austin.m_highFirst);
}

TEST_F(WeatherForecastTest, TheLogHoldsNoRequestToken)
{
    // Each position signs the batch's query as it joins, and the log names
    // the query so far: the tokens of the shorter queries are never sent,
    // and the server would take any of them for minutes.
    WeatherForecast austin(&m_austin, false);
    WeatherForecast houston(&m_houston, false);
    WeatherForecast dallas(&m_dallas, false);
    WeatherForecast home(&m_austin, true);
    // Logging goes to memory only around the batch, so the token check sees exactly the lines this
    // batch wrote.
    LogToMemory() = true;
    LogClearMemory();
    RunBatch({&austin, &houston, &dallas, &home});
    const std::vector<std::string> tokens = feedtest::LoggedTokens();
    // The line for the two-position query so far must exist, proving partial queries are logged
    // while their tokens stay out of the log.
    const bool countLogged = feedtest::LogHas("WeatherForecast: count = 2, url = '");
    LogToMemory() = false;

    // Three batched positions make one request and the extended one makes its own, hence two.
    EXPECT_EQ(Server().Requests().size(), 2u);
    EXPECT_FALSE(dallas.IsBadData());
    EXPECT_FALSE(home.IsBadData());
    EXPECT_TRUE(countLogged);
    EXPECT_EQ(tokens, std::vector<std::string>());
}

TEST_F(WeatherForecastTest, ExtendedForecastKeepsEveryPeriod)
{
    WeatherForecast home(&m_austin, true);
    WeatherForecast travel(&m_houston, false);
    RunBatch({&home, &travel});

    const std::vector<testsupport::RecordedRequest> requests = Server().Requests();
    ASSERT_EQ(requests.size(), 2u);
    bool sawExtended = false;
    for (const testsupport::RecordedRequest& request : requests)
    {
        EXPECT_EQ(request.rejection, "");
        // An extended request names a single position and puts "&ef=1" before the token.
        const std::string extended = "/v4data.php?listLatLon=30.27,-97.73&ef=1&vtok=";
        if (request.target.compare(0, extended.size(), extended) == 0)
            sawExtended = true;
    }
    // Accepted by the server, so signed over the query including "&ef=1".
    EXPECT_TRUE(sawExtended);

    ASSERT_EQ(home.m_days.size(), 4u);
    EXPECT_EQ(home.m_days[0].Day, "Tonight");
    EXPECT_EQ(home.m_days[3].Day, "Wednesday");
    EXPECT_EQ(home.m_days[3].High, "73");
    EXPECT_EQ(home.m_expiresAt, At(Data().expiresAt)); // the first node's
    EXPECT_FALSE(home.IsBadData());
    EXPECT_EQ(home.m_batchIndex, 0u);
    EXPECT_FALSE(home.m_highFirst); // taken over in batched mode only
    // An extended object runs its own single download rather than the shared transfer, so its
    // progress object is itself.
    ASSERT_EQ(home.m_downloads.size(), 1u);
    EXPECT_EQ(home.GetDownloadObject(), &home);
    EXPECT_FALSE(home.DownloadFailed());

    ASSERT_EQ(travel.m_days.size(), 1u);
    // The extended object never joins the batch, so Houston alone is index 0 there.
    EXPECT_EQ(travel.m_batchIndex, 0u);
}

TEST_F(WeatherForecastTest, OverlongTextFieldsAreCutWhereTheReplyIsRead)
{
    // Day at 6000, High at 5500 and Low at 300 characters go past the 128 limit; Forecast is set
    // to exactly 128 to show the limit itself is kept whole.
    ForecastPeriod period = Period(std::string(6000, 'D'), std::string(5500, '9'), Data().expiresAt);
    period.low = std::string(300, '1');
    period.forecast = std::string(128, 'F');
    SetBody(testsupport::ForecastReply(false, false, {period}));
    WeatherForecast home(&m_austin, true);
    LogToMemory() = true;
    LogClearMemory();
    RunBatch({&home});
    const std::vector<std::string> lines = LogMemoryLines();
    LogToMemory() = false;

    ASSERT_EQ(home.m_days.size(), 1u);
    EXPECT_FALSE(home.IsBadData());
    EXPECT_EQ(home.m_days[0].Day, std::string(128, 'D'));
    EXPECT_EQ(home.m_days[0].High, std::string(128, '9'));
    EXPECT_EQ(home.m_days[0].Low, std::string(128, '1'));
    EXPECT_EQ(home.m_days[0].Forecast, std::string(128, 'F')); // at the limit: whole
    EXPECT_EQ(home.m_days[0].Image, "PartlyCloudy1");
    auto logged = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("WeatherForecast::ProcessDownload: Day of 6000 characters cut to 128"));
    EXPECT_TRUE(logged("WeatherForecast::ProcessDownload: High of 5500 characters cut to 128"));
    EXPECT_TRUE(logged("WeatherForecast::ProcessDownload: Low of 300 characters cut to 128"));
    // Only cut fields are logged; a field at the limit leaves no line.
    EXPECT_FALSE(logged("Forecast of"));
}

// A field cut at its limit is cut between characters: a UTF-8 character
// across the limit goes whole, where its first bytes were drawn as a blank
// at the end of the text.
TEST_F(WeatherForecastTest, AnOverlongFieldIsCutBetweenCharacters)
{
    ForecastPeriod period = Period("Thursday", "50", Data().expiresAt);
    // 126 letters then a multibyte character whose bytes would run past byte 128, so the whole
    // character is dropped and the text ends after the letters.
    period.forecast = std::string(126, 'F') + "\xE2\x80\xA6" "Snow";
    // 127 digits then a two-byte sequence that would end at byte 129, so the field keeps the 127
    // digits only.
    period.low = std::string(127, '1') + "\xC2\xB0";
    SetBody(testsupport::ForecastReply(false, false, {period}));
    WeatherForecast home(&m_austin, true);
    RunBatch({&home});

    ASSERT_EQ(home.m_days.size(), 1u);
    EXPECT_EQ(home.m_days[0].Forecast, std::string(126, 'F'));
    EXPECT_EQ(home.m_days[0].Low, std::string(127, '1'));
}

TEST_F(WeatherForecastTest, NodesMatchPositionsOrTheObjectFails)
{
    WeatherForecast austin(&m_austin, false);
    WeatherForecast houston(&m_houston, false);
    WeatherForecast dallas(&m_dallas, false);
    {
        std::lock_guard<std::mutex> lock(Data().mutex);
        // Three positions but two nodes, with the middle node marked bad, gives one success, one
        // bad stored node and one missing node.
        Data().nodeLimit = 2;
        Data().badNodes = {1};
    }
    RunBatch({&austin, &houston, &dallas});

    EXPECT_FALSE(austin.IsBadData());
    ASSERT_EQ(austin.m_days.size(), 1u);
    // A node marked bad: stored, expiry set, but the object stays bad.
    EXPECT_TRUE(houston.IsBadData());
    ASSERT_EQ(houston.m_days.size(), 1u);
    EXPECT_EQ(houston.m_expiresAt, At(Data().expiresAt + 1));
    EXPECT_EQ(houston.m_errorText, "");
    // No node for the third position.
    EXPECT_TRUE(dallas.IsBadData());
    EXPECT_TRUE(dallas.m_days.empty());
    EXPECT_EQ(dallas.m_errorText, "bad forecastinfonode list from server");
}

TEST_F(WeatherForecastTest, FailuresLeaveNoPeriods)
{
    // Each archive claims more than the body holds: a count of 2^60, a text of 2^41 bytes followed
    // by only 64, and a text of the largest 64-bit length; reading must fail, not try to hold that
    // much.
    ByteWriter absurdCount;
    absurdCount.ArchiveStart().U32(0).Bool(false).Bool(true).U64(uint64_t(1) << 60);
    ByteWriter absurdText;
    absurdText.ArchiveStart().U32(0).Bool(false).Bool(true).U64(1).U32(0).U32(0).U64(uint64_t(1) << 41);
    absurdText.Fill(64, 'y');
    ByteWriter endlessText;
    endlessText.ArchiveStart().U32(0).Bool(false).Bool(true).U64(1).U32(0).U32(0).U64(~uint64_t(0));
    // Flag bytes other than 0 or 1: the high-first byte (after the marker,
    // the packet version and the error byte), and each node's bad-data byte
    // (after the period's icon name "PCloudy" and its 16-bit code).
    const int64_t expires = NowSeconds() + 3600;
    const std::vector<uint8_t> goodBody =
        testsupport::ForecastReply(false, true, {Period("Tonight", "60", expires), Period("Monday", "61", expires)});
    std::vector<uint8_t> highFirstTwo = goodBody;
    highFirstTwo[6] = 2;
    std::vector<uint8_t> nodeBadSeven = goodBody;
    const std::string icon = "PCloudy";
    // Finds each "PCloudy" in the packet and steps past the name and its 16-bit code to that
    // node's bad-data byte, so both nodes get 7; the search resumes from the written byte.
    for (auto at = nodeBadSeven.begin();
         (at = std::search(at, nodeBadSeven.end(), icon.begin(), icon.end())) != nodeBadSeven.end();)
    {
        at += static_cast<long>(icon.size()) + 2;
        *at = 7;
    }

    struct Case
    {
        const char* name;
        std::function<void()> fault;
        std::string errorText;
    };
    // Each case pairs one fault with the error text both objects must show afterwards.
    const Case cases[] = {
        {"wrong digest", [] { Server().SetCorruptDigest(true); }, "Data corrupted"},
        {"server error", [] { Server().SetHttpError(503); }, "HTTP error 503"},
        {"two bytes", [] { SetBody(std::vector<uint8_t>{}); Server().SetTruncateBy(30); }, "Server reply missing bytes"},
        {"error byte with nodes",
         [] {
             std::lock_guard<std::mutex> lock(Data().mutex);
             Data().error = true;
         },
         "Server unable to get valid data"},
        {"empty body", [] { SetBody(std::vector<uint8_t>{}); }, "Server unable to get valid data"},
        {"cut node", [] { SetBody(ByteWriter().ArchiveStart().U32(0).Bool(false).Bool(false).U64(1).U32(0).Data()); },
         "Server unable to get valid data"},
        {"absurd count", [&] { SetBody(absurdCount.Data()); }, "Server unable to get valid data"},
        {"absurd text length", [&] { SetBody(absurdText.Data()); }, "Server unable to get valid data"},
        {"largest text length", [&] { SetBody(endlessText.Data()); }, "Server unable to get valid data"},
        {"no nodes", [] { SetBody(testsupport::ForecastReply(false, true, {})); },
         "bad forecastinfonode list from server"},
        {"high-first byte 2", [&] { SetBody(highFirstTwo); }, "Server unable to get valid data"},
        {"node bad-data byte 7", [&] { SetBody(nodeBadSeven); }, "Server unable to get valid data"},
    };
    WeatherForecast austin(&m_austin, false);
    WeatherForecast home(&m_houston, true);
    // A first clean run gives both objects periods, so every case below shows that a failure
    // clears what was held before.
    RunBatch({&austin, &home});
    ASSERT_FALSE(austin.IsBadData());
    ASSERT_FALSE(home.IsBadData());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from no fault, the generated body and the error byte off, so only its
        // own fault applies.
        Server().ClearFaults();
        SetBody(std::nullopt);
        {
            std::lock_guard<std::mutex> lock(Data().mutex);
            Data().error = false;
        }
        c.fault();
        RunBatch({&austin, &home});
        for (WeatherForecast* forecast : {&austin, &home})
        {
            EXPECT_TRUE(forecast->IsBadData());
            EXPECT_TRUE(forecast->m_days.empty());
            EXPECT_EQ(forecast->m_errorText, c.errorText);
        }
    }
}

TEST_F(WeatherForecastTest, ABatchReadsItsReplyOnce)
{
    // Every position of a batch takes its period from the one reply: a reply
    // of thousands of periods costs its reading once, not once a position.
    const ForecastPeriod tonight = Period("Tonight", "60", NowSeconds() + 7200);
    SetBody(testsupport::ForecastReply(false, true, std::vector<ForecastPeriod>(3000, tonight)));
    // Builds the given number of batched objects at one position and measures bytes allocated
    // while they process the 3000-node reply.
    const auto batchAllocation = [this](size_t positions) {
        std::vector<std::unique_ptr<WeatherForecast>> forecasts;
        for (size_t i = 0; i < positions; ++i)
            forecasts.push_back(std::make_unique<WeatherForecast>(&m_austin, false));
        const uint64_t bytes = feedtest::ProcessBatchMeasured(
            forecasts, [](auto run) { return allocationcount::BytesAllocatedBy(run); });
        for (const std::unique_ptr<WeatherForecast>& forecast : forecasts)
        {
            EXPECT_FALSE(forecast->IsBadData()) << forecast->m_errorText;
            EXPECT_EQ(forecast->m_days.size(), 1u);
        }
        return bytes;
    };
    const uint64_t few = batchAllocation(10);
    const uint64_t many = batchAllocation(40);
    // If each position read the whole reply, 40 positions would cost about four times 10; staying
    // under twice shows the reply is read once for the batch.
    EXPECT_LT(many, 2 * few);
}

TEST_F(WeatherForecastTest, MissingLoginIsAWiringError)
{
    // Withdrawn here, so both entry points meet a null login.
    PublishAuth(nullptr);
    WeatherForecast austin(&m_austin, false);
    try
    {
        austin.Update();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        // Update and ProcessDownload each check the login and throw their own message naming
        // themselves.
        EXPECT_STREQ(error.what(), "WeatherForecast::InternalUpdate: Authentication ptr was uninitialized!");
    }
    try
    {
        austin.ProcessDownload();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "WeatherForecast::ProcessDownload: Authentication ptr was uninitialized!");
    }
}

TEST_F(WeatherForecastTest, ForecastWithoutPositionSendsNothing)
{
    // Objects without a position, batched or extended, send nothing and fail with their own text;
    // only Austin's query goes out.
    WeatherForecast nowhere(nullptr, false);
    WeatherForecast home(nullptr, true);
    WeatherForecast austin(&m_austin, false);
    RunBatch({&nowhere, &home, &austin});
    ASSERT_EQ(Server().Requests().size(), 1u);
    const std::string query = "/v4data.php?listLatLon=30.27,-97.73&vtok=";
    EXPECT_EQ(Server().Requests()[0].target.substr(0, query.size()), query);
    EXPECT_FALSE(austin.IsBadData());
    for (WeatherForecast* forecast : {&nowhere, &home})
    {
        EXPECT_TRUE(forecast->IsBadData());
        EXPECT_TRUE(forecast->m_days.empty());
        EXPECT_EQ(forecast->m_errorText, "No position for the forecast");
    }
}

TEST(WeatherForecastBasics, NameIntervalAndPrintout)
{
    glm::vec2 position{-71.06f, 42.36f};
    WeatherForecast forecast(&position, true);
    EXPECT_EQ(forecast.GetName(), "Weather forecast");
    EXPECT_EQ(forecast.m_updateInterval, 3600s);
    EXPECT_TRUE(forecast.m_extended);
    // Built with a 32-byte key block and an hourly interval.
    EXPECT_EQ(forecast.m_keyBlock.size(), 32u);

    // Field order is High, Low, Image, Forecast, AbrevForecast, Day, Early90sImage, Code16; Print
    // writes every field but Code16, one per line.
    ForecastInfo info{"75", "55", "Sunny", "Sunny and warm", "SUNNY", "Monday", "Sun", 3};
    forecast.m_days = {info, info};
    testing::internal::CaptureStdout();
    info.Print();
    const std::string one = testing::internal::GetCapturedStdout();
    EXPECT_EQ(one,
              "High: 75\nLow: 55\nImage: Sunny\nForecast: Sunny and warm\nAbrevForecast: SUNNY\nDay: Monday\n"
              "Early90sImage: Sun\n");
    testing::internal::CaptureStdout();
    forecast.PrintDays();
    // PrintDays prints each held period in order, so two equal periods give the single printout
    // twice.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), one + one);
}

TEST(WeatherForecastSavedForm, LayoutAndRoundTrip)
{
    glm::vec2 position{-71.06f, 42.36f};
    WeatherForecast forecast(&position, false);
    forecast.m_updateInterval = 3600s;
    forecast.downloadAt = At(1704110400);
    forecast.m_expiresAt = At(1704117600);
    forecast.m_badData = false;
    forecast.m_days = {ForecastInfo{"75", "55", "Sunny", "Sunny and warm", "SUNNY", "Monday", "Sun", 3},
                       ForecastInfo{"", "50", "Rain", "Showers", "SHOWERS", "Monday Night", "Rain", 0xBEEF}};
    // Neither field is in the saved bytes, so a loaded object keeps its constructor values, false
    // and 0.
    forecast.m_highFirst = true; // not saved
    forecast.m_batchIndex = 5;   // not saved

    const std::string saved = feedtest::Saved(forecast);

    ByteWriter expected;
    // The archive opens with the WeatherForecast class version and then the DownloadableData base
    // version, both 1.
    expected.ArchiveStart().ClassVersion("WeatherForecast", 1).ClassVersion("DownloadableData", 1);
    // Interval as signed seconds, the two time points, an empty text and the bad-data flag, then
    // the period count and each period.
    expected.I64(3600).TimePoint(1704110400).TimePoint(1704117600).Text("").Bool(false);
    expected.U64(2);
    ForecastPeriod first{"75", "55", "Sunny", "Sunny and warm", "SUNNY", "Monday", "Sun", 3};
    ForecastPeriod second{"", "50", "Rain", "Showers", "SHOWERS", "Monday Night", "Rain", 0xBEEF};
    testsupport::WriteForecastInfo(expected, first);
    testsupport::WriteForecastInfo(expected, second);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected.Data());

    WeatherForecast loaded(&position, false);
    feedtest::Load(saved, loaded);
    EXPECT_EQ(loaded.m_updateInterval, 3600s);
    EXPECT_EQ(loaded.downloadAt, forecast.downloadAt);
    EXPECT_EQ(loaded.m_expiresAt, forecast.m_expiresAt);
    EXPECT_FALSE(loaded.m_badData);
    ASSERT_EQ(loaded.m_days.size(), 2u);
    EXPECT_EQ(loaded.m_days[1].Day, "Monday Night");
    EXPECT_EQ(loaded.m_days[1].High, "");
    EXPECT_EQ(loaded.m_days[1].Code16, 0xBEEF);
    EXPECT_EQ(loaded.m_days[0].Forecast, "Sunny and warm");
    EXPECT_FALSE(loaded.m_highFirst);
    EXPECT_EQ(loaded.m_batchIndex, 0u);

    // A period count far beyond the input fails as an archive error.
    ByteWriter damaged;
    damaged.ArchiveStart().ClassVersion("WeatherForecast", 1).ClassVersion("DownloadableData", 1);
    // A period count of 2^58 followed by only four bytes, far more periods than the input could
    // hold.
    damaged.I64(3600).TimePoint(0).TimePoint(0).Text("").Bool(false).U64(uint64_t(1) << 58).U32(0);
    const std::vector<uint8_t>& bytes = damaged.Data();
    WeatherForecast again(&position, false);
    // Loading must stop with cereal's exception rather than try to build that many periods.
    EXPECT_THROW(feedtest::Load(std::string(bytes.begin(), bytes.end()), again), cereal::Exception);
}

} // namespace
