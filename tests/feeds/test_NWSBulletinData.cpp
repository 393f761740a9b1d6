// Warning bulletins: parsing, ordering and the top bulletin, the poll against
// the loopback data server with replies built relative to now, failures that
// keep what is held, and the saved form.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/memory.hpp>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <zephra/BuildSettings.h>

#include "ByteWriter.h"
#include "FeedReplies.h"
#include "FeedTestHelpers.h"
#include "LoopbackEnvironment.h"
#include "ServerCrypto.h"
#include "feeds/Auth.h"
#include "feeds/NWSBulletinData.h"
#include "foundation/RegexOptions.h"

using namespace std::chrono_literals;
using testsupport::BulletinPiece;
using testsupport::ByteWriter;
using testsupport::Timestamp14;

namespace {

using Clock = std::chrono::system_clock;

using feedtest::At;
using feedtest::NowSeconds;

// 2024-01-01 12:00:00 UTC.
constexpr int64_t Noon2024 = 1704110400;

// ---- One bulletin ------------------------------------------------------------

TEST(NWSBulletinParsing, HeaderCodeTimesAndText)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool active;
        uint8_t category;
        uint64_t priority;
        std::string bulletinText;
    };
    const std::string noon = "20240101120000";
    const std::string one = "20240101130000";
    const Case cases[] = {
        {"lower-case code, padded text", "svr," + noon + "," + one + "\x01  Severe thunderstorm\twarning\nfor x  ",
         true, 1, 1704110400, "SEVERE THUNDERSTORM\tWARNING\nFOR X"},
        {"tornado: shift 3", "TOR," + noon + "," + one + "\x01tornado", true, 1, 13632883200u, "TORNADO"},
        {"flash flood: shift 1", "FFW," + noon + "," + one + "\x01x", true, 1, 3408220800u, "X"},
        {"extreme wind: shift 2", "EWW," + noon + "," + one + "\x01x", true, 1, 6816441600u, "X"},
        {"fire warning: shift 2", "FRW," + noon + "," + one + "\x01x", true, 1, 6816441600u, "X"},
        {"flood warning: shift 0", "FLW," + noon + "," + one + "\x01x", true, 1, 1704110400u, "X"},
        {"statement", "SPS," + noon + "," + one + "\x01\tspecial\t", true, 0, 1704110400u, "SPECIAL"},
        {"hurricane statement", "HLS," + noon + "," + one + "\x01x", true, 0, 1704110400u, "X"},
        {"text keeps further 0x01", "SVS," + noon + "," + one + "\x01" "a\x01" "b", true, 0, 1704110400u,
         "A\x01" "B"},
        {"unknown code", "XYZ," + noon + "," + one + "\x01  text  ", false, 0, 0, "  TEXT  "},
        {"code with blank", "SVR ," + noon + "," + one + "\x01x", false, 0, 0, "X"},
        {"two fields", "SVR," + noon + "\x01x", false, 0, 0, "X"},
        {"four fields", "SVR," + noon + "," + one + ",x\x01x", false, 0, 0, "X"},
        {"no 0x01", "SVR," + noon + "," + one + " text", false, 0, 0, ""},
        {"nothing after 0x01", "SVR," + noon + "," + one + "\x01", false, 0, 0, ""},
        {"empty header", std::string("\x01") + "text", false, 0, 0, ""},
        // Fields are not trimmed: a padded time reads as 1970.
        {"padded issue time", "SVR, " + noon + "," + one + "\x01x", true, 1, 0, "X"},
        // An issue time before 1970 ranks lowest too, not above every other.
        {"issued before 1970", "TOR,19691231235959," + one + "\x01x", true, 1, 0, "X"},
        {"issued at 1970", "FLW,19700101000000," + one + "\x01x", true, 1, 0, "X"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const NWSBulletinData bulletin(c.text);
        EXPECT_EQ(bulletin.m_active, c.active);
        EXPECT_EQ(bulletin.m_category, c.category);
        EXPECT_EQ(bulletin.m_priority, c.priority);
        EXPECT_EQ(bulletin.m_text, c.bulletinText);
    }

    const NWSBulletinData svr("svr," + noon + "," + one + "\x01x");
    EXPECT_EQ(svr.m_issued, At(Noon2024));
    EXPECT_EQ(svr.m_expires, At(Noon2024 + 3600));
    // Its hour has passed: parsed as active, but not active now.
    EXPECT_FALSE(svr.IsActive());

    const NWSBulletinData empty;
    EXPECT_EQ(empty.m_text, "");
    EXPECT_FALSE(empty.m_active);
    EXPECT_EQ(empty.m_issued, Clock::time_point::min());
    EXPECT_EQ(empty.m_expires, Clock::time_point::min());
    EXPECT_EQ(empty.m_priority, 0u);
    EXPECT_FALSE(empty.IsActive());
}

TEST(NWSBulletinParsing, ProductTable)
{
    const char* codes[] = {"FFS", "FFA", "FLS", "CFW", "NPW", "SPS", "WSW", "RFW", "SVS", "FSS",
                           "HLS", "EWW", "FFW", "FLW", "FRW", "SMW", "SQW", "SVR", "TOR"};
    const uint8_t shifts[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 2, 0, 0, 0, 3};
    for (uint8_t i = 0; i < 19; ++i)
    {
        const uint8_t type = NWSBulletinData::ProductToType(codes[i]);
        EXPECT_EQ(type, i + 1) << codes[i];
        uint8_t category = 9;
        EXPECT_TRUE(NWSBulletinData::TypeToCategory(type, category));
        EXPECT_EQ(category, i >= 11 ? 1 : 0) << codes[i];
        EXPECT_EQ(NWSBulletinData::TypePriority(type), shifts[i]) << codes[i];
    }
    EXPECT_EQ(NWSBulletinData::ProductToType("tor"), 0); // compared after upper-casing the bulletin
    EXPECT_EQ(NWSBulletinData::ProductToType(""), 0);
    uint8_t category = 7;
    EXPECT_FALSE(NWSBulletinData::TypeToCategory(0, category));
    EXPECT_FALSE(NWSBulletinData::TypeToCategory(20, category));
    EXPECT_EQ(category, 7);
}

