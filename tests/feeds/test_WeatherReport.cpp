// Observations against the loopback data server: one signed POST per batch,
// full and metrics replies, failures that keep the previous report, the
// values derived for the screens, and the saved form.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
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
#include "feeds/WeatherReport.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;
using testsupport::ByteWriter;
using testsupport::DataReply;
using testsupport::ReportRecord;

namespace {

using Clock = std::chrono::system_clock;

using feedtest::At;
using feedtest::NowSeconds;
using feedtest::RunBatch;

// What the observation route answers; changed by the tests.
struct StationData
{
    std::mutex mutex;
    std::map<std::string, ReportRecord> reports;
    std::map<std::string, uint16_t> words;
    // When set, the route answers this body instead of one built per station.
    std::optional<std::vector<uint8_t>> body;
    // The metrics words are cut to this many entries.
    std::optional<size_t> wordLimit;
    std::vector<testsupport::ObservationQuery> queries;
};

StationData& Data()
{
    static StationData data;
    return data;
}

ReportRecord Report(double temperature, const std::string& icon)
{
    ReportRecord report;
    report.intervalSeconds = 900;
    report.expiresAt = NowSeconds() + 3600;
    report.ldlConditions = "Partly Cloudy";
    report.conditions = "Partly Cloudy";
    report.icon = icon;
    report.tableConditions = "Pt Cloudy";
    report.pressure = "30.10";
    report.extraText1 = "first";
    report.pressureTendency = "R";
    report.extraText2 = "second";
    report.ceiling = 2500;
    report.dewpoint = 10.5;
    report.windDirection = 230;
    report.temperature = temperature;
    report.windSpeed = 12.4;
    report.windGust = 20.6;
    report.visibility = 10;
    report.observedAt = NowSeconds() - 1200;
    return report;
}

class WeatherReportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Server().AddRoute("metarList", testsupport::ObservationRoute(
                                           [](const testsupport::ObservationQuery& query,
                                              const testsupport::DataRequest&) {
                                               StationData& data = Data();
                                               std::lock_guard<std::mutex> lock(data.mutex);
                                               data.queries.push_back(query);
                                               if (data.body)
                                                   return testsupport::Ok(*data.body);
                                               if (query.metrics)
                                               {
                                                   std::vector<uint16_t> words;
                                                   for (const std::string& station : query.stations)
                                                       words.push_back(data.words[station]);
                                                   if (data.wordLimit && words.size() > *data.wordLimit)
                                                       words.resize(*data.wordLimit);
                                                   return testsupport::Ok(testsupport::MetricsReply(words));
                                               }
                                               std::vector<ReportRecord> reports;
                                               for (const std::string& station : query.stations)
                                                   reports.push_back(data.reports[station]);
                                               return testsupport::Ok(testsupport::ObservationReply(reports));
                                           }));
    }

    void SetUp() override
    {
        Server().ClearFaults();
        Server().ClearRequests();
        {
            StationData& data = Data();
            std::lock_guard<std::mutex> lock(data.mutex);
            data.reports = {{"KBOS", Report(21.5, "PartlyCloudy1")},
                            {"KPVD", Report(-3.0, "Snow")},
                            {"KJFK", Report(30.0, "Sunny")}};
            data.words = {{"KBOS", 0x00C5}, {"KPVD", 0x01C5}, {"KJFK", 0x00FF}};
            data.body.reset();
            data.wordLimit.reset();
            data.queries.clear();
        }
        WeatherReport::MetricsMode = false;
        m_auth.SetClientSecret(BuildSettings::ClientSecret);
        PublishAuth(&m_auth);
    }

    void TearDown() override
    {
        PublishAuth(nullptr);
        WeatherReport::MetricsMode = false;
    }

    static testsupport::DataServer& Server() { return LoopbackEnvironment::Server(); }

    static void SetBody(std::optional<std::vector<uint8_t>> body)
    {
        std::lock_guard<std::mutex> lock(Data().mutex);
        Data().body = std::move(body);
    }

    Auth m_auth;
    std::string m_bos = "KBOS";
    std::string m_pvd = "KPVD";
    std::string m_jfk = "KJFK";
};

