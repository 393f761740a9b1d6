// Month-to-date precipitation: the request, the sum of the daily values,
// failures and the saved form.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "FeedTestHelpers.h"
#include "StaticServerEnvironment.h"
#include "feeds/PrecipData.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;

namespace {

// Request path that the static server serves and records; built URLs are compared as the server's
// base URL plus this path, a question mark and the query.
const std::string DailyPath = "/cgi-bin/request/daily.py";

// Reads a file from the precip fixture folder through the shared static-server environment.
std::string Fixture(const std::string& name)
{
    return StaticServerEnvironment::Fixture("precip/" + name);
}

using feedtest::LogHas;

// A captive portal's sign-in page, sent whole on one line with a success
// status: its styles and scripts hold more commas than a table's header.
const char* const PortalPage =
    "<!DOCTYPE html><html><head><meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
    "<style>body{font-family:Arial,Helvetica,sans-serif}h1,h2,p{margin:0}</style>"
    "<script>var steps=[1,2,3];</script></head><body><p>Sign in to continue</p></body></html>\n";

// The ASCII text in UTF-16, little-endian after its byte-order mark.
std::string Utf16(const std::string& text)
{
    // FF FE is the little-endian byte-order mark; each ASCII byte is then followed by a zero byte,
    // so "a," becomes FF FE 61 00 2C 00. Non-ASCII input would not give valid UTF-16.
    std::string wide = "\xFF\xFE";
    for (const char c : text)
    {
        wide.push_back(c);
        wide.push_back('\0');
    }
    return wide;
}

// The station fields a current-conditions city owns.
struct Station
{
    // PrecipData is given pointers to these fields, so a Station must outlive any PrecipData built
    // from it. The defaults KDSM, IA and 'A' give network IA_ASOS and station DSM in the request.
    std::string id = "KDSM";
    std::string state = "IA";
    char type = 'A';
};

class PrecipDataTest : public StaticServerTest
{
protected:
    // Logging goes to memory and is cleared first, so LogHas sees only lines written by this test.
    void SetUp() override
    {
        StaticServerTest::SetUp();
        LogToMemory() = true;
        LogClearMemory();
    }