TEST(NWSBulletinParsing, HeaderSplitIsTheFullMatchOfHeaderAndText)
{
    // The split gives what a full match of "(?si)(.+?)\x01(.+?)" gives, the
    // expression that the bulletins were once read with.
    static const RE2 reference("(?si)(.+?)\\x01(.+?)", ByteRegexOptions());
    struct Case
    {
        std::string bulletin;
        bool splits;
        std::string header;
        std::string text;
    };
    const std::string soh(1, '\x01');
    const Case cases[] = {
        {"SVR,20240101120000,20240101130000" + soh + "TEXT", true, "SVR,20240101120000,20240101130000", "TEXT"},
        {"H" + soh + "A" + soh + "B", true, "H", "A" + soh + "B"}, // later 0x01 bytes belong to the text
        {"H" + soh + soh, true, "H", soh},
        {soh + "H" + soh + "T", true, soh + "H", "T"}, // the header takes at least one byte
        {soh + soh + "T", true, soh, "T"},
        {soh + soh + soh, true, soh, soh},
        {"H\nX" + soh + "LINE 1\nLINE 2\n", true, "H\nX", "LINE 1\nLINE 2\n"}, // line feeds on both sides
        {std::string("H\0", 2) + soh + std::string("\0\xff", 2), true, std::string("H\0", 2),
         std::string("\0\xff", 2)},
        {"H" + soh, false, "", ""},       // nothing after the split
        {soh + "T", false, "", ""},       // nothing before it
        {soh, false, "", ""},
        {soh + soh, false, "", ""},
        {"NO SPLIT AT ALL", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bulletin));
        std::string header = "unchanged";
        std::string text = "unchanged";
        EXPECT_EQ(NWSBulletinData::SplitHeader(c.bulletin, header, text), c.splits);
        std::string expectedHeader;
        std::string expectedText;
        ASSERT_EQ(RE2::FullMatch(c.bulletin, reference, &expectedHeader, &expectedText), c.splits);
        if (c.splits)
        {
            EXPECT_EQ(header, c.header);
            EXPECT_EQ(text, c.text);
            EXPECT_EQ(header, expectedHeader);
            EXPECT_EQ(text, expectedText);
        }
    }

    // Every text of up to eight bytes from 'A', 0x01 and a line feed.
    const char alphabet[] = {'A', '\x01', '\n'};
    std::vector<std::string> texts = {""};
    for (size_t length = 1, first = 0; length <= 8; ++length)
    {
        const size_t end = texts.size();
        for (size_t i = first; i < end; ++i)
        {
            for (const char byte : alphabet)
                texts.push_back(texts[i] + byte);
        }
        first = end;
    }
    for (const std::string& bulletin : texts)
    {
        std::string header;
        std::string text;
        std::string expectedHeader;
        std::string expectedText;
        const bool splits = NWSBulletinData::SplitHeader(bulletin, header, text);
        ASSERT_EQ(splits, RE2::FullMatch(bulletin, reference, &expectedHeader, &expectedText))
            << testing::PrintToString(bulletin);
        if (splits)
        {
            ASSERT_EQ(header, expectedHeader) << testing::PrintToString(bulletin);
            ASSERT_EQ(text, expectedText) << testing::PrintToString(bulletin);
        }
    }
}

TEST(NWSBulletinParsing, Timestamps)
{
    struct Case
    {
        std::string text;
        int64_t seconds;
    };
    const Case cases[] = {
        {"20240101120000", Noon2024},
        {"19700101000000", 0},
        {"20240229235959", 1709251199},
        {"", 0},
        {"2024010112000", 0},    // 13 digits
        {"202401011200000", 0},  // 15 digits
        {"2024010112000a", 0},
        {" 20240101120000", 0},
        {"20241301000000", 1735689600}, // month 13: January of the next year
        {"20240100000000", 1703980800}, // day 0: the last day of the month before
        // Beyond the clock's range the time would wrap to an unrelated one.
        {"99999999999999", 0},
        {"30000101000000", 0},
        {"16000101000000", 0},
        {"22620411234716", 9223372036}, // the clock's last second
    };
    for (const Case& c : cases)
        EXPECT_EQ(NWSBulletinData::ParseTimestamp(c.text), At(c.seconds)) << c.text;

    EXPECT_EQ(NWSBulletinData::FormatTimestamp(Clock::time_point{}), "19700101000000");
    EXPECT_EQ(NWSBulletinData::FormatTimestamp(At(Noon2024) + 999ms), "20240101120000");
    EXPECT_EQ(NWSBulletinData::FormatTimestamp(At(1709251199)), "20240229235959");
    EXPECT_EQ(NWSBulletinData::FormatTimestamp(At(NowSeconds())), Timestamp14(NowSeconds()).substr(0, 14));
}