// Three reports updated together are expected to share one POST whose body lists the stations in
// the order they joined. Each report then picks its own entry out of the single reply. The server
// records whether the token in the target verified, so an empty rejection means the signature
// covered the whole three-station body.
TEST_F(WeatherReportTest, ThreeStationsShareOneSignedPost)
{
    WeatherReport bos(&m_bos);
    WeatherReport pvd(&m_pvd);
    WeatherReport jfk(&m_jfk);
    const auto before = Clock::now();
    RunBatch({&bos, &pvd, &jfk});

    // One POST whose token the server verified over the whole body.
    const std::vector<testsupport::RecordedRequest> requests = Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "metarList=KBOS,KPVD,KJFK");
    EXPECT_EQ(requests[0].rejection, "");
    EXPECT_EQ(requests[0].status, 200);
    // The target must be the data path followed by a token of exactly 116 characters and nothing
    // else, which also shows that no metrics marker was appended outside metrics mode.
    EXPECT_EQ(requests[0].target.size(), std::string("/v4data.php?vtok=").size() + 116);
    EXPECT_EQ(requests[0].target.find("metarMetrics"), std::string::npos);

    // Each took its own entry.
    EXPECT_EQ(bos.m_temperature, 21.5);
    EXPECT_EQ(pvd.m_temperature, -3.0);
    EXPECT_EQ(jfk.m_temperature, 30.0);
    EXPECT_EQ(pvd.m_icon, "Snow");
    for (WeatherReport* report : {&bos, &pvd, &jfk})
    {
        EXPECT_FALSE(report->IsBadData());
        EXPECT_EQ(report->m_errorText, "");
        EXPECT_GE(report->downloadAt, before);
        // The interval and expiry come from the server.
        EXPECT_EQ(report->m_updateInterval, 900s);
        EXPECT_FALSE(report->IsExpired());
        EXPECT_TRUE(report->HasCurrentData());
        EXPECT_FALSE(report->DownloadFailed());
        // All reports of a batch point at the one shared transfer object rather than owning a
        // download each, so the byte count and download state below come from that shared
        // transfer.
        EXPECT_EQ(report->GetDownloadObject(), &WeatherReport::BatchTransfer());
        uint64_t bytes = 0;
        EXPECT_TRUE(report->GetBytesDownloaded(bytes));
        EXPECT_GT(bytes, 0u);
        EXPECT_FALSE(report->IsDownloading());
    }
    // The city pointers stay the city's.
    EXPECT_EQ(bos.m_stationId, &m_bos);
    EXPECT_EQ(bos.GetName(), "METAR for KBOS");

    // Every field of the entry arrived.
    const ReportRecord& sent = Data().reports["KBOS"];
    EXPECT_EQ(bos.m_ldlConditions, sent.ldlConditions);
    EXPECT_EQ(bos.m_conditions, sent.conditions);
    EXPECT_EQ(bos.m_tableConditions, sent.tableConditions);
    EXPECT_EQ(bos.m_pressure, "30.10");
    EXPECT_EQ(bos.m_extraText1, "first");
    EXPECT_EQ(bos.m_pressureTendency, "R");
    EXPECT_EQ(bos.m_extraText2, "second");
    EXPECT_EQ(bos.m_ceiling, 2500);
    EXPECT_EQ(bos.m_dewpoint, 10.5);
    EXPECT_EQ(bos.m_windDirection, 230);
    EXPECT_EQ(bos.m_windSpeed, 12.4);
    EXPECT_EQ(bos.m_windGust, 20.6);
    EXPECT_EQ(bos.m_visibility, 10);
    EXPECT_EQ(bos.m_observedAt, At(sent.observedAt));
    EXPECT_EQ(bos.m_expiresAt, At(sent.expiresAt));

    // The next batch starts a new body.
    Server().ClearRequests();
    // A later batch with one station must not carry the earlier stations over into its body.
    RunBatch({&jfk});
    ASSERT_EQ(Server().Requests().size(), 1u);
    EXPECT_EQ(Server().Requests()[0].body, "metarList=KJFK");
    EXPECT_FALSE(jfk.IsBadData());
}

// Text fields longer than 128 characters are cut to 128 while the reply is read, and each cut is
// logged with the received length. A field of exactly 128 characters is kept whole and logs
// nothing.
TEST_F(WeatherReportTest, OverlongTextFieldsAreCutWhereTheReplyIsRead)
{
    {
        std::lock_guard<std::mutex> lock(Data().mutex);
        ReportRecord& report = Data().reports["KBOS"];
        report.conditions = std::string(6000, 'T');
        report.pressure = std::string(5000, '9');
        report.tableConditions = std::string(129, 'S');
        report.icon = std::string(128, 'I');
    }
    WeatherReport bos(&m_bos);
    // The log goes to memory only for the batch so the lines can be searched afterwards. Turning
    // it off again keeps later tests from filling the buffer.
    LogToMemory() = true;
    LogClearMemory();
    RunBatch({&bos});
    const std::vector<std::string> lines = LogMemoryLines();
    LogToMemory() = false;

    EXPECT_FALSE(bos.IsBadData());
    EXPECT_EQ(bos.m_conditions, std::string(128, 'T'));
    EXPECT_EQ(bos.m_pressure, std::string(128, '9'));
    EXPECT_EQ(bos.m_tableConditions, std::string(128, 'S'));
    EXPECT_EQ(bos.m_icon, std::string(128, 'I')); // at the limit: kept whole
    EXPECT_EQ(bos.m_ldlConditions, "Partly Cloudy");
    auto logged = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("WeatherReport::ProcessDownload: conditions of 6000 characters cut to 128"));
    EXPECT_TRUE(logged("WeatherReport::ProcessDownload: pressure of 5000 characters cut to 128"));
    EXPECT_TRUE(logged("WeatherReport::ProcessDownload: table conditions of 129 characters cut to 128"));
    EXPECT_FALSE(logged("icon name of"));
}

// Calling Update on each report by hand shows that the batch index is the position in which the
// report joined, not its construction order. Processing after the pump must then map index 0 to
// KJFK, 1 to KBOS and 2 to KPVD.
TEST_F(WeatherReportTest, BatchIndexesFollowTheRequestOrder)
{
    WeatherReport bos(&m_bos);
    WeatherReport pvd(&m_pvd);
    WeatherReport jfk(&m_jfk);
    for (WeatherReport* report : {&jfk, &bos, &pvd})
        report->Update();
    EXPECT_EQ(jfk.m_batchIndex, 0u);
    EXPECT_EQ(bos.m_batchIndex, 1u);
    EXPECT_EQ(pvd.m_batchIndex, 2u);
    EXPECT_EQ(WeatherReport::BatchTransfer().GetPostData(), "metarList=KJFK,KBOS,KPVD");
    // Pump runs the shared transfer to completion; ProcessDownload must come after it, because
    // each report only copies its entry out of the finished reply.
    WebDownload::Pump();
    for (WeatherReport* report : {&jfk, &bos, &pvd})
        report->ProcessDownload();
    EXPECT_EQ(jfk.m_temperature, 30.0);
    EXPECT_EQ(bos.m_temperature, 21.5);
    EXPECT_EQ(pvd.m_temperature, -3.0);
}