    // Update starts the transfer, Pump delivers the server's reply, and ProcessDownload consumes
    // it; ProcessDownload before Pump would find no reply.
    static void Download(PrecipData& precip)
    {
        precip.Update();
        WebDownload::Pump();
        precip.ProcessDownload();
    }
};

TEST_F(PrecipDataTest, SumsTheSeventhFieldOfEveryDay)
{
    // -1 is a sentinel: the loop below expects a rejected reply to leave the output untouched.
    double total = -1.0;
    // 0.10 + 0.25; M, T, 1 (no decimal point), -0.50 (a sign) and a short
    // line add nothing; carriage returns are gone before the sum.
    std::string reply = Fixture("daily.csv");
    std::erase(reply, '\r');
    ASSERT_TRUE(PrecipData::SumReply(reply, total));
    EXPECT_NEAR(total, 0.35, 1e-12);

    struct Case
    {
        const char* what;
        std::string text;
        bool table;
        double total;
    };
    // A table is recognised by its header, not by commas: the HTML, JSON and portal pages all hold
    // commas yet are refused. "1000.5" is accepted as a table but adds 0. The thirty-decimal value
    // sums to 1.0 within the tolerance. A UTF-8 byte-order mark is skipped, while UTF-16 text is
    // refused.
    const Case cases[] = {
        {"header only (the first of the month before any report)", "a,b,c,d,e,f,precip_in\n", true, 0.0},
        {"a value with thirty decimals", "a,b,c,d,e,f,g\nx,x,x,x,x,x,1.000000000000000000000000000001\n", true, 1.0},
        {"four digits before the point", "a,b,c,d,e,f,g\nx,x,x,x,x,x,1000.5\n", true, 0.0},
        {"an error page sent with success", "<html><body>Internal error, try later</body></html>\n", false, 0.0},
        {"a one-line message", "ERROR: unknown network\n", false, 0.0},
        {"a byte-order mark before the header",
         "\xEF\xBB\xBFstation,day,a,b,c,d,precip_in\nDSM,2024-01-01,1,2,3,4,0.10\n", true, 0.10},
        {"a page on one line, commas and all", PortalPage, false, 0.0},
        {"an error in JSON",
         "{\"detail\":[{\"type\":\"missing\",\"loc\":[\"query\",\"network\"],\"msg\":\"Field required\"},"
         "{\"type\":\"missing\",\"loc\":[\"query\",\"stations\"],\"msg\":\"Field required\"}]}\n",
         false, 0.0},
        {"the table in UTF-16", Utf16("station,day,a,b,c,d,precip_in\nDSM,2024-01-01,1,2,3,4,0.10\n"), false, 0.0},
    };
    for (const Case& c : cases)
    {
        double sum = -1.0;
        EXPECT_EQ(PrecipData::SumReply(c.text, sum), c.table) << c.what;
        // Refused replies must leave sum at -1.0, so a failed parse can never overwrite a total.
        if (c.table)
            EXPECT_NEAR(sum, c.total, 1e-12) << c.what;
        else
            EXPECT_EQ(sum, -1.0) << c.what;
    }
}

TEST_F(PrecipDataTest, RequestCoversTheMonthToDate)
{
    struct Case
    {
        const char* id;
        const char* state;
        char type;
        DateTime today;
        std::string query;
    };
    // The network is the state plus "_ASOS", except type 'W' in Iowa, which gives AWOS. 'W' in
    // Minnesota and a '\0' type both keep the state form. The leading K is dropped from the
    // station. The range runs from day 1 to today, so 2023-12-31 gives day1=1 and day2=31.
    const Case cases[] = {
        {"KDSM", "IA", 'A', DateTime(2024, 3, 1),
         "network=IA_ASOS&stations=DSM&year1=2024&month1=3&day1=1&year2=2024&month2=3&day2=1"},
        {"KIKV", "IA", 'W', DateTime(2023, 12, 31),
         "network=AWOS&stations=IKV&year1=2023&month1=12&day1=1&year2=2023&month2=12&day2=31"},
        {"KMSP", "MN", 'W', DateTime(2024, 11, 9),
         "network=MN_ASOS&stations=MSP&year1=2024&month1=11&day1=1&year2=2024&month2=11&day2=9"},
        {"KOMA", "NE", '\0', DateTime(2024, 7, 15),
         "network=NE_ASOS&stations=OMA&year1=2024&month1=7&day1=1&year2=2024&month2=7&day2=15"},
    };
    for (const Case& c : cases)
    {
        const std::string id = c.id;
        const std::string state = c.state;
        const char type = c.type;
        // The pointers refer to locals of this iteration; precip is used only inside it.
        const PrecipData precip(&id, &state, &type);
        EXPECT_EQ(precip.BuildRequestURL(c.today),
                  Server().BaseUrl() + DailyPath + "?" + c.query)
            << c.id;
    }
    EXPECT_EQ(PrecipData::GetNetwork("IA", 'W'), "AWOS");
    EXPECT_EQ(PrecipData::GetNetwork("MN", 'W'), "MN_ASOS");
    EXPECT_EQ(PrecipData::GetNetwork("IA", 'A'), "IA_ASOS");
}

TEST_F(PrecipDataTest, AcceptedReplySetsTotalMonthAndExpiry)
{
    Server().SetText(DailyPath, Fixture("daily.csv"));
    Station station;
    PrecipData precip(&station.id, &station.state, &station.type);
    EXPECT_EQ(precip.GetName(), "Monthly precip data for KDSM");
    // 43200 s is twelve hours, the same span later added to downloadAt to form m_expiresAt.
    EXPECT_EQ(precip.m_updateInterval, 43200s);

    Download(precip);

    const std::vector<std::string> requests = Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    const DateTime today = DateTime::Now();
    EXPECT_EQ(requests[0], DailyPath + "?network=IA_ASOS&stations=DSM&year1=" + std::to_string(today.year) +
                               "&month1=" + std::to_string(today.month) + "&day1=1&year2=" +
                               std::to_string(today.year) + "&month2=" + std::to_string(today.month) +
                               "&day2=" + std::to_string(today.day));
    EXPECT_FALSE(precip.IsBadData());
    EXPECT_NEAR(precip.m_total, 0.35, 1e-12);
    EXPECT_EQ(precip.m_monthName, today.GetMonthName());
    EXPECT_EQ(precip.m_expiresAt, precip.downloadAt + 12h);
    // Transfers are released once processed, so no download lingers after a reply is accepted.
    EXPECT_TRUE(precip.m_downloads.empty());
}

TEST_F(PrecipDataTest, FailedOrUnusableReplyKeepsTheOldTotal)
{
    struct Case
    {
        const char* what;
        int status;
        const char* body;
        std::string error;
    };
    // Status 0 sets no HTTP error, so the body arrives as a success and has to be refused by its
    // content, with the shorter error text.
    const Case cases[] = {
        {"server error", 500, "", "HTTP error 500"},
        {"missing script", 404, "", "HTTP error 404"},
        {"error page with success", 0, "<!DOCTYPE html>\n<html><body>Service down</body></html>\n",
         "Reply is not a daily-summary table"},
        {"captive portal with success", 0, PortalPage, "Reply is not a daily-summary table"},
    };
    for (const Case& c : cases)
    {
        Server().SetText(DailyPath, c.body);
        Server().SetHttpError(DailyPath, c.status);
        Station station;
        PrecipData precip(&station.id, &station.state, &station.type);
        // A prior total set by hand shows that a failed download leaves m_total as it was.
        precip.m_total = 1.25;
        LogClearMemory();
        Download(precip);

        EXPECT_EQ(Server().RequestCount(), 1u) << c.what;
        // The server is shared across cases, so its request log is cleared for the next case's
        // count of one.
        Server().ClearRequests();
        EXPECT_TRUE(precip.IsBadData()) << c.what;
        EXPECT_EQ(precip.m_total, 1.25) << c.what;
        EXPECT_EQ(precip.m_errorText, c.error) << c.what;
        EXPECT_TRUE(LogHas("Precip download failed: " + c.error)) << c.what;
        // The month name is filled in even when the download fails.
        EXPECT_FALSE(precip.m_monthName.empty()) << c.what;
        EXPECT_TRUE(precip.m_downloads.empty()) << c.what;
    }
}

TEST_F(PrecipDataTest, CodesOfTheWrongShapeSendNothing)
{
    Server().SetText(DailyPath, Fixture("daily.csv"));

    // An empty identifier: the standard-error note and no request.
    {
        Station station;
        station.id.clear();
        PrecipData precip(&station.id, &station.state, &station.type);
        // The message is compared exactly, including the absence of a trailing newline.
        testing::internal::CaptureStderr();
        Download(precip);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "PrecipData::InternalUpdate: ASOS id is an empty string, cannot download precip data!");
        EXPECT_TRUE(precip.IsBadData());
        EXPECT_EQ(precip.m_monthName, DateTime::Now().GetMonthName());
    }