TEST(NWSBulletinParsing, ActiveBulletinsRankAboveInactiveOnes)
{
    const int64_t now = NowSeconds();
    auto make = [&](const char* code, int64_t issued, int64_t expires) {
        return NWSBulletinData(BulletinPiece(code, issued, expires, "x"));
    };
    const NWSBulletinData oldActive = make("SVR", now - 3600, now + 3600);
    const NWSBulletinData newActive = make("SVR", now - 60, now + 3600);
    const NWSBulletinData expiredTornado = make("TOR", now - 60, now - 1);
    const NWSBulletinData sameAsOld = make("SVR", now - 3600, now + 7200);

    EXPECT_TRUE(oldActive < newActive);
    EXPECT_FALSE(oldActive > newActive);
    EXPECT_FALSE(oldActive >= newActive);
    EXPECT_TRUE(newActive > oldActive);
    EXPECT_TRUE(newActive >= oldActive);
    // An inactive bulletin ranks below whatever its priority.
    ASSERT_GT(expiredTornado.m_priority, newActive.m_priority);
    EXPECT_TRUE(expiredTornado < oldActive);
    EXPECT_FALSE(expiredTornado > oldActive);
    EXPECT_FALSE(expiredTornado >= oldActive);
    EXPECT_FALSE(oldActive < expiredTornado);
    EXPECT_TRUE(oldActive > expiredTornado);
    EXPECT_TRUE(oldActive >= expiredTornado);
    // Same state and priority: neither is less, both are >=.
    EXPECT_FALSE(oldActive < sameAsOld);
    EXPECT_FALSE(sameAsOld < oldActive);
    EXPECT_TRUE(oldActive >= sameAsOld);
    EXPECT_FALSE(oldActive > sameAsOld);
}

// ---- The poll ------------------------------------------------------------------

struct BulletinServer
{
    std::mutex mutex;
    // Builds the reply body for a request; answered with status 200.
    std::function<std::vector<uint8_t>(const testsupport::DataRequest&)> reply;
    std::vector<testsupport::DataRequest> requests;
};

BulletinServer& Bulletins()
{
    static BulletinServer server;
    return server;
}

class NWSBulletinPollTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Server().AddRoute("cwa", testsupport::BulletinRoute([](const testsupport::DataRequest& request) {
            BulletinServer& server = Bulletins();
            std::lock_guard<std::mutex> lock(server.mutex);
            server.requests.push_back(request);
            return testsupport::Ok(server.reply(request));
        }));
    }

    void SetUp() override
    {
        Server().ClearFaults();
        Server().ClearRequests();
        SetReply({});
        {
            std::lock_guard<std::mutex> lock(Bulletins().mutex);
            Bulletins().requests.clear();
        }
        m_auth.SetClientSecret(BuildSettings::ClientSecret);
        PublishAuth(&m_auth);
        NWSBulletinData::SetLocation(&m_state, &m_office, &m_zone, &m_fips);
        NWSBulletinData::ClearAll();
        NWSBulletinData::ResetUpdate();
    }

    void TearDown() override
    {
        NWSBulletinData::SetClockSource(nullptr);
        NWSBulletinData::ClearAll();
        NWSBulletinData::ResetUpdate();
        NWSBulletinData::SetLocation(nullptr, nullptr, nullptr, nullptr);
        PublishAuth(nullptr);
    }

    static testsupport::DataServer& Server() { return LoopbackEnvironment::Server(); }

    // Answers with a stamp of now and the given pieces, built per request.
    static void SetReply(std::function<std::vector<std::string>()> pieces)
    {
        std::lock_guard<std::mutex> lock(Bulletins().mutex);
        Bulletins().reply = [pieces](const testsupport::DataRequest&) {
            return testsupport::BulletinReply(Timestamp14(NowSeconds()),
                                              pieces ? pieces() : std::vector<std::string>{});
        };
    }

    static void SetRawReply(std::function<std::vector<uint8_t>(const testsupport::DataRequest&)> reply)
    {
        std::lock_guard<std::mutex> lock(Bulletins().mutex);
        Bulletins().reply = std::move(reply);
    }

    static std::vector<testsupport::DataRequest> Requests()
    {
        std::lock_guard<std::mutex> lock(Bulletins().mutex);
        return Bulletins().requests;
    }

    // One poll as the download thread runs it after a reset.
    static void Poll()
    {
        NWSBulletinData::ResetUpdate();
        int steps = 0;
        while (!NWSBulletinData::IsUpdateDone() && steps++ < 4)
        {
            NWSBulletinData::Update();
            if (WebDownload::AnyActive())
                WebDownload::Pump();
        }
        EXPECT_TRUE(NWSBulletinData::IsUpdateDone());
    }

    static size_t Held() { return NWSBulletinData::GetBulletins().size(); }

    Auth m_auth;
    std::string m_state = "MA";
    std::string m_office = "BOX";
    std::string m_zone = "005";
    std::string m_fips = "025";
};