// In metrics mode the reply carries one flag word per station instead of observations. The word
// limit leaves the third station, KJFK, without a word, so the list is too short for it while the
// first two still get theirs.
TEST_F(WeatherReportTest, MetricsModeSignsTheMarkerAndStoresFlagWords)
{
    WeatherReport bos(&m_bos);
    WeatherReport pvd(&m_pvd);
    WeatherReport jfk(&m_jfk);
    // Set beforehand to prove that a metrics reply leaves the observation fields alone.
    bos.m_temperature = 12.0; // observation fields stay as they are
    {
        std::lock_guard<std::mutex> lock(Data().mutex);
        Data().wordLimit = 2; // two words for three stations
    }
    WeatherReport::MetricsMode = true;
    const auto before = Clock::now();
    RunBatch({&bos, &pvd, &jfk});

    const std::vector<testsupport::RecordedRequest> requests = Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Accepted: the token's digest covers the marker followed by the body.
    EXPECT_EQ(requests[0].rejection, "");
    EXPECT_EQ(requests[0].body, "metarList=KBOS,KPVD,KJFK");
    const std::string marker = "&metarMetrics=1";
    ASSERT_GT(requests[0].target.size(), marker.size());
    EXPECT_EQ(requests[0].target.substr(requests[0].target.size() - marker.size()), marker);

    EXPECT_EQ(bos.m_stationFlags, 0x00C5);
    EXPECT_FALSE(bos.IsBadData());
    EXPECT_EQ(bos.m_noData, 0);
    // A metrics reply sets the expiry to about 600 seconds after the download. The two bounds
    // bracket the batch's run time.
    EXPECT_GE(bos.m_expiresAt, before + 600s);
    EXPECT_LE(bos.m_expiresAt, Clock::now() + 600s);
    EXPECT_EQ(bos.m_temperature, 12.0);
    EXPECT_EQ(bos.m_icon, "");

    // For KPVD the test expects the word 0x01C5 to set m_noData to 1, and that in turn marks the
    // report as bad with the no-data message.
    EXPECT_EQ(pvd.m_stationFlags, 0x01C5);
    EXPECT_EQ(pvd.m_noData, 1);
    EXPECT_TRUE(pvd.IsBadData());
    EXPECT_EQ(pvd.m_errorText, "Unable to get data for this station");

    // Index 2 is past the two words the route returned, so KJFK fails with the list error rather
    // than reading past the end.
    EXPECT_TRUE(jfk.IsBadData());
    EXPECT_EQ(jfk.m_errorText, "Bad metrics list from server");
}

TEST_F(WeatherReportTest, TheLogHoldsNoRequestToken)
{
    // Each station signs the batch's body as it joins: the tokens of the
    // shorter bodies are never sent, and the server would take any of them
    // for minutes. With and without the metrics marker after the token.
    for (const bool metrics : {false, true})
    {
        WeatherReport bos(&m_bos);
        WeatherReport pvd(&m_pvd);
        WeatherReport jfk(&m_jfk);
        // The static mode is set per loop pass, and the fixture's TearDown resets it after the
        // test.
        WeatherReport::MetricsMode = metrics;
        LogToMemory() = true;
        LogClearMemory();
        RunBatch({&bos, &pvd, &jfk});
        const std::vector<std::string> tokens = feedtest::LoggedTokens();
        const bool initLogged = feedtest::LogHas("WeatherReport::InternalUpdate: Init url to ");
        LogToMemory() = false;

        ASSERT_EQ(Server().Requests().size(), 1u) << metrics;
        EXPECT_EQ(Server().Requests()[0].rejection, "") << metrics;
        EXPECT_TRUE(initLogged) << metrics;
        // No token may appear in the log in either mode. The initial-URL line is still logged
        // (checked above), so the logging itself ran.
        EXPECT_EQ(tokens, std::vector<std::string>()) << metrics;
        Server().ClearRequests();
    }
}

// Zero as the byte-order marker asks for big-endian words, so both words must come out with the
// same values as the default little-endian reply from the route.
TEST_F(WeatherReportTest, BigEndianRepliesAreSwapped)
{
    WeatherReport bos(&m_bos);
    WeatherReport pvd(&m_pvd);
    // Byte order marker 0, then the count and the words most significant byte first.
    SetBody(std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 2, 0x00, 0xC5, 0x01, 0xC5});
    WeatherReport::MetricsMode = true;
    RunBatch({&bos, &pvd});
    EXPECT_EQ(bos.m_stationFlags, 0x00C5);
    EXPECT_FALSE(bos.IsBadData());
    EXPECT_EQ(pvd.m_stationFlags, 0x01C5);
    EXPECT_EQ(pvd.m_errorText, "Unable to get data for this station");
}

