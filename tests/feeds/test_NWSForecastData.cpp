// The NWS text-product base: the "Expires:" stamp, headlines, the zone codes
// and the saved form.
#include <chrono>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "FeedTestHelpers.h"
#include "feeds/NWSForecastData.h"

using namespace std::chrono_literals;

namespace {

// The base with the three slots it leaves open filled in.
class PlainProduct : public NWSForecastData
{
public:
    PlainProduct(const std::string* state, const std::string* zone) : NWSForecastData(state, zone) {}
    std::string GetName() const override { return "Plain product"; }
    void InternalUpdate() override {}
    void ProcessDownload() override {}
};

using feedtest::At;
using feedtest::TimePoint;

TEST(NWSForecastDataTest, ConstructionAndCodes)
{
    const std::string state = "MA";
    const std::string zone = "005";
    const PlainProduct product(&state, &zone);
    EXPECT_EQ(product.m_updateInterval, 1800s);
    EXPECT_EQ(product.m_state, &state);
    EXPECT_EQ(product.m_zone, &zone);
    EXPECT_EQ(product.m_stationId, nullptr);
    EXPECT_EQ(product.m_lonLat, nullptr);
    EXPECT_TRUE(product.GetHeadlines().empty());
    EXPECT_EQ(product.GetStateLower(), "ma");
    EXPECT_EQ(product.GetZone(), "005");

    // A null pointer reads as an empty code instead of crashing.
    const PlainProduct unwired(nullptr, nullptr);
    EXPECT_EQ(unwired.GetStateLower(), "");
    EXPECT_EQ(unwired.GetZone(), "");
}

TEST(NWSForecastDataTest, CodesAreReadAnewAndCheckedForShape)
{
    std::string state = "MA";
    std::string zone = "005";
    const PlainProduct product(&state, &zone);
    std::string error;
    EXPECT_TRUE(product.CheckCodes(error));
    EXPECT_EQ(error, "");

    state = "Ri";
    zone = "002";
    EXPECT_EQ(product.GetStateLower(), "ri");
    EXPECT_TRUE(product.CheckCodes(error));

    struct Case
    {
        std::string state;
        std::string zone;
    };
    const Case bad[] = {
        {"", "005"},     {"MA", ""},          {"M", "005"},      {"MAS", "005"}, {"M1", "005"},
        {"MA", "05"},    {"MA", "0005"},      {"MA", "0A5"},     {"..", "005"},  {"MA", "../"},
        {"M/", "005"},   {"MA", "005?x=1"},   {"MA", "00\n5"},   {"MA", "005 "}, {std::string("M\0", 2), "005"},
    };
    for (const Case& c : bad)
    {
        state = c.state;
        zone = c.zone;
        error.clear();
        EXPECT_FALSE(product.CheckCodes(error)) << c.state << " " << c.zone;
        EXPECT_EQ(error.rfind("Invalid state code \"", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "control characters are not echoed";
    }
}

TEST(NWSForecastDataTest, ParseExpires)
{
    PlainProduct product(nullptr, nullptr);
    const TimePoint before = At(1000);
    product.m_expiresAt = before;

    EXPECT_FALSE(product.ParseExpires("FPUS51 KBOX 012013\nZFPBOX\n"));
    EXPECT_EQ(product.m_expiresAt, before);

    // Anywhere in the text; 2024-01-01 12:00:00 UTC.
    EXPECT_TRUE(product.ParseExpires("header\nExpires:202401011200;;364851\nmore"));
    EXPECT_EQ(product.m_expiresAt, At(1704110400));

    struct Case
    {
        const char* text;
        bool accepted;
        int64_t seconds; // when accepted
    };
    const Case cases[] = {
        {"Expires:202402291830;", true, 1709231400}, // leap day
        {"Expires:202312312359;", true, 1704067140},
        {"Expires:20240101120;", false, 0},          // eleven digits
        {"Expires:202401011200", false, 0},          // no semicolon
        {"expires:202401011200;", false, 0},         // the word is case-sensitive
        {"Expires: 202401011200;", false, 0},
        // Fields beyond their ranges roll over through the civil calendar.
        {"Expires:202413011200;", true, 1735732800}, // month 13: 2025-01-01 12:00
        {"Expires:202400011200;", true, 1701432000}, // month 0: 2023-12-01 12:00
        {"Expires:202302291200;", true, 1677672000}, // no leap day in 2023: 1 March
        {"Expires:202404311200;", true, 1714564800}, // 31 April: 1 May
        {"Expires:202401001200;", true, 1704024000}, // day 0: 31 December
        {"Expires:202401012400;", true, 1704153600}, // hour 24: next midnight
        {"Expires:202401011260;", true, 1704114000}, // minute 60: 13:00
        {"Expires:202401019999;", true, 1704429540}, // 2024-01-05 04:39
        {"Expires:226204112347;", true, 9223372020}, // the clock's last minute
        // Years beyond the clock's range would wrap to an unrelated time.
        {"Expires:226204112348;", false, 0},
        {"Expires:999999999999;", false, 0},
        {"Expires:000001010000;", false, 0},
    };
    for (const Case& c : cases)
    {
        product.m_expiresAt = before;
        EXPECT_EQ(product.ParseExpires(c.text), c.accepted) << c.text;
        EXPECT_EQ(product.m_expiresAt, c.accepted ? At(c.seconds) : before) << c.text;
    }

    // The first stamp of the text counts.
    EXPECT_TRUE(product.ParseExpires("Expires:202401011200;\nExpires:202501011200;"));
    EXPECT_EQ(product.m_expiresAt, At(1704110400));
}

TEST(NWSForecastDataTest, ExtractHeadlines)
{
    PlainProduct product(nullptr, nullptr);

    // One headline over two lines, one on one line, and a period line that
    // begins with a single dot.
    std::string text = "TOP\n"
                       "...WINTER STORM WARNING IN EFFECT\n"
                       "UNTIL 6 PM...\n"
                       "...WIND ADVISORY...\n"
                       ".TODAY...SUNNY.\n";
    product.ExtractHeadlines(text);
    EXPECT_EQ(product.GetHeadlines(),
              (std::vector<std::string>{"WINTER STORM WARNING IN EFFECT UNTIL 6 PM", "WIND ADVISORY"}));
    EXPECT_EQ(text, "TOP\n\n\n.TODAY...SUNNY.\n");

    // A text without headlines empties the list and stays as it is.
    std::string plain = ".TODAY...SUNNY.\n.TONIGHT...CLEAR...COLD.\n";
    product.ExtractHeadlines(plain);
    EXPECT_TRUE(product.GetHeadlines().empty());
    EXPECT_EQ(plain, ".TODAY...SUNNY.\n.TONIGHT...CLEAR...COLD.\n");

    // Three dots that do not end a line do not close a headline, and a
    // headline at the very start and end of the text is found.
    std::string edges = "...FIRST... NOT CLOSED\nSTILL FIRST...";
    product.ExtractHeadlines(edges);
    EXPECT_EQ(product.GetHeadlines(), (std::vector<std::string>{"FIRST... NOT CLOSED STILL FIRST"}));
    EXPECT_EQ(edges, "");

    // An opening line that is never closed is no headline.
    std::string open = "...NEVER CLOSED\n.TODAY...SUNNY.";
    product.ExtractHeadlines(open);
    EXPECT_TRUE(product.GetHeadlines().empty());
    EXPECT_EQ(open, "...NEVER CLOSED\n.TODAY...SUNNY.");
}

TEST(NWSForecastDataTest, SavedFormLayoutAndRoundTrip)
{
    const std::string state = "MA";
    const std::string zone = "005";
    PlainProduct product(&state, &zone);
    product.downloadAt = At(1704110400) + 400ms;
    product.m_expiresAt = At(1704139200);
    product.m_rawData = "raw";
    product.m_badData = false;
    product.m_headlines = {"WIND ADVISORY", "FLOOD WATCH"};

    const std::string saved = feedtest::Saved(static_cast<const NWSForecastData&>(product));

    testsupport::ByteWriter expected;
    expected.ArchiveStart()
        .ClassVersion("NWSForecastData", 1)
        .ClassVersion("DownloadableData", 1)
        .I64(1800)
        .TimePoint(1704110400)
        .TimePoint(1704139200)
        .Text("raw")
        .Bool(false)
        .U64(2)
        .Text("WIND ADVISORY")
        .Text("FLOOD WATCH");
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected.Data());

    PlainProduct loaded(&state, &zone);
    feedtest::Load(saved, static_cast<NWSForecastData&>(loaded));
    EXPECT_EQ(loaded.GetHeadlines(), product.m_headlines);
    EXPECT_EQ(loaded.m_rawData, "raw");
    EXPECT_EQ(loaded.m_expiresAt, product.m_expiresAt);
    EXPECT_EQ(loaded.downloadAt, At(1704110400));
    EXPECT_FALSE(loaded.m_badData);
}

TEST(NWSForecastDataTest, AbsurdSavedCountsFailWithoutHugeAllocations)
{
    // A headline count far beyond the bytes that follow, then a headline
    // whose length runs past the end.
    for (const bool absurdCount : {true, false})
    {
        testsupport::ByteWriter saved;
        saved.ArchiveStart()
            .ClassVersion("NWSForecastData", 1)
            .ClassVersion("DownloadableData", 1)
            .I64(1800)
            .TimePoint(1704110400)
            .TimePoint(1704139200)
            .Text("")
            .Bool(true);
        if (absurdCount)
            saved.U64(uint64_t{1} << 60).Text("ONLY ONE");
        else
            saved.U64(1).U64(uint64_t{1} << 40).Text("SHORT");
        const std::string bytes(saved.Data().begin(), saved.Data().end());

        PlainProduct loaded(nullptr, nullptr);
        EXPECT_THROW(feedtest::Load(bytes, static_cast<NWSForecastData&>(loaded)), cereal::Exception);
    }
}

} // namespace
