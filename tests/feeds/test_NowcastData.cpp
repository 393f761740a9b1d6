// The nowcast feed against a loopback static server: the address, the NOW
// section with its headlines, the expiry, line breaks, failures and the saved
// form.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "FeedTestHelpers.h"
#include "StaticServerEnvironment.h"
#include "feeds/NowcastData.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;

namespace {

using feedtest::At;
using feedtest::LogHas;
using feedtest::RunUpdate;
using feedtest::TimePoint;

const char* const NowcastPath = "/data/forecasts/nowcast/ma/maz005.txt";

// NowcastData gets pointers to m_state and m_zone, so assigning them changes what an existing
// object asks for on its next update.
class NowcastDataTest : public StaticServerTest
{
protected:
    std::string m_state = "MA";
    std::string m_zone = "005";
};

// This is the NOW section of the nowcast_maz005 fixture with its headline taken out, its lines
// joined by single spaces and upper-cased; the LF and CRLF fixtures must both read to it.
const char* const TypicalText =
    "LIGHT SNOW WILL CONTINUE ACROSS THE REGION THROUGH LATE MORNING. EXPECT AN ADDITIONAL INCH OF "
    "ACCUMULATION, WITH VISIBILITY BELOW ONE MILE AT TIMES.";

TEST_F(NowcastDataTest, Construction)
{
    const NowcastData nowcast(&m_state, &m_zone);
    EXPECT_EQ(nowcast.GetName(), "Nowcast MA005");
    EXPECT_EQ(nowcast.m_updateInterval, 1800s);
    EXPECT_EQ(nowcast.m_nowcastText, "");
    EXPECT_FALSE(nowcast.IsBadData());
    // Before any download the object is expired, empty and not bad; 1800 seconds is half an hour.
    EXPECT_TRUE(nowcast.IsExpired());
}

TEST_F(NowcastDataTest, DownloadsATypicalProduct)
{
    Server().SetFile(NowcastPath, std::string(ZEPHRA_TEST_DATA_DIR) + "/nowcast_maz005.txt");
    NowcastData nowcast(&m_state, &m_zone);
    // Read before the update so downloadAt can be bounded from below.
    const TimePoint before = DownloadableData::Clock::now();
    RunUpdate(nowcast);

    EXPECT_EQ(Server().Requests(), std::vector<std::string>{NowcastPath});
    ASSERT_FALSE(nowcast.IsBadData()) << nowcast.m_errorText;
    // The headline leaves the text; the section ends at "&&".
    EXPECT_EQ(nowcast.GetHeadlines(),
              std::vector<std::string>{"WIND ADVISORY IN EFFECT UNTIL 6 PM EST THIS EVENING"});
    EXPECT_EQ(nowcast.m_nowcastText, TypicalText);
    // m_rawData keeps the served file byte for byte, unlike the parsed text.
    EXPECT_EQ(nowcast.m_rawData, StaticServerEnvironment::Fixture("nowcast_maz005.txt"));
    EXPECT_EQ(nowcast.m_expiresAt, At(1704124800)); // 2024-01-01 16:00 UTC
    EXPECT_GE(nowcast.downloadAt, before);
}

TEST_F(NowcastDataTest, CrlfProductReadsLikeTheLfOne)
{
    const std::string crlf = StaticServerEnvironment::Fixture("nowcast_maz005_crlf.txt");
    // Without a CRLF pair in the fixture, this test would only repeat the LF case.
    ASSERT_NE(crlf.find("\r\n"), std::string::npos);
    Server().SetText(NowcastPath, crlf);
    NowcastData nowcast(&m_state, &m_zone);
    RunUpdate(nowcast);
    ASSERT_FALSE(nowcast.IsBadData()) << nowcast.m_errorText;
    EXPECT_EQ(nowcast.m_nowcastText, TypicalText);
    // The raw text matches the LF fixture, so carriage returns are dropped from m_rawData too.
    EXPECT_EQ(nowcast.m_rawData, StaticServerEnvironment::Fixture("nowcast_maz005.txt"));
    EXPECT_EQ(nowcast.GetHeadlines().size(), 1u);

    // Carriage returns that reach the reader are removed.
    NowcastData direct(&m_state, &m_zone);
    // Called directly, without a download: the CR before each line feed goes and the two lines
    // join with one space.
    ASSERT_TRUE(direct.ReadProduct("Expires:202401011600;\n.NOW...\nSNOW\r\nTHEN RAIN\r\n$$\n"));
    EXPECT_EQ(direct.m_nowcastText, "SNOW THEN RAIN");
}

TEST_F(NowcastDataTest, Sections)
{
    struct Case
    {
        const char* name;
        std::string product;
        std::string text;
        std::vector<std::string> headlines;
    };
    // The stamp has an extra field after its semicolon, and a line that is no header comes before
    // the section; every case below parses past both.
    const std::string stamp = "Expires:202401011600;;1\nNOWBOX\n\n";
    // The section ends at the first "&&" or "$$", and "^^" right before "&&" goes too, so
    // "Fog.^^&&" gives "FOG."; a lower-case header may carry text on its own line, and only the
    // first section counts.
    const Case cases[] = {
        {"the plain fixture", StaticServerEnvironment::Fixture("nowcast_plain_maz005.txt"),
         "AT 1015 AM SNOW WAS FALLING", {}},
        {"ampersands before the dollar signs", stamp + ".NOW...\nRain ending.\n&&\nNotes.\n$$\n", "RAIN ENDING.", {}},
        {"carets and ampersands", stamp + ".NOW...\nFog.^^&&\nmore\n$$\n", "FOG.", {}},
        {"a space before the dollar signs", stamp + ".NOW...\nDrizzle.\n\n $$\n", "DRIZZLE.", {}},
        {"text on the header line, lower-case header", stamp + ".now...Showers now.\n$$\n", "SHOWERS NOW.", {}},
        // The run of non-letters after the header is the shortest one: only
        // the line feed goes.
        {"digits and signs after the header stay", stamp + ".NOW...\n-- 1015 --\nCalm.\n$$\n", "-- 1015 -- CALM.", {}},
        {"a headline at the start", stamp + ".NOW...\n...FLOOD WATCH\nIN EFFECT...\nRain.\n$$\n", "RAIN.",
         {"FLOOD WATCH IN EFFECT"}},
        {"inner runs of spaces stay, tabs at the ends go", stamp + ".NOW...\n\tA  B\t\n$$\n", "A  B", {}},
        {"only the first section", stamp + ".NOW...\nFirst.\n$$\n.NOW...\nSecond.\n$$\n", "FIRST.", {}},
    };
    // A fresh object per case keeps an earlier case's text or headlines out of the comparison.
    for (const Case& c : cases)
    {
        NowcastData nowcast(&m_state, &m_zone);
        EXPECT_TRUE(nowcast.ReadProduct(c.product)) << c.name;
        EXPECT_FALSE(nowcast.IsBadData()) << c.name;
        EXPECT_EQ(nowcast.m_nowcastText, c.text) << c.name;
        EXPECT_EQ(nowcast.GetHeadlines(), c.headlines) << c.name;
    }
}

TEST_F(NowcastDataTest, UnreadableProducts)
{
    NowcastData nowcast(&m_state, &m_zone);
    // A stale headline, to see that failed reads keep the old list.
    nowcast.m_headlines = {"OLD"};
    LogToMemory() = true;

    // No NOW header: bad, with the product in the error text; nothing logged.
    const std::string noNow = "Expires:202401011600;\nSHORT TERM FORECAST\nSNOW.\n$$\n";
    // Cleared first, so the bad flag seen afterwards comes from this read.
    nowcast.m_badData = false;
    const size_t linesBefore = LogMemoryLines().size();
    EXPECT_FALSE(nowcast.ReadProduct(noNow));
    EXPECT_TRUE(nowcast.IsBadData());
    EXPECT_EQ(nowcast.m_errorText, "Could not parse nowcast from returned text:\n" + noNow);
    // This failure stores the whole product as the text, and the error text repeats it after a
    // fixed prefix.
    EXPECT_EQ(nowcast.m_nowcastText, noNow);
    EXPECT_EQ(nowcast.GetHeadlines(), std::vector<std::string>{"OLD"});
    // Counted, not searched, since earlier tests may have filled the memory log; an equal count
    // means nothing was logged.
    EXPECT_EQ(LogMemoryLines().size(), linesBefore);

    // No stamp: logged, still bad, the section upper-cased, headlines kept.
    const std::string noStamp = ".NOW...\n...WATCH...\nsnow\n$$\n";
    // Already bad before the read; it stays bad, and m_expiresAt keeps its value because no stamp
    // was read.
    nowcast.m_badData = true;
    const TimePoint expiry = nowcast.m_expiresAt;
    EXPECT_FALSE(nowcast.ReadProduct(noStamp));
    EXPECT_TRUE(nowcast.IsBadData());
    EXPECT_EQ(nowcast.m_expiresAt, expiry);
    // The section is still cut out and upper-cased, but its line break stays and the headline is
    // not split off.
    EXPECT_EQ(nowcast.m_nowcastText, "...WATCH...\nSNOW");
    EXPECT_EQ(nowcast.GetHeadlines(), std::vector<std::string>{"OLD"});
    EXPECT_TRUE(LogHas("] Failed to parse expire date from nowcast: .NOW..."));

    // Malformed and hostile texts: never a crash.
    std::string binary;
    // 97 is odd, so the 4096 bytes pass through each of the 256 values sixteen times.
    for (int k = 0; k < 4096; ++k)
        binary.push_back(static_cast<char>((k * 97 + 3) % 256));
    // endless never ends its section; huge has the same length and does end, so endless fails for
    // the missing end rather than for its size.
    const std::string endless = "Expires:202401011600;\n.NOW...\n" + std::string(300000, 'A');
    const std::string huge = "Expires:202401011600;\n.NOW...\n" + std::string(300000, 'B') + "\n$$\n";
    // The two NUL bytes need the explicit length; from the literal alone the string would be
    // empty.
    for (const std::string& text : {binary, endless, std::string(), std::string("\0\0", 2)})
    {
        nowcast.m_badData = true;
        EXPECT_FALSE(nowcast.ReadProduct(text));
        EXPECT_TRUE(nowcast.IsBadData());
    }
    EXPECT_TRUE(nowcast.ReadProduct(huge));
    EXPECT_EQ(nowcast.m_nowcastText, std::string(300000, 'B'));
}

TEST_F(NowcastDataTest, FailedTransfersKeepThePreviousText)
{
    Server().SetFile(NowcastPath, std::string(ZEPHRA_TEST_DATA_DIR) + "/nowcast_maz005.txt");
    NowcastData nowcast(&m_state, &m_zone);
    RunUpdate(nowcast);
    ASSERT_FALSE(nowcast.IsBadData());

    LogToMemory() = true;
    // A 404 and a 500 act alike: the data is bad and still expired, the status appears in the
    // message and the log, and the last good text and headline are kept.
    for (const int status : {404, 500})
    {
        Server().SetHttpError(NowcastPath, status);
        RunUpdate(nowcast);
        EXPECT_TRUE(nowcast.IsBadData());
        EXPECT_TRUE(nowcast.IsExpired());
        EXPECT_EQ(nowcast.m_errorText, "HTTP error " + std::to_string(status));
        EXPECT_EQ(nowcast.m_nowcastText, TypicalText);
        EXPECT_EQ(nowcast.GetHeadlines().size(), 1u);
        EXPECT_TRUE(LogHas("] Nowcast download failed: HTTP error " + std::to_string(status)));
    }

    // A reply larger than any product is cut off while it arrives; an empty
    // one says so. Both keep the text of the last good product.
    Server().ClearFaults();
    const std::string address = Server().BaseUrl() + NowcastPath;
    // The padding alone is MaxProductSize bytes, so the reply is over the limit whatever comes
    // before it; the message gives the limit as 1048576 bytes.
    Server().SetText(NowcastPath, "Expires:202401011600;\n.NOW...\nX\n$$\n" +
                                      std::string(NWSForecastData::MaxProductSize, ' '));
    RunUpdate(nowcast);
    EXPECT_TRUE(nowcast.IsBadData());
    EXPECT_EQ(nowcast.m_errorText, "Reply from " + address + " is larger than the limit of 1048576 bytes");
    EXPECT_EQ(nowcast.m_nowcastText, TypicalText);

    // An empty body gets its own message, not a parse failure.
    Server().SetText(NowcastPath, "");
    RunUpdate(nowcast);
    EXPECT_TRUE(nowcast.IsBadData());
    EXPECT_EQ(nowcast.m_errorText, "Empty reply from " + address);
    EXPECT_EQ(nowcast.m_nowcastText, TypicalText);
}

TEST_F(NowcastDataTest, StormBasedNowcastEndsBeforeItsMachineLines)
{
    // Today's storm-based products follow their prose with the storm's
    // polygon and motion; those lines never reach the screen.
    const char* const path = "/data/forecasts/nowcast/va/vaz053.txt";
    Server().SetFile(path, std::string(ZEPHRA_TEST_DATA_DIR) + "/nowcast_storm_vaz053.txt");
    m_state = "VA";
    m_zone = "053";
    NowcastData nowcast(&m_state, &m_zone);
    RunUpdate(nowcast);
    ASSERT_FALSE(nowcast.IsBadData()) << nowcast.m_errorText;
    EXPECT_EQ(nowcast.m_nowcastText,
              "AT 214 PM EDT, DOPPLER RADAR SHOWED A LINE OF STRONG THUNDERSTORMS FROM LEESBURG TO MANASSAS, "
              "MOVING EAST AT 30 MPH. WIND GUSTS TO 45 MPH AND SMALL HAIL ARE POSSIBLE WITH THESE STORMS.");
    EXPECT_EQ(nowcast.GetHeadlines(),
              std::vector<std::string>{"SEVERE THUNDERSTORM WATCH IN EFFECT UNTIL 8 PM EDT"});
    EXPECT_EQ(nowcast.m_expiresAt, At(1717268400)); // 2024-06-01 19:00 UTC
    EXPECT_EQ(nowcast.m_rawData, StaticServerEnvironment::Fixture("nowcast_storm_vaz053.txt"));

    struct Case
    {
        const char* name;
        const char* section;
        const char* text;
    };
    // A line starting with "TIME...MOT...LOC" or "LAT...LON", in either case, ends the text at the
    // first such line, so "B." is lost; inside a line, or as "LATE...LONG", the words stay.
    const Case cases[] = {
        {"motion line alone", "Storms east.\nTIME...MOT...LOC 0008Z 275DEG 30KT 3822 7722\n", "STORMS EAST."},
        {"polygon line in lower case", "Storms east.\nlat...lon 3816 7709\nMore.\n", "STORMS EAST."},
        {"the first of them ends the text", "A.\nTIME...MOT...LOC 0008Z\nB.\nLAT...LON 3816 7709\n", "A."},
        {"only at the start of a line", "Near LAT...LON marks.\n", "NEAR LAT...LON MARKS."},
        {"other dotted words stay", "LATE...LONG showers.\n", "LATE...LONG SHOWERS."},
    };
    for (const Case& c : cases)
    {
        NowcastData direct(&m_state, &m_zone);
        ASSERT_TRUE(direct.ReadProduct(std::string("Expires:202401011600;\n.NOW...\n") + c.section + "\n$$\n"))
            << c.name;
        EXPECT_EQ(direct.m_nowcastText, c.text) << c.name;
    }
}

TEST_F(NowcastDataTest, BadCodesSendNothing)
{
    NowcastData nowcast(&m_state, &m_zone);
    // One object serves all three cases; each update reads the codes anew through the pointers.
    for (const auto& [state, zone] : {std::pair<std::string, std::string>{"MA", "0/5"}, {"M%", "005"}, {"MA", ""}})
    {
        m_state = state;
        m_zone = zone;
        RunUpdate(nowcast);
        // A slash, a percent sign or an empty zone is refused before anything is queued, and the
        // message starts "Invalid state code \"" even when the zone is what is wrong.
        EXPECT_TRUE(nowcast.m_downloads.empty());
        EXPECT_TRUE(nowcast.IsBadData());
        EXPECT_EQ(nowcast.m_errorText.rfind("Invalid state code \"", 0), 0u) << nowcast.m_errorText;
    }
    // No request reached the server across the three updates.
    EXPECT_EQ(Server().RequestCount(), 0u);
}

TEST_F(NowcastDataTest, SavedFormLayoutAndRoundTrip)
{
    NowcastData nowcast(&m_state, &m_zone);
    ASSERT_TRUE(nowcast.ReadProduct("Expires:202401011600;\n.NOW...\n...WATCH...\nSnow.\n$$\n"));
    // Fixed, so the saved bytes can be compared exactly.
    nowcast.downloadAt = At(1704117600);

    const std::string saved = feedtest::Saved(nowcast);

    testsupport::ByteWriter expected;
    // The class versions from NowcastData down to DownloadableData come first, then the
    // 1800-second interval, download and expiry times in seconds, raw text, bad flag, headline
    // count and headline, and last the text; the headline is saved without its dots.
    expected.ArchiveStart()
        .ClassVersion("NowcastData", 1)
        .ClassVersion("NWSForecastData", 1)
        .ClassVersion("DownloadableData", 1)
        .I64(1800)
        .TimePoint(1704117600)
        .TimePoint(1704124800)
        .Text(nowcast.m_rawData)
        .Bool(false)
        .U64(1)
        .Text("WATCH")
        .Text("SNOW.");
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected.Data());

    NowcastData loaded(&m_state, &m_zone);
    feedtest::Load(saved, loaded);
    EXPECT_EQ(loaded.m_nowcastText, "SNOW.");
    EXPECT_EQ(loaded.GetHeadlines(), std::vector<std::string>{"WATCH"});
    EXPECT_EQ(loaded.m_expiresAt, At(1704124800));
    EXPECT_EQ(loaded.m_rawData, nowcast.m_rawData);
    EXPECT_FALSE(loaded.IsBadData());

    // A text length beyond the end of the saved bytes fails cleanly.
    std::string truncated = saved.substr(0, saved.size() - 5 - 8);
    // The saved bytes end with "SNOW.": an 8-byte length and 5 characters. Those 13 bytes are
    // replaced by a length of 2^50, far past the end of the data.
    testsupport::ByteWriter length;
    length.U64(uint64_t{1} << 50);
    truncated.append(length.Data().begin(), length.Data().end());
    NowcastData damaged(&m_state, &m_zone);
    EXPECT_THROW(feedtest::Load(truncated, damaged), cereal::Exception);
}

} // namespace