// Each case injects one fault into the next batch. The report that had good data must then be
// marked bad with a message starting with the listed prefix, while keeping the observation from
// the good batch run first.
TEST_F(WeatherReportTest, FailuresKeepThePreviousReport)
{
    WeatherReport bos(&m_bos);
    WeatherReport pvd(&m_pvd);
    RunBatch({&bos, &pvd});
    ASSERT_FALSE(pvd.IsBadData());
    // Saved so every failure case can check that the observation time was not touched.
    const auto observedAt = pvd.m_observedAt;

    const std::string undecodable = "Could not deserialize bytes from server: ";
    ByteWriter absurdText;
    // A count of 2 followed by a raw-data length of 2^40 with no bytes after it, so the decoder
    // must fail on the claimed length.
    absurdText.ArchiveStart().U64(2).ClassVersion("WeatherReport", 1).ClassVersion("DownloadableData", 1);
    absurdText.I64(600).TimePoint(0).TimePoint(0).U64(uint64_t(1) << 40); // m_rawData "length"
    ByteWriter hugeText;
    hugeText.ArchiveStart().U64(1).ClassVersion("WeatherReport", 1).ClassVersion("DownloadableData", 1);
    // Like the buffer above, but with a raw-data length of zero and a false flag, so decoding
    // reaches the first text field, whose length is the largest 64-bit value.
    hugeText.I64(600).TimePoint(0).TimePoint(0).U64(0).Bool(false).U64(~uint64_t(0)); // first text
    // Hostile values: every report copies the interval, the flag and the
    // times of its entry, so each must be refused while decoding.
    const auto withBoth = [](const std::function<void(ReportRecord&)>& change) {
        ReportRecord first = Report(1, "Fog");
        ReportRecord second = Report(2, "Fog");
        change(first);
        change(second);
        return testsupport::ObservationReply({first, second});
    };
    const std::vector<uint8_t> absurdInterval =
        withBoth([](ReportRecord& r) { r.intervalSeconds = std::numeric_limits<int64_t>::max(); });
    const std::vector<uint8_t> negativeInterval = withBoth([](ReportRecord& r) { r.intervalSeconds = -1; });
    const std::vector<uint8_t> farObservation =
        withBoth([](ReportRecord& r) { r.observedAt = 32503680000; }); // 3000-01-01
    // The bad-data flag byte follows the raw text, whose length is the last
    // 8 bytes before it; set it to 2 in both reports.
    std::vector<uint8_t> flagTwo = withBoth([](ReportRecord& r) { r.rawData = "RAWTEXT"; });
    // Each hit moves past the seven text bytes onto the flag byte and overwrites it. The next
    // search starts from there, so the second report's flag is changed too.
    for (auto at = flagTwo.begin(); (at = std::search(at, flagTwo.end(), "RAWTEXT", "RAWTEXT" + 7)) != flagTwo.end();)
    {
        at += 7;
        *at = 2;
    }
    // Each case names a fault, a lambda that injects it and the start of the error text expected;
    // only a prefix is compared because some messages end with details from the decoder.
    struct Case
    {
        const char* name;
        std::function<void()> fault;
        std::string errorPrefix;
    };
    const Case cases[] = {
        {"wrong digest", [] { Server().SetCorruptDigest(true); }, "Data corrupted"},
        {"server error", [] { Server().SetHttpError(500); }, "HTTP error 500"},
        {"not found", [] { Server().SetHttpError(404); }, "HTTP error 404"},
        {"two bytes", [] { SetBody(std::vector<uint8_t>{}); Server().SetTruncateBy(30); }, "Server reply missing bytes"},
        {"short list", [] { SetBody(testsupport::ObservationReply({Report(1, "Fog")})); }, "Bad wr list from server"},
        {"empty list", [] { SetBody(testsupport::ObservationReply({})); }, "Bad wr list from server"},
        {"cut report", [] { SetBody(ByteWriter().ArchiveStart().U64(2).U32(1).Data()); },
         undecodable + "Failed to read "},
        {"empty body", [] { SetBody(std::vector<uint8_t>{}); }, undecodable + "Failed to read 1 bytes"},
        {"absurd count", [] { SetBody(ByteWriter().ArchiveStart().U64(uint64_t(1) << 62).Data()); }, undecodable},
        {"absurd text length", [&] { SetBody(absurdText.Data()); }, undecodable},
        {"largest text length", [&] { SetBody(hugeText.Data()); }, undecodable},
        {"absurd interval", [&] { SetBody(absurdInterval); },
         undecodable + "update interval of 9223372036854775807 s is out of range"},
        {"negative interval", [&] { SetBody(negativeInterval); }, undecodable + "update interval of -1 s is out of range"},
        {"observation in the year 3000", [&] { SetBody(farObservation); },
         undecodable + "stored date 3000-01-01 00:00:00 lies outside the representable range"},
        {"bad-data byte 2", [&] { SetBody(flagTwo); }, undecodable + "Invalid boolean byte 2"},
        // Cut off while it arrives, before any digest or decoding.
        {"over the byte limit", [] { SetBody(std::vector<uint8_t>(Auth::DataReplyLimit, 0)); },
         "Reply from " + Server().BaseUrl() + "/v4data.php is larger than the limit of 4194304 bytes"},
    };
    // Faults and the fixed body are cleared before each case so that exactly one fault is active
    // per batch.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Server().ClearFaults();
        SetBody(std::nullopt);
        c.fault();
        RunBatch({&bos, &pvd});
        EXPECT_TRUE(pvd.IsBadData());
        // Only the prefix is compared. The full message goes to the failure output for diagnosis.
        EXPECT_EQ(pvd.m_errorText.substr(0, c.errorPrefix.size()), c.errorPrefix) << pvd.m_errorText;
        // The previous observation stays.
        EXPECT_EQ(pvd.m_temperature, -3.0);
        EXPECT_EQ(pvd.m_icon, "Snow");
        EXPECT_EQ(pvd.m_observedAt, observedAt);
        // A bad report never has current data, even though the old fields are still present.
        EXPECT_FALSE(pvd.HasCurrentData());
    }

    // And a good reply after all that is accepted again.
    Server().ClearFaults();
    SetBody(std::nullopt);
    // A clean batch after the failures must clear both the bad flag and the error text, so no
    // failure state sticks.
    RunBatch({&bos, &pvd});
    EXPECT_FALSE(pvd.IsBadData());
    EXPECT_EQ(pvd.m_errorText, "");
}