    struct Case
    {
        std::string id;
        std::string state;
    };
    // Identifiers with query or path characters, a newline, a space, or three or five characters,
    // and states that are empty, four letters or hold '&', are all refused before any request. The
    // count after the loop checks that the empty-id case sent nothing either.
    const Case cases[] = {
        {"KDS&year1=1900", "IA"}, {"K/SM", "IA"}, {"KDSM\n", "IA"}, {"KDS", "IA"}, {"KDSMX", "IA"},
        {"K DS", "IA"},           {"KDSM", "I&"}, {"KDSM", ""},     {"KDSM", "IOWA"},
    };
    for (const Case& c : cases)
    {
        const char type = 'A';
        PrecipData precip(&c.id, &c.state, &type);
        Download(precip);
        EXPECT_TRUE(precip.IsBadData()) << c.id << " " << c.state;
        EXPECT_NE(precip.m_errorText.find("Invalid station identifier"), std::string::npos) << c.id;
    }
    EXPECT_EQ(Server().RequestCount(), 0u);

    // Null pointers read as empty codes.
    PrecipData unwired;
    EXPECT_EQ(unwired.GetName(), "Monthly precip data for ");
    testing::internal::CaptureStderr();
    Download(unwired);
    // The captured error text is discarded; capturing only keeps it out of the test output.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unwired.IsBadData());
    EXPECT_EQ(Server().RequestCount(), 0u);
}

TEST_F(PrecipDataTest, SavedFormRoundTrips)
{
    Station station;
    PrecipData precip(&station.id, &station.state, &station.type);
    precip.downloadAt = DateTime(2024, 1, 7, 8, 9, 10).timePoint;
    precip.m_expiresAt = precip.downloadAt + 12h;
    precip.m_badData = false;
    precip.m_total = 0.35;
    precip.m_monthName = "January";

    testsupport::ByteWriter expected;
    // Byte order of the saved form: class versions for PrecipData and then its base
    // DownloadableData, the update interval as 43200 seconds, the download and expiry times in
    // whole seconds since the epoch, the error text, the bad-data flag, the total as a double, and
    // the month name.
    expected.ArchiveStart()
        .ClassVersion("PrecipData", 1)
        .ClassVersion("DownloadableData", 1)
        .I64(43200)
        .TimePoint(DateTime(precip.downloadAt).SecondsSinceEpoch())
        .TimePoint(DateTime(precip.m_expiresAt).SecondsSinceEpoch())
        .Text("")
        .Bool(false)
        .F64(0.35)
        .Text("January");

    const std::string saved = feedtest::Saved(precip);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected.Data());

    // Loading into a fresh object wired to the same station shows that every saved field, the
    // interval included, comes back from the bytes.
    PrecipData loaded(&station.id, &station.state, &station.type);
    feedtest::Load(saved, loaded);
    EXPECT_EQ(loaded.m_updateInterval, 43200s);
    EXPECT_EQ(loaded.downloadAt, precip.downloadAt);
    EXPECT_EQ(loaded.m_expiresAt, precip.m_expiresAt);
    EXPECT_FALSE(loaded.IsBadData());
    EXPECT_EQ(loaded.m_total, 0.35);
    EXPECT_EQ(loaded.m_monthName, "January");
}

} // namespace