TEST_F(NWSBulletinPollTest, PollAddsActiveBulletinsAndMovesTheAfterTime)
{
    const int64_t now = NowSeconds();
    SetReply([now] {
        return std::vector<std::string>{
            BulletinPiece("SVR", now - 600, now + 3600, "  severe thunderstorm warning\nuntil 5 pm  "),
            BulletinPiece("FLW", now - 7200, now - 60, "expired flood warning"),
            BulletinPiece("XYZ", now - 60, now + 3600, "unknown product"),
            BulletinPiece("SPS", now - 60, now + 3600, "special weather statement"),
            "SVR,broken header\x01text",
            "no separator at all",
        };
    });
    Poll();

    const std::vector<testsupport::DataRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].payload, "cwa=BOX&zone=005&fips=025&st=MA&after=19700101000000");
    EXPECT_EQ(Server().RejectedCount(), 0u);

    EXPECT_EQ(Held(), 2u);
    EXPECT_GE(NWSBulletinData::GetAfterTime(), At(now));
    const std::shared_ptr<NWSBulletinData> top = NWSBulletinData::GetTopBulletin();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->m_category, NWSBulletinData::CategoryWarning);
    EXPECT_EQ(top->m_text, "SEVERE THUNDERSTORM WARNING\nUNTIL 5 PM");
    EXPECT_EQ(top->m_priority, static_cast<uint64_t>(now - 600));
    EXPECT_TRUE(top->IsActive());

    // The next request carries the server's stamp.
    const std::string stamp = NWSBulletinData::FormatTimestamp(NWSBulletinData::GetAfterTime());
    Poll();
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[1].payload, "cwa=BOX&zone=005&fips=025&st=MA&after=" + stamp);
    // The same bulletins again: nothing doubles.
    EXPECT_EQ(Held(), 2u);

    // ClearAll asks for everything again.
    NWSBulletinData::ClearAll();
    EXPECT_EQ(Held(), 0u);
    EXPECT_FALSE(NWSBulletinData::GetTopBulletin());
    Poll();
    EXPECT_EQ(Requests().back().payload, "cwa=BOX&zone=005&fips=025&st=MA&after=19700101000000");
}

TEST_F(NWSBulletinPollTest, AfterTimeFollowsTheFirstPiece)
{
    SetRawReply([](const testsupport::DataRequest&) {
        return testsupport::BulletinReply("20240101120000", {});
    });
    Poll();
    EXPECT_EQ(NWSBulletinData::GetAfterTime(), At(Noon2024));
    EXPECT_EQ(Held(), 0u);
    Poll();
    EXPECT_EQ(Requests().back().params.find("after")->second, "20240101120000");

    // A first piece that is no time stamp puts the after time back to 1970.
    for (const std::string& first : {std::string(), std::string("2024"), std::string("garbage")})
    {
        SetRawReply([](const testsupport::DataRequest&) {
            return testsupport::BulletinReply("20240101120000", {});
        });
        Poll();
        ASSERT_EQ(NWSBulletinData::GetAfterTime(), At(Noon2024));
        SetRawReply([first](const testsupport::DataRequest&) { return testsupport::BulletinReply(first, {}); });
        Poll();
        EXPECT_EQ(NWSBulletinData::GetAfterTime(), Clock::time_point{}) << first;
    }
}

TEST_F(NWSBulletinPollTest, TopBulletinIsTheHighestActiveWarning)
{
    const int64_t now = NowSeconds();
    std::vector<std::string> pieces = {
        BulletinPiece("FLW", now - 60, now + 3600, "flood warning issued later"),
        BulletinPiece("FFW", now - 3600, now + 3600, "flash flood warning"),
        BulletinPiece("SPS", now - 10, now + 3600, "statement"),
        BulletinPiece("HLS", now, now + 3600, "newest statement"),
    };
    SetReply([&pieces] { return pieces; });
    Poll();
    ASSERT_EQ(Held(), 4u);
    // A flash-flood warning outranks a flood warning issued an hour later.
    std::shared_ptr<NWSBulletinData> top = NWSBulletinData::GetTopBulletin();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->m_text, "FLASH FLOOD WARNING");

    // A tornado warning outranks everything; the top bulletin is a copy.
    pieces.push_back(BulletinPiece("TOR", now - 3000, now + 3600, "tornado warning"));
    Poll();
    top = NWSBulletinData::GetTopBulletin();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->m_text, "TORNADO WARNING");
    top->m_text = "changed";
    EXPECT_EQ(NWSBulletinData::GetTopBulletin()->m_text, "TORNADO WARNING");

    // Statements only: the newest statement.
    NWSBulletinData::ClearAll();
    pieces = {BulletinPiece("HLS", now, now + 3600, "newest statement"),
              BulletinPiece("SPS", now - 10, now + 3600, "statement")};
    Poll();
    top = NWSBulletinData::GetTopBulletin();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->m_category, NWSBulletinData::CategoryStatement);
    EXPECT_EQ(top->m_text, "NEWEST STATEMENT");
}

// The warning to crawl once a given one has ended: the highest active
// warning ranked below it, a blank one passed by; never a statement.
TEST_F(NWSBulletinPollTest, TheNextWarningBelowOneIsTheHighestWarningUnderIt)
{
    const int64_t now = NowSeconds();
    const std::vector<std::string> pieces = {
        BulletinPiece("TOR", now - 60, now + 3600, "tornado warning"),
        BulletinPiece("EWW", now - 120, now + 3600, "  "),
        BulletinPiece("FFW", now - 3600, now + 3600, "flash flood warning"),
        BulletinPiece("SVR", now - 30, now + 3600, "severe thunderstorm warning"),
        BulletinPiece("HLS", now, now + 3600, "newest statement"),
    };
    SetReply([&pieces] { return pieces; });
    Poll();
    ASSERT_EQ(Held(), pieces.size());
    std::shared_ptr<NWSBulletinData> shown = NWSBulletinData::GetTopBulletin();
    ASSERT_TRUE(shown);
    for (const char* next : {"FLASH FLOOD WARNING", "SEVERE THUNDERSTORM WARNING"})
    {
        shown = NWSBulletinData::GetTopWarningBelow(*shown);
        ASSERT_TRUE(shown) << next;
        EXPECT_EQ(shown->m_text, next);
    }
    EXPECT_FALSE(NWSBulletinData::GetTopWarningBelow(*shown));
}