// The bytes that the data sets of one batch of the given number of stations
// allocate while they take their entries from the reply.
uint64_t BatchAllocation(size_t stations)
{
    // All ids are built before any report takes a pointer into the vector, so no later push_back
    // can move the strings the reports point at. For i = 27 the id is KBBX.
    std::vector<std::string> ids;
    for (size_t i = 0; i < stations; ++i)
        ids.push_back(std::string("K") + static_cast<char>('A' + i / 26 % 26) + static_cast<char>('A' + i % 26) + "X");
    std::vector<std::unique_ptr<WeatherReport>> reports;
    for (const std::string& id : ids)
        reports.push_back(std::make_unique<WeatherReport>(&id));
    // Only the allocations made while the reports process the one reply are counted, not the
    // building of the reports or of the body.
    const uint64_t bytes = feedtest::ProcessBatchMeasured(
        reports, [](auto run) { return allocationcount::BytesAllocatedBy(run); });
    for (const std::unique_ptr<WeatherReport>& report : reports)
        EXPECT_FALSE(report->IsBadData()) << report->m_errorText;
    return bytes;
}

// Each case feeds a large fixed reply to a batch of 10 and then of 40 stations. The first bound
// proves the reply was really read, taking more than half its size in allocations. The second
// proves that four times the stations cost less than twice the bytes.
TEST_F(WeatherReportTest, ABatchReadsItsReplyOnce)
{
    // Every station of a batch takes its entry from the one reply: a reply
    // with thousands of entries (or a batch of hundreds of stations) costs
    // the reply's reading once, not once for every station.
    struct Case
    {
        const char* name;
        bool metrics;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        {"reports", false, testsupport::ObservationReply(std::vector<ReportRecord>(2000, Report(1.0, "Fog")))},
        {"flag words", true, testsupport::MetricsReply(std::vector<uint16_t>(200000, 0x00C5))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetBody(c.body);
        WeatherReport::MetricsMode = c.metrics;
        // Both batches read the same fixed body, so only the number of stations differs between
        // the two measurements.
        const uint64_t few = BatchAllocation(10);
        const uint64_t many = BatchAllocation(40);
        EXPECT_GT(few, c.body.size() / 2);
        EXPECT_LT(many, 2 * few);
    }
}

TEST_F(WeatherReportTest, DecoderMessageNamesTheMissingBytes)
{
    WeatherReport bos(&m_bos);
    // A count and nothing else: the report's class version is missing.
    SetBody(ByteWriter().ArchiveStart().U64(1).Data());
    RunBatch({&bos});
    EXPECT_EQ(bos.m_errorText, "Could not deserialize bytes from server: Failed to read 4 bytes from input stream! Read 0");
}

TEST_F(WeatherReportTest, StationsOfTheWrongShapeAreNotRequested)
{
    // Valid identifiers here are four characters with no separator, space or control character.
    // Each entry breaks that through a reserved character, a comma, emptiness, length three or
    // five, a space or a newline.
    std::string bad[] = {"KB&S", "KBOS,X", "", "KBO", "KBOSX", "K BS", "KBO\n"};
    WeatherReport bos(&m_bos);
    WeatherReport jfk(&m_jfk);
    for (std::string& station : bad)
    {
        SCOPED_TRACE(station);
        Server().ClearRequests();
        // The odd report points at the array element, which lives for the whole loop pass in which
        // the report is used.
        WeatherReport odd(&station);
        // The bad station is dropped from the body while both of its neighbours are still
        // requested and served.
        RunBatch({&bos, &odd, &jfk});
        ASSERT_EQ(Server().Requests().size(), 1u);
        EXPECT_EQ(Server().Requests()[0].body, "metarList=KBOS,KJFK");
        EXPECT_TRUE(odd.IsBadData());
        EXPECT_EQ(odd.m_errorText, "Invalid station identifier");
        // Refused before any request, so the temperature stays at its initial -100.
        EXPECT_EQ(odd.m_temperature, -100.0);
        EXPECT_EQ(jfk.m_temperature, 30.0);
        EXPECT_FALSE(jfk.IsBadData());
    }

    // A report without a station: no request at all.
    Server().ClearRequests();
    // A default-constructed report has no station at all, and a batch holding only such reports
    // sends nothing.
    WeatherReport none;
    RunBatch({&none});
    EXPECT_TRUE(Server().Requests().empty());
    EXPECT_EQ(none.m_errorText, "Invalid station identifier");
    EXPECT_EQ(none.GetName(), "METAR for ");
}

TEST_F(WeatherReportTest, MissingLoginIsAWiringError)
{
    // With no authentication published, Update throws instead of sending an unsigned request.
    PublishAuth(nullptr);
    WeatherReport bos(&m_bos);
    try
    {
        bos.Update();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "WeatherReport::InternalUpdate: Authentication ptr is null!");
    }
}

// Missing values start at sentinels: -100 for ceiling, dewpoint and temperature, -1 for wind
// direction, wind speed and visibility, and 0 for the gust.
TEST(WeatherReportBasics, InitialValues)
{
    std::string station = "KBOS";
    WeatherReport report(&station);
    EXPECT_EQ(report.m_updateInterval, 600s);
    EXPECT_EQ(report.m_ceiling, -100);
    EXPECT_EQ(report.m_dewpoint, -100.0);
    EXPECT_EQ(report.m_temperature, -100.0);
    EXPECT_EQ(report.m_windDirection, -1.0);
    EXPECT_EQ(report.m_windSpeed, -1.0);
    EXPECT_EQ(report.m_visibility, -1.0);
    EXPECT_EQ(report.m_windGust, 0.0);
    EXPECT_EQ(report.m_observedAt, Clock::time_point{});
    EXPECT_EQ(report.m_stationFlags, 0);
    EXPECT_EQ(report.downloadAt, Clock::time_point{});
    EXPECT_FALSE(report.HasCurrentData());
    EXPECT_FALSE(report.HasBasicData());
}

// ---- Values derived for the screens ----------------------------------------

WeatherReport Observed(double temperature, double dewpoint, double speed, double direction)
{
    // A report with no station, holding only the four inputs the derived values read; everything
    // else keeps its initial value.
    WeatherReport report;
    report.m_temperature = temperature;
    report.m_dewpoint = dewpoint;
    report.m_windSpeed = speed;
    report.m_windDirection = direction;
    return report;
}

// -10 C is 14 F. Calm, variable or missing wind returns that temperature unchanged. The speed is
// rounded half away from zero before use, so 1.4 counts as calm while 1.5 already gives a chill.
// Only exactly 400 means variable.
TEST(WeatherReportValues, WindChillUsesTheRoundedSpeed)
{
    struct Case
    {
        double celsius;
        double speed;
        double direction;
        int32_t chill;
    };
    const Case cases[] = {
        {-10, 10.4, 270, 1},  // V = 10
        {-10, 1.4, 270, 14},  // calm: the temperature, 14 F
        {-10, 1.5, 270, 11},  // 1.5 rounds to 2: the formula applies
        {-10, 20, 400, 14},   // variable wind: the temperature
        {-10, -1, -1, 14},    // missing wind
        {-20, 4.5, 90, -15},  // V = 5 (half away from zero); 4.5 itself would give -14
        {-20, 5.4, 90, -15},  // V = 5; 5.4 itself would give -16
        {0, 25.5, 90, 18},    // V = 26
        {-10, 30, 399, -7},   // 399 is a direction, not variable
    };
    for (const Case& c : cases)
    {
        // A dewpoint of -100 is passed because the wind chill must not depend on it.
        EXPECT_EQ(Observed(c.celsius, -100, c.speed, c.direction).GetWindChill(), c.chill)
            << c.celsius << " C, " << c.speed << " mph";
    }
}

// Above 79 F the heat index is always shown. At 77 F and 78.8 F it is shown only when it is above
// the temperature, so 78 at 77 F is shown and 78 at 78.8 F is not. At 75.2 F it is never shown.
TEST(WeatherReportValues, HeatIndexAndHumidity)
{
    struct Case
    {
        double celsius;
        double dewpoint;
        int32_t heatIndex;
        int32_t humidity;
        bool show;
    };
    const Case cases[] = {
        {32, 25, 102, 67, true},   // 89.6 F
        {35, 20, 101, 42, true},   // 95 F
        {30, 10, 84, 29, true},    // 86 F
        {27, 20, 84, 66, true},    // 80.6 F: above 79, always shown
        {25, 10, 78, 39, true},    // 77 F: heat index 78 is above 77 and above 77 F
        {25, 5, 76, 28, false},    // 77 F: heat index 76
        {26, 9, 78, 34, false},    // 78.8 F: heat index 78 is not above 78.8
        {24, 23, 0, 94, false},    // 75.2 F: never (heat index not checked)
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.celsius << " C dewpoint " << c.dewpoint);
        const WeatherReport report = Observed(c.celsius, c.dewpoint, 5, 90);
        // A zero in the table means the heat index is not checked for that row, only the humidity
        // and the show flag.
        if (c.heatIndex != 0)
        {
            EXPECT_EQ(report.GetHeatIndex(), c.heatIndex);
        }
        EXPECT_EQ(report.GetRelativeHumidity(), c.humidity);
        EXPECT_EQ(report.ShowHeatIndex(), c.show);
    }
    // Equal temperature and dewpoint must give 100 percent within rounding noise.
    EXPECT_NEAR(Observed(20, 20, 0, 0).ComputeRelativeHumidity(), 100.0, 1e-9);
    // A missing dewpoint or temperature, at either -100 or below it, turns the heat index off even
    // at 40 C.
    EXPECT_FALSE(Observed(40, -100, 0, 0).ShowHeatIndex());
    EXPECT_FALSE(Observed(-100, 20, 0, 0).ShowHeatIndex());
    EXPECT_FALSE(Observed(-150, -150, 0, 0).ShowHeatIndex());
    // A field without a number is missing too: no heat index of 0 at 95 F.
    EXPECT_FALSE(Observed(35, std::nan(""), 0, 0).ShowHeatIndex());
    EXPECT_FALSE(Observed(std::nan(""), 20, 0, 0).ShowHeatIndex());
}