// A bulletin whose text is nothing but blanks shows nothing: it is never the
// one chosen, so it hides neither a lower warning nor a statement.
TEST_F(NWSBulletinPollTest, ABulletinWithoutTextIsNeverTheTop)
{
    const int64_t now = NowSeconds();
    struct Case
    {
        const char* name;
        std::vector<std::string> pieces;
        const char* top; // null: none
    };
    const Case cases[] = {
        {"blank tornado warning over a warning",
         {BulletinPiece("TOR", now - 10, now + 3600, "   "),
          BulletinPiece("SVR", now - 600, now + 3600, "severe thunderstorm warning")},
         "SEVERE THUNDERSTORM WARNING"},
        {"blank warning over a statement",
         {BulletinPiece("SVR", now - 10, now + 3600, " \t "),
          BulletinPiece("SPS", now - 600, now + 3600, "special weather statement")},
         "SPECIAL WEATHER STATEMENT"},
        {"newer blank statement",
         {BulletinPiece("HLS", now - 10, now + 3600, "  "),
          BulletinPiece("SPS", now - 600, now + 3600, "special weather statement")},
         "SPECIAL WEATHER STATEMENT"},
        {"line feeds over a warning",
         {BulletinPiece("TOR", now - 10, now + 3600, " \n \n"),
          BulletinPiece("SVR", now - 600, now + 3600, "severe thunderstorm warning")},
         "SEVERE THUNDERSTORM WARNING"},
        {"nothing but blanks",
         {BulletinPiece("TOR", now - 10, now + 3600, " "), BulletinPiece("SPS", now - 10, now + 3600, "\n")},
         nullptr},
    };
    for (const Case& c : cases)
    {
        NWSBulletinData::ClearAll();
        SetReply([&c] { return c.pieces; });
        Poll();
        ASSERT_EQ(Held(), c.pieces.size()) << c.name;
        const std::shared_ptr<NWSBulletinData> top = NWSBulletinData::GetTopBulletin();
        if (c.top == nullptr)
        {
            EXPECT_FALSE(top) << c.name;
            continue;
        }
        ASSERT_TRUE(top) << c.name;
        EXPECT_EQ(top->m_text, c.top) << c.name;
    }
}

TEST_F(NWSBulletinPollTest, DistinctBulletinsOfOnePriorityAreAllKept)
{
    const int64_t now = NowSeconds();
    SetReply([now] {
        return std::vector<std::string>{
            BulletinPiece("SVR", now - 60, now + 3600, "warning for the north"),
            BulletinPiece("SVR", now - 60, now + 3600, "warning for the south"),
            BulletinPiece("SVR", now - 60, now + 3600, "warning for the north"), // sent twice
        };
    });
    Poll();
    const std::vector<NWSBulletinData> held = NWSBulletinData::GetBulletins();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].m_priority, held[1].m_priority);
    EXPECT_NE(held[0].m_text, held[1].m_text);
    ASSERT_TRUE(NWSBulletinData::GetTopBulletin());
}

// A reply may carry any number of bulletins: the set keeps the most
// important ones, by its own order, and says so in the log.
TEST_F(NWSBulletinPollTest, TheSetKeepsTheMostImportantFew)
{
    const int64_t now = NowSeconds();
    const size_t sent = NWSBulletinData::MaxBulletins + 44;
    SetReply([now, sent] {
        std::vector<std::string> pieces;
        // Statements issued one second apart, oldest first, and one tornado
        // warning among the oldest.
        for (size_t i = 0; i < sent; ++i)
        {
            const int64_t issued = now - 100000 + static_cast<int64_t>(i);
            pieces.push_back(BulletinPiece("SPS", issued, now + 3600, "statement " + std::to_string(i)));
        }
        pieces.push_back(BulletinPiece("TOR", now - 100000, now + 3600, "tornado warning"));
        return pieces;
    });
    LogClearMemory();
    LogToMemory() = true;
    Poll();
    LogToMemory() = false;

    const std::vector<NWSBulletinData> held = NWSBulletinData::GetBulletins();
    ASSERT_EQ(held.size(), NWSBulletinData::MaxBulletins);
    // The 45 oldest statements went; the newest statements and the warning stay.
    EXPECT_EQ(held.front().m_text, "STATEMENT 45");
    EXPECT_EQ(held[held.size() - 2].m_text, "STATEMENT " + std::to_string(sent - 1));
    EXPECT_EQ(held.back().m_text, "TORNADO WARNING");
    EXPECT_EQ(NWSBulletinData::GetTopBulletin()->m_text, "TORNADO WARNING");
    EXPECT_TRUE(feedtest::LogHas(
        "Bulletin poll: 301 received: 256 new, 45 not kept (only the 256 most important are held); 256 held"));
}

// A server may send time stamps beyond the clock's range in every piece of
// every reply: each read as none, and the poll says so in a few lines and
// its summary, not in a line per stamp.
TEST_F(NWSBulletinPollTest, StampsOutOfRangeAreCountedNotLoggedOneByOne)
{
    const int64_t now = NowSeconds();
    constexpr int Sent = 500;
    SetReply([now] {
        std::vector<std::string> pieces;
        for (int i = 0; i < Sent; ++i)
            pieces.push_back("SPS,99999999999999,30000101000000\x01statement " + std::to_string(i));
        pieces.push_back(BulletinPiece("SVR", now - 600, now + 3600, "severe thunderstorm warning"));
        return pieces;
    });
    LogClearMemory();
    LogToMemory() = true;
    Poll();
    LogToMemory() = false;

    const std::vector<std::string> lines = LogMemoryLines();
    EXPECT_LE(lines.size(), 30u);
    const auto count = [&lines](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("lies outside the representable range"), 0);
    EXPECT_EQ(count("Bulletin poll: bulletin 1 of the reply has a time stamp outside the representable range, "
                    "read as none"),
              1);
    EXPECT_TRUE(feedtest::LogHas("Bulletin poll: 501 received: 1 new, 500 expired, 500 with a time stamp out of "
                                 "range; 1 held"));
    // Read as none: the pieces expired long ago, the warning stands.
    EXPECT_EQ(Held(), 1u);
    EXPECT_EQ(NWSBulletinData::GetTopBulletin()->m_text, "SEVERE THUNDERSTORM WARNING");
}

// Any warning is chosen before any statement, so a full set gives up its
// statements first: a flood warning issued before a flood of newer statements
// has the priority class of those statements, but is still the one shown.
TEST_F(NWSBulletinPollTest, AFullSetDropsStatementsBeforeAnyWarning)
{
    const int64_t now = NowSeconds();
    const size_t statements = NWSBulletinData::MaxBulletins;
    SetReply([now, statements] {
        std::vector<std::string> pieces;
        pieces.push_back(BulletinPiece("FLW", now - 200000, now + 3600, "flood warning"));
        pieces.push_back(BulletinPiece("SVR", now - 200001, now + 3600, "severe thunderstorm warning"));
        for (size_t i = 0; i < statements; ++i)
        {
            const int64_t issued = now - 100000 + static_cast<int64_t>(i);
            pieces.push_back(BulletinPiece("SPS", issued, now + 3600, "statement " + std::to_string(i)));
        }
        return pieces;
    });
    Poll();

    const std::vector<NWSBulletinData> held = NWSBulletinData::GetBulletins();
    ASSERT_EQ(held.size(), NWSBulletinData::MaxBulletins);
    for (const char* warning : {"FLOOD WARNING", "SEVERE THUNDERSTORM WARNING"})
    {
        EXPECT_EQ(std::count_if(held.begin(), held.end(),
                                [warning](const NWSBulletinData& b) { return b.m_text == warning; }),
                  1)
            << warning;
    }
    // The two oldest statements made room.
    const auto oldest = [](const NWSBulletinData& b) { return b.m_text == "STATEMENT 0" || b.m_text == "STATEMENT 1"; };
    EXPECT_EQ(std::count_if(held.begin(), held.end(), oldest), 0);
    const std::shared_ptr<NWSBulletinData> top = NWSBulletinData::GetTopBulletin();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->m_text, "FLOOD WARNING");
}

TEST_F(NWSBulletinPollTest, OrderHoldsWhileABulletinExpiresInTheSet)
{
    // Held: a warning, a tornado warning that is about to expire and a later
    // tornado warning. The expiry falls while the next request is in flight,
    // so the expired one is still held when the same bulletins come again.
    const int64_t now = NowSeconds();
    const int64_t soon = now + 2;
    const std::vector<std::string> first = {
        BulletinPiece("SVR", now - 60, now + 3600, "severe"),
        BulletinPiece("TOR", now - 120, soon, "expiring tornado"),
        BulletinPiece("TOR", now - 30, now + 3600, "tornado"),
        BulletinPiece("SPS", now - 10, now + 3600, "statement"),
    };
    SetReply([first] { return first; });
    Poll();
    ASSERT_EQ(Held(), 4u);

    // Start the next request a second before the expiry; the reply comes a
    // second after it.
    while (Clock::now() < At(soon) - 1s)
        std::this_thread::sleep_for(20ms);
    Server().SetReplyDelay(2000ms);
    Poll();
    Server().ClearFaults();
    ASSERT_GT(Clock::now(), At(soon));

    const std::vector<NWSBulletinData> held = NWSBulletinData::GetBulletins();
    EXPECT_EQ(held.size(), 4u); // no bulletin twice
    for (const char* text : {"SEVERE", "TORNADO", "EXPIRING TORNADO", "STATEMENT"})
    {
        EXPECT_EQ(std::count_if(held.begin(), held.end(),
                                [text](const NWSBulletinData& b) { return b.m_text == text; }),
                  1)
            << text;
    }
    // The expired one is held until the next request, but never chosen.
    ASSERT_TRUE(NWSBulletinData::GetTopBulletin());
    EXPECT_EQ(NWSBulletinData::GetTopBulletin()->m_text, "TORNADO");

    // The next request drops what is no longer active.
    Poll();
    EXPECT_EQ(Held(), 3u);
}

TEST_F(NWSBulletinPollTest, StatementWinsOverAnExpiredWarning)
{
    const int64_t now = NowSeconds();
    SetReply([now] {
        return std::vector<std::string>{BulletinPiece("TOR", now - 60, now + 2, "short tornado warning"),
                                        BulletinPiece("SPS", now - 3600, now + 3600, "statement")};
    });
    Poll();
    ASSERT_EQ(NWSBulletinData::GetTopBulletin()->m_text, "SHORT TORNADO WARNING");
    while (Clock::now() <= At(now + 2))
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(Held(), 2u);
    const std::shared_ptr<NWSBulletinData> top = NWSBulletinData::GetTopBulletin();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->m_text, "STATEMENT");
}