// Sixteen-point sectors are 22.5 degrees wide; eight-point texts fold each in-between sector into
// its neighbour (NNE and ENE become NE). Most boundaries such as 11.25 stay with the lower sector,
// but 348.75 already counts as N. Negative values, values above 360 other than 400, and NaN give
// empty text.
TEST(WeatherReportValues, CompassTexts)
{
    struct Case
    {
        double direction;
        const char* sixteen;
        const char* eight;
    };
    const Case cases[] = {
        {0, "N", "N"},         {11.25, "N", "N"},       {11.26, "NNE", "NE"},   {33.75, "NNE", "NE"},
        {45, "NE", "NE"},      {60, "ENE", "NE"},       {78.75, "ENE", "NE"},   {90, "E", "E"},
        {112, "ESE", "SE"},    {135, "SE", "SE"},       {146.25, "SE", "SE"},   {150, "SSE", "SE"},
        {180, "S", "S"},       {200, "SSW", "SW"},      {225, "SW", "SW"},      {240, "WSW", "SW"},
        {270, "W", "W"},       {290, "WNW", "NW"},      {315, "NW", "NW"},      {330, "NNW", "NW"},
        {348.75, "N", "N"},    {348.7, "NNW", "NW"},    {360, "N", "N"},        {360.5, "", ""},
        {-1, "", ""},          {-0.1, "", ""},          {400, "VRB", "VRB"},    {399, "", ""},
        {std::nan(""), "", ""},
    };
    for (const Case& c : cases)
    {
        WeatherReport report;
        report.m_windDirection = c.direction;
        EXPECT_EQ(report.GetWindDirectionText(), c.sixteen) << c.direction;
        EXPECT_EQ(report.GetWindDirectionText8(), c.eight) << c.direction;
    }
}

TEST(WeatherReportValues, SpeedsVisibilityAndUsableData)
{
    struct Speed
    {
        double value;
        int32_t rounded;
    };
    // Speeds and gusts round half away from zero. Values past the int32 range clamp to its
    // maximum, and NaN gives 0.
    for (const Speed s : {Speed{2.5, 3}, Speed{2.49, 2}, Speed{-2.5, -3}, Speed{-1, -1}, Speed{0, 0},
                          Speed{1e12, INT32_MAX}, Speed{std::nan(""), 0}})
    {
        WeatherReport report;
        report.m_windSpeed = s.value;
        report.m_windGust = s.value;
        EXPECT_EQ(report.GetWindSpeed(), s.rounded) << s.value;
        EXPECT_EQ(report.GetWindGust(), s.rounded) << s.value;
    }

    struct Visibility
    {
        double value;
        int32_t decimals;
        const char* text;
    };
    // Zero or negative decimals drop the fraction without rounding (7.99 gives 7). Decimals are
    // limited so 1000 prints three places, and 1234.5678 at three places gives the six characters
    // 1234.5. At one or more places, halves round away from zero.
    const Visibility visibilities[] = {
        {10, 1, "10.0"}, {2.5, 0, "2"},   {2.5, -3, "2"},    {0.25, 2, "0.25"},   {1234.5678, 3, "1234.5"},
        {10, 1000, "10.000"}, {-1, 0, "-1"}, {7.99, 0, "7"}, {0.125, 1, "0.1"},
        // Halves at the shown decimal go away from zero, not to even.
        {0.25, 1, "0.3"}, {0.75, 1, "0.8"}, {0.35, 1, "0.4"}, {1.45, 1, "1.5"}, {0.125, 2, "0.13"},
        {0.24, 1, "0.2"},
    };
    for (const Visibility& v : visibilities)
    {
        WeatherReport report;
        report.m_visibility = v.value;
        EXPECT_EQ(report.GetVisibilityText(v.decimals), v.text) << v.value << " / " << v.decimals;
        // The numeric getter returns the stored value unchanged, whatever text precision was asked
        // for.
        EXPECT_EQ(report.GetVisibility(), v.value);
    }

    // Usable data: a valid time and one present value; never when bad,
    // expired or without an observation time.
    auto fresh = [] {
        WeatherReport report;
        report.m_badData = false;
        report.m_expiresAt = Clock::now() + 1h;
        report.m_observedAt = Clock::now() - 10min;
        return report;
    };
    WeatherReport report = fresh();
    EXPECT_FALSE(report.HasCurrentData());
    // -1 differs from the -100 sentinel, so an unlimited ceiling counts as a present value for
    // current data but not for basic data.
    report.m_ceiling = -1; // unlimited counts
    EXPECT_TRUE(report.HasCurrentData());
    EXPECT_FALSE(report.HasBasicData());
    // Without an observation time nothing is current, even with a value present.
    report.m_observedAt = Clock::time_point{};
    EXPECT_FALSE(report.HasCurrentData());

    struct Present
    {
        const char* name;
        std::function<void(WeatherReport&)> set;
        bool current;
        bool basic;
    };
    // Each row sets one value away from its sentinel. Current data accepts any of them but a gust
    // alone. Basic data accepts only icon, temperature or wind speed.
    const Present present[] = {
        {"pressure", [](WeatherReport& r) { r.m_pressure = "30.01"; }, true, false},
        {"icon", [](WeatherReport& r) { r.m_icon = "Fog"; }, true, true},
        {"dewpoint", [](WeatherReport& r) { r.m_dewpoint = -99.9; }, true, false},
        {"temperature", [](WeatherReport& r) { r.m_temperature = -99.9; }, true, true},
        {"visibility", [](WeatherReport& r) { r.m_visibility = 0; }, true, false},
        {"wind", [](WeatherReport& r) { r.m_windSpeed = 0; }, true, true},
        {"gust only", [](WeatherReport& r) { r.m_windGust = 30; }, false, false},
    };
    for (const Present& p : present)
    {
        WeatherReport r = fresh();
        p.set(r);
        EXPECT_EQ(r.HasCurrentData(), p.current) << p.name;
        EXPECT_EQ(r.HasBasicData(), p.basic) << p.name;
        // The bad flag and a past expiry must each veto both checks, whatever value is present.
        r.m_badData = true;
        EXPECT_FALSE(r.HasCurrentData()) << p.name;
        EXPECT_FALSE(r.HasBasicData()) << p.name;
        r.m_badData = false;
        r.m_expiresAt = Clock::now() - 1s;
        EXPECT_FALSE(r.HasCurrentData()) << p.name;
        EXPECT_FALSE(r.HasBasicData()) << p.name;
    }
}