// The local clock runs ahead of the server's (a clock set wrong, or one that
// NTP has not yet put right) and is then set back. While it runs ahead, a
// warning still in force looks expired: held ones are dropped and new ones
// passed by, and each reply moves the after time on, so the server, which
// sends only what was issued after it, never sends them again. Once the
// clock is set back the warning is in force again and must be shown.
TEST_F(NWSBulletinPollTest, AWarningInForceComesBackWhenAClockAheadIsSetBack)
{
    const int64_t now = NowSeconds();
    const int64_t issued = now - 600;
    SetRawReply([issued, now](const testsupport::DataRequest& request) {
        const auto after = request.params.find("after");
        const bool newer = after == request.params.end() || NWSBulletinData::ParseTimestamp(after->second) < At(issued);
        std::vector<std::string> pieces;
        if (newer)
            pieces.push_back(BulletinPiece("TOR", issued, now + 3000, "tornado warning"));
        return testsupport::BulletinReply(Timestamp14(NowSeconds()), pieces);
    });

    struct Case
    {
        const char* name;
        bool heldBeforeTheJump;
        Clock::duration ahead;
    };
    const Case cases[] = {
        {"held, then the clock jumps an hour ahead", true, 1h},
        {"held, then the clock jumps a day ahead", true, 24h},
        {"first seen with the clock an hour ahead", false, 1h},
        {"first seen with the clock a day ahead", false, 24h},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NWSBulletinData::SetClockSource(nullptr);
        NWSBulletinData::ClearAll();
        if (c.heldBeforeTheJump)
        {
            Poll();
            ASSERT_TRUE(NWSBulletinData::GetTopBulletin());
        }
        const Clock::duration ahead = c.ahead;
        NWSBulletinData::SetClockSource([ahead] { return Clock::now() + ahead; });
        Poll();
        Poll();
        EXPECT_FALSE(NWSBulletinData::GetTopBulletin());

        NWSBulletinData::SetClockSource(nullptr);
        Poll();
        const std::shared_ptr<NWSBulletinData> top = NWSBulletinData::GetTopBulletin();
        ASSERT_TRUE(top);
        EXPECT_EQ(top->m_text, "TORNADO WARNING");
        // Asked for once: the polls after it carry the server's stamp again.
        Poll();
        EXPECT_NE(Requests().back().params.find("after")->second, "19700101000000");
        EXPECT_EQ(Held(), 1u);
    }
}

TEST_F(NWSBulletinPollTest, DigestWithCarriageReturnVerifies)
{
    // The server pads the bulletin text until the reply's digest holds a
    // byte 0x0D; the text itself has CR LF line ends.
    std::atomic<bool> digestHadCR{false};
    const int64_t now = NowSeconds();
    SetRawReply([now, &digestHadCR](const testsupport::DataRequest& request) {
        std::string text = "severe thunderstorm warning\r\nfor the county";
        for (int attempt = 0; attempt < 2000; ++attempt)
        {
            const std::vector<uint8_t> body = testsupport::BulletinReply(
                Timestamp14(now), {BulletinPiece("SVR", now - 60, now + 3600, text)});
            const testsupport::Bytes digest = testsupport::HmacSha256(request.requestKey, body);
            if (std::find(digest.begin(), digest.end(), 0x0D) != digest.end())
            {
                digestHadCR = true;
                return body;
            }
            text += " ";
        }
        return std::vector<uint8_t>();
    });
    Poll();
    ASSERT_TRUE(digestHadCR);
    ASSERT_EQ(Held(), 1u);
    EXPECT_EQ(NWSBulletinData::GetTopBulletin()->m_text, "SEVERE THUNDERSTORM WARNING\nFOR THE COUNTY");
}

TEST_F(NWSBulletinPollTest, FailedRepliesChangeNothing)
{
    const int64_t now = NowSeconds();
    SetReply([now] {
        return std::vector<std::string>{BulletinPiece("SVR", now - 60, now + 3600, "held")};
    });
    Poll();
    ASSERT_EQ(Held(), 1u);
    const Clock::time_point after = NWSBulletinData::GetAfterTime();

    SetRawReply([now](const testsupport::DataRequest&) {
        return testsupport::BulletinReply("20240101120000",
                                          {BulletinPiece("TOR", now - 60, now + 3600, "must not appear")});
    });
    struct Case
    {
        const char* name;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"wrong digest", [] { Server().SetCorruptDigest(true); }},
        {"truncated", [] { Server().SetTruncateBy(1); }},
        {"server error", [] { Server().SetHttpError(500); }},
        {"not found", [] { Server().SetHttpError(404); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Server().ClearFaults();
        c.fault();
        Poll();
        EXPECT_EQ(NWSBulletinData::GetPollState(), NWSBulletinData::PollHandled);
        EXPECT_EQ(NWSBulletinData::GetAfterTime(), after);
        ASSERT_EQ(Held(), 1u);
        EXPECT_EQ(NWSBulletinData::GetTopBulletin()->m_text, "HELD");
    }
    // The next good reply is taken again, from the same after time.
    Server().ClearFaults();
    Poll();
    EXPECT_EQ(Requests().back().params.find("after")->second, NWSBulletinData::FormatTimestamp(after));
    EXPECT_EQ(NWSBulletinData::GetTopBulletin()->m_text, "MUST NOT APPEAR");
}

TEST_F(NWSBulletinPollTest, LocationCodesOfTheWrongShapeAreNotSent)
{
    struct Case
    {
        const char* name;
        std::string state;
        std::string office;
        std::string zone;
        std::string fips;
    };
    const Case cases[] = {
        {"state digits", "M1", "BOX", "005", "025"},
        {"state long", "MAS", "BOX", "005", "025"},
        {"office short", "MA", "BO", "005", "025"},
        {"office with query", "MA", "B&X", "005", "025"},
        {"zone letters", "MA", "BOX", "05A", "025"},
        {"zone long", "MA", "BOX", "0051", "025"},
        {"fips with query", "MA", "BOX", "005", "2&5"},
        {"fips empty", "MA", "BOX", "005", ""},
        {"zone with space", "MA", "BOX", "0 5", "025"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_state = c.state;
        m_office = c.office;
        m_zone = c.zone;
        m_fips = c.fips;
        Server().ClearRequests();
        NWSBulletinData::ResetUpdate();
        NWSBulletinData::Update();
        EXPECT_FALSE(WebDownload::AnyActive());
        EXPECT_TRUE(NWSBulletinData::IsUpdateDone());
        EXPECT_TRUE(Server().Requests().empty());
    }

    // No location at all: the same.
    NWSBulletinData::SetLocation(nullptr, nullptr, nullptr, nullptr);
    NWSBulletinData::ResetUpdate();
    NWSBulletinData::Update();
    EXPECT_TRUE(NWSBulletinData::IsUpdateDone());
    EXPECT_FALSE(WebDownload::AnyActive());

    // Codes read anew at every request: mended codes are sent at once.
    m_state = "ri";
    m_office = "box";
    m_zone = "002";
    m_fips = "007";
    NWSBulletinData::SetLocation(&m_state, &m_office, &m_zone, &m_fips);
    Poll();
    ASSERT_FALSE(Requests().empty());
    EXPECT_EQ(Requests().back().payload, "cwa=box&zone=002&fips=007&st=ri&after=19700101000000");
}

TEST_F(NWSBulletinPollTest, BusyLockGivesNoAnswer)
{
    const int64_t now = NowSeconds();
    SetReply([now] {
        return std::vector<std::string>{BulletinPiece("SVR", now - 60, now + 3600, "held")};
    });
    Poll();
    ASSERT_TRUE(NWSBulletinData::IsUpdateDone());
    ASSERT_TRUE(NWSBulletinData::GetTopBulletin());

    std::mutex step;
    std::unique_lock<std::mutex> release(step);
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        std::lock_guard<std::mutex> lock(NWSBulletinData::Mutex());
        holding = true;
        std::lock_guard<std::mutex> wait(step);
    });
    while (!holding)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(NWSBulletinData::IsUpdateDone());
    EXPECT_FALSE(NWSBulletinData::GetTopBulletin());
    release.unlock();
    holder.join();
    EXPECT_TRUE(NWSBulletinData::IsUpdateDone());
    EXPECT_TRUE(NWSBulletinData::GetTopBulletin());
}