// ---- Saved form ------------------------------------------------------------

TEST(WeatherReportSavedForm, LayoutAndRoundTrip)
{
    std::string station = "KBOS";
    // Every saved field is set to a value different from its initial one, so a field that is
    // skipped on saving or loading shows up in the comparisons below.
    WeatherReport report(&station);
    report.m_updateInterval = 600s;
    // The extra 250 ms must vanish: the saved layout holds whole seconds, as the reload check
    // further down shows.
    report.downloadAt = At(1704110400) + 250ms;
    report.m_expiresAt = At(1704114000);
    report.m_rawData = "raw";
    report.m_badData = false;
    report.m_ldlConditions = "Light Snow";
    report.m_conditions = "Light Snow Fog";
    report.m_icon = "Snow";
    report.m_tableConditions = "Lgt Snow";
    report.m_pressure = "29.92";
    report.m_extraText1 = "x1";
    report.m_pressureTendency = "F";
    report.m_extraText2 = "x2";
    report.m_ceiling = -1;
    report.m_dewpoint = -4.5;
    report.m_windDirection = 400;
    report.m_temperature = -2.25;
    report.m_windSpeed = 8;
    report.m_windGust = 0;
    report.m_visibility = 0.5;
    report.m_observedAt = At(1704109800);
    report.m_stationFlags = 0x00FF; // not saved
    report.m_batchIndex = 7;        // not saved

    // The same report is saved twice into one archive to check that the second copy writes no
    // class versions.
    const std::string saved = feedtest::Saved(report, report);

    ReportRecord record;
    record.intervalSeconds = 600;
    record.downloadAt = 1704110400;
    record.expiresAt = 1704114000;
    record.rawData = "raw";
    record.ldlConditions = "Light Snow";
    record.conditions = "Light Snow Fog";
    record.icon = "Snow";
    record.tableConditions = "Lgt Snow";
    record.pressure = "29.92";
    record.extraText1 = "x1";
    record.pressureTendency = "F";
    record.extraText2 = "x2";
    record.ceiling = -1;
    record.dewpoint = -4.5;
    record.windDirection = 400;
    record.temperature = -2.25;
    record.windSpeed = 8;
    record.windGust = 0;
    record.visibility = 0.5;
    record.observedAt = 1704109800;
    ByteWriter expected;
    expected.ArchiveStart();
    testsupport::WriteReport(expected, record);
    // The second report is written with the same helper; the expected bytes are built the same way
    // for both.
    testsupport::WriteReport(expected, record); // class versions only once
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected.Data());

    WeatherReport loaded;
    WeatherReport second;
    // Flags and batch index are not in the saved form, so the reloaded report has their initial
    // values.
    feedtest::Load(saved, loaded, second);
    EXPECT_EQ(loaded.m_updateInterval, 600s);
    EXPECT_EQ(loaded.downloadAt, At(1704110400));
    EXPECT_EQ(loaded.m_expiresAt, report.m_expiresAt);
    EXPECT_EQ(loaded.m_rawData, "raw");
    EXPECT_FALSE(loaded.m_badData);
    EXPECT_EQ(loaded.m_ldlConditions, report.m_ldlConditions);
    EXPECT_EQ(loaded.m_conditions, report.m_conditions);
    EXPECT_EQ(loaded.m_icon, report.m_icon);
    EXPECT_EQ(loaded.m_tableConditions, report.m_tableConditions);
    EXPECT_EQ(loaded.m_pressure, report.m_pressure);
    EXPECT_EQ(loaded.m_extraText1, report.m_extraText1);
    EXPECT_EQ(loaded.m_pressureTendency, report.m_pressureTendency);
    EXPECT_EQ(loaded.m_extraText2, report.m_extraText2);
    EXPECT_EQ(loaded.m_ceiling, -1);
    EXPECT_EQ(loaded.m_dewpoint, -4.5);
    EXPECT_EQ(loaded.m_windDirection, 400);
    EXPECT_EQ(loaded.m_temperature, -2.25);
    EXPECT_EQ(loaded.m_windSpeed, 8);
    EXPECT_EQ(loaded.m_windGust, 0);
    EXPECT_EQ(loaded.m_visibility, 0.5);
    EXPECT_EQ(loaded.m_observedAt, report.m_observedAt);
    EXPECT_EQ(loaded.m_stationFlags, 0);
    EXPECT_EQ(loaded.m_batchIndex, 0u);
    EXPECT_EQ(second.m_icon, "Snow");
}

// Each buffer claims a raw-data length far beyond the 100 bytes that follow. Loading must throw
// the archive exception rather than allocate the claimed size.
TEST(WeatherReportSavedForm, DamagedLengthsFailWithoutHugeAllocations)
{
    // A saved report whose raw-data or text length claims far more than the
    // input holds: the archive error, not an allocation of that size.
    for (uint64_t length : {uint64_t(1) << 34, uint64_t(1) << 62, ~uint64_t(0)})
    {
        ByteWriter writer;
        writer.ArchiveStart().ClassVersion("WeatherReport", 1).ClassVersion("DownloadableData", 1);
        // Interval 600, two zero time points, then the false length and only 100 filler bytes.
        writer.I64(600).TimePoint(0).TimePoint(0).U64(length).Fill(100, 'x');
        const std::vector<uint8_t>& bytes = writer.Data();
        WeatherReport loaded;
        EXPECT_THROW(feedtest::Load(std::string(bytes.begin(), bytes.end()), loaded), cereal::Exception) << length;
    }
}

} // namespace