TEST_F(NWSBulletinPollTest, MissingLoginIsAWiringError)
{
    PublishAuth(nullptr);
    try
    {
        NWSBulletinData::Update();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "NWSBulletinData::Update: Authentication ptr was uninitialized!");
    }
    EXPECT_EQ(NWSBulletinData::GetPollState(), NWSBulletinData::PollDue);
}

// ---- Saved form -------------------------------------------------------------------

TEST(NWSBulletinSavedForm, SharedPointerLayoutAndRoundTrip)
{
    auto bulletin = std::make_shared<NWSBulletinData>(
        "TOR,20240101120000,20240101130000\x01tornado warning\nfor the county");
    ASSERT_TRUE(bulletin->m_active);
    std::shared_ptr<NWSBulletinData> none;

    const std::string saved = feedtest::Saved(bulletin, none, bulletin);

    ByteWriter expected;
    expected.ArchiveStart().U32(0x80000001u).ClassVersion("NWSBulletinData", 1);
    expected.Text("TORNADO WARNING\nFOR THE COUNTY").U8(1).Bool(true);
    expected.DateTimeValue(Noon2024).DateTimeValue(Noon2024 + 3600).U64(13632883200u);
    expected.U32(0);  // null
    expected.U32(1);  // the same pointer again
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected.Data());

    std::shared_ptr<NWSBulletinData> loaded;
    std::shared_ptr<NWSBulletinData> loadedNone = std::make_shared<NWSBulletinData>();
    std::shared_ptr<NWSBulletinData> again;
    feedtest::Load(saved, loaded, loadedNone, again);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loadedNone);
    EXPECT_EQ(again, loaded);
    EXPECT_EQ(loaded->m_text, bulletin->m_text);
    EXPECT_EQ(loaded->m_category, NWSBulletinData::CategoryWarning);
    EXPECT_TRUE(loaded->m_active);
    EXPECT_EQ(loaded->m_issued, At(Noon2024));
    EXPECT_EQ(loaded->m_expires, At(Noon2024 + 3600));
    EXPECT_EQ(loaded->m_priority, 13632883200u);

    // An active byte that no bool can hold, and an expiry beyond the clock's
    // range, fail as archive errors.
    const std::pair<uint8_t, int16_t> hostileCases[] = {{2, 2024}, {255, 2024}, {1, 3000}};
    for (const auto& [activeByte, expiresYear] : hostileCases)
    {
        ByteWriter hostile;
        hostile.ArchiveStart().U32(0x80000001u).ClassVersion("NWSBulletinData", 1);
        hostile.Text("TORNADO WARNING").U8(1).U8(activeByte);
        hostile.DateTimeValue(Noon2024).DateTimeFields(expiresYear, 1, 1, 13, 0, 0).U64(13632883200u);
        std::shared_ptr<NWSBulletinData> refused;
        EXPECT_THROW(feedtest::Load(std::string(hostile.Data().begin(), hostile.Data().end()), refused),
                     cereal::Exception)
            << int(activeByte) << " " << expiresYear;
    }

    // A damaged text length fails as an archive error.
    ByteWriter damaged;
    damaged.ArchiveStart().U32(0x80000001u).U32(1).U64(uint64_t(1) << 50).Fill(10, 'z');
    const std::vector<uint8_t>& bytes = damaged.Data();
    std::shared_ptr<NWSBulletinData> broken;
    EXPECT_THROW(feedtest::Load(std::string(bytes.begin(), bytes.end()), broken), cereal::Exception);
}

} // namespace
