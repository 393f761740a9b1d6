// The zone forecast feed against a loopback static server: the address, the
// periods with their day numbers, holidays and spans, headlines, the expiry,
// line breaks, failures and the saved form.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "FeedTestHelpers.h"
#include "StaticServerEnvironment.h"
#include "feeds/ZoneForecastData.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;

namespace {

using feedtest::At;
using feedtest::LogHas;
using feedtest::RunUpdate;
using feedtest::TimePoint;

// The path the feed requests for state "MA" and zone "005": the state in lower case as a folder,
// then state and zone as the file name. BadCodesSendNothing shows that a lower-case "ma" reaches
// the same path.
const char* const ZonePath = "/data/forecasts/zone/ma/maz005.txt";

// A product with the given period lines (each ".HEADER...text").
std::string Product(const std::vector<std::string>& periods, const std::string& end = "$$")
{
    // The lines before the first period start with no "." and so hold no period. The "Expires:"
    // line is what ReadProduct takes the expiry from; without it the read fails, as
    // UnreadableProductsLeaveTheSetBad shows.
    std::string text = "Expires:202401020900;;1\nFPUS51 KBOX 012013\nZFPBOX\n\nMAZ005-020900-\n\n";
    for (const std::string& period : periods)
        text += period + "\n";
    // The end line closes the last period; the default "$$" ends the product, and TextCleanup
    // passes an "&&" section instead.
    return text + end + "\n";
}

// Asks GetPeriod for periods 1 to last in order, so a span shows up as the same header-and-text
// string repeated once per half day it covers.
std::vector<std::string> AllPeriods(const ZoneForecastData& zone, uint8_t last, const DateTime& today)
{
    std::vector<std::string> periods;
    for (uint8_t n = 1; n <= last; ++n)
        periods.push_back(zone.GetPeriod(n, today));
    return periods;
}

// The message of the NWSForecastException that the call throws.
template <typename Call>
std::string ThrownMessage(Call call)
{
    // Only NWSForecastException is caught; any other exception leaves the test through gtest's own
    // handler.
    try
    {
        call();
    }
    catch (const NWSForecastException& exception)
    {
        return exception.what();
    }
    // A call that returns normally counts as a failure here, and the empty string it returns also
    // fails the caller's message check.
    ADD_FAILURE() << "no NWSForecastException";
    return {};
}

// ZoneForecastData keeps the addresses of m_state and m_zone, so these strings must outlive every
// feed built from them. Assigning to them changes the codes the next update uses.
class ZoneForecastDataTest : public StaticServerTest
{
protected:
    std::string m_state = "MA";
    std::string m_zone = "005";
};

TEST_F(ZoneForecastDataTest, Construction)
{
    // The feed starts with no periods and counts as bad data until a product has been read.
    const ZoneForecastData zone(&m_state, &m_zone);
    EXPECT_EQ(zone.GetName(), "Zone forecast MAZ005");
    // 1800 seconds is 30 minutes; the saved form writes this value as I64(1800).
    EXPECT_EQ(zone.m_updateInterval, 1800s);
    EXPECT_TRUE(zone.m_periodTexts.empty());
    EXPECT_TRUE(zone.m_periodHeaders.empty());
    EXPECT_TRUE(zone.IsBadData()); // no periods yet
    // Null state and zone pointers are accepted when the feed is built; the name then falls back
    // to "Zone forecast Z".
    EXPECT_EQ(ZoneForecastData(nullptr, nullptr).GetName(), "Zone forecast Z");
}

TEST_F(ZoneForecastDataTest, DownloadsAndReadsATypicalProduct)
{
    Server().SetFile(ZonePath, std::string(ZEPHRA_TEST_DATA_DIR) + "/zone_maz005.txt");
    ZoneForecastData zone(&m_state, &m_zone);
    // Sends log lines to memory so that LogHas can find the URL line the update writes.
    LogToMemory() = true;
    const TimePoint before = DownloadableData::Clock::now();
    RunUpdate(zone);

    EXPECT_EQ(Server().Requests(), std::vector<std::string>{ZonePath});
    EXPECT_TRUE(LogHas("] ZoneForecast::InternalUpdate: url is " + Server().BaseUrl() + ZonePath));

    ASSERT_FALSE(zone.IsBadData()) << zone.m_errorText;
    EXPECT_FALSE(zone.m_badData);
    EXPECT_EQ(zone.m_expiresAt, At(1704186000)); // 2024-01-02 09:00 UTC
    // Taking the clock before the update bounds the stamp from below without depending on the
    // exact time of the transfer.
    EXPECT_GE(zone.downloadAt, before);
    // The raw text is kept byte for byte as the server sent it.
    EXPECT_EQ(zone.m_rawData, StaticServerEnvironment::Fixture("zone_maz005.txt"));
    EXPECT_EQ(zone.GetHeadlines(),
              (std::vector<std::string>{
                  "WINTER STORM WATCH IN EFFECT FROM TUESDAY EVENING THROUGH WEDNESDAY AFTERNOON",
                  "WIND ADVISORY IN EFFECT UNTIL 6 PM EST THIS EVENING"}));
    EXPECT_EQ(zone.m_periodHeaders,
              (std::vector<std::string>{"REST OF TODAY", "TONIGHT", "TUESDAY", "TUESDAY NIGHT", "WEDNESDAY",
                                        "WEDNESDAY NIGHT", "THURSDAY", "FRIDAY THROUGH SUNDAY"}));
    // ASSERT rather than EXPECT, so that the indexed reads below never run past a shorter list.
    ASSERT_EQ(zone.m_periodTexts.size(), 8u);
    EXPECT_EQ(zone.m_periodTexts[0],
              "MOSTLY CLOUDY. HIGHS IN THE MID 30S. NORTHWEST WINDS 10 TO 15 MPH WITH GUSTS UP TO 30 MPH.");
    EXPECT_EQ(zone.m_periodTexts[6], "PARTLY SUNNY. HIGHS IN THE UPPER 20S.");
    // The last period runs to the line feed before "$$".
    EXPECT_EQ(zone.m_periodTexts[7], "MOSTLY SUNNY. HIGHS IN THE MID 30S. ");

    const DateTime today(2024, 1, 1);
    // The date is a Monday, 1 January 2024. With that date, period n is the nth header for the
    // single-period headers before the span.
    EXPECT_EQ(zone.GetPeriod(1, today),
              "REST OF TODAY...MOSTLY CLOUDY. HIGHS IN THE MID 30S. NORTHWEST WINDS 10 TO 15 MPH WITH GUSTS UP TO "
              "30 MPH.");
    EXPECT_EQ(zone.GetPeriod(3, today),
              "TUESDAY...INCREASING CLOUDS. SNOW LIKELY IN THE AFTERNOON. HIGHS IN THE LOWER 30S. CHANCE OF SNOW 60 "
              "PERCENT.");
    // FRIDAY THROUGH SUNDAY covers Friday to Sunday night: periods 8 to 12.
    for (uint8_t n = 8; n <= 12; ++n)
        EXPECT_EQ(zone.GetPeriod(n, today), "FRIDAY THROUGH SUNDAY...MOSTLY SUNNY. HIGHS IN THE MID 30S. ");
    // Period 13 lies past the span, which covers periods 8 to 12. The message gives 8, which
    // equals the number of headers (as in every case below), then "Forecast days: " and
    // JoinHeaders (which puts a space before each header, hence the double space), then a blank
    // line and the raw product.
    EXPECT_EQ(ThrownMessage([&] { zone.GetPeriod(13, today); }),
              "Invalid forecast period: 8\nForecast days:  REST OF TODAY TONIGHT TUESDAY TUESDAY NIGHT WEDNESDAY "
              "WEDNESDAY NIGHT THURSDAY FRIDAY THROUGH SUNDAY\n\n" +
                  zone.m_rawData);
}

TEST_F(ZoneForecastDataTest, CrlfProductReadsLikeTheLfOne)
{
    const std::string crlf = StaticServerEnvironment::Fixture("zone_maz005_crlf.txt");
    // Guards the fixture itself: without any "\r\n" in it, the comparison below would prove
    // nothing.
    ASSERT_NE(crlf.find("\r\n"), std::string::npos);
    Server().SetText(ZonePath, crlf);
    ZoneForecastData fromCrlf(&m_state, &m_zone);
    RunUpdate(fromCrlf);

    ZoneForecastData fromLf(&m_state, &m_zone);
    ASSERT_TRUE(fromLf.ReadProduct(StaticServerEnvironment::Fixture("zone_maz005.txt")));

    ASSERT_FALSE(fromCrlf.IsBadData()) << fromCrlf.m_errorText;
    // The download path strips carriage returns from the raw text before storing it, so both feeds
    // keep identical raw data.
    EXPECT_EQ(fromCrlf.m_rawData.find('\r'), std::string::npos);
    EXPECT_EQ(fromCrlf.m_rawData, fromLf.m_rawData);
    EXPECT_EQ(fromCrlf.m_periodHeaders, fromLf.m_periodHeaders);
    EXPECT_EQ(fromCrlf.m_periodTexts, fromLf.m_periodTexts);
    EXPECT_EQ(fromCrlf.GetHeadlines(), fromLf.GetHeadlines());
    EXPECT_EQ(fromCrlf.m_expiresAt, fromLf.m_expiresAt);

    // Carriage returns that reach the reader still become spaces.
    ZoneForecastData direct(&m_state, &m_zone);
    // "\r\n" turns into two spaces, which collapse into one, and a lone "\r" turns into one space,
    // giving "SUNNY. WARM. DRY.".
    ASSERT_TRUE(direct.ReadProduct(Product({".TODAY...SUNNY.\r\nWARM.\rDRY.", ".TONIGHT...CLEAR."})));
    EXPECT_EQ(direct.m_periodTexts[0], "SUNNY. WARM. DRY.");
}

TEST_F(ZoneForecastDataTest, HalfDayCounting)
{
    // 6 January 2024 is a Saturday; the weekday headers below are counted as half days from the
    // day named, not from this date.
    const DateTime today(2024, 1, 6);
    struct Case
    {
        const char* name;
        std::vector<std::string> periods;
        std::vector<std::string> expected; // period 1, 2, ...
        std::string beyond;                // the error of the next period
    };
    // Each case gives the period lines, the header-and-text string expected for periods 1 to n,
    // and the start of the error for period n+1.
    const Case cases[] = {
        {"one period per half day",
         {".TODAY...A.", ".TONIGHT...B.", ".MONDAY...C.", ".MONDAY NIGHT...D.", ".TUESDAY...E."},
         {"TODAY...A.", "TONIGHT...B.", "MONDAY...C.", "MONDAY NIGHT...D.", "TUESDAY...E."},
         "Invalid forecast period: 5\n"},
        {"a span over the week's end",
         {".TONIGHT...A.", ".FRIDAY...B.", ".FRIDAY NIGHT...C.", ".SATURDAY THROUGH MONDAY...D.", ".TUESDAY...E."},
         {"TONIGHT...A.", "FRIDAY...B.", "FRIDAY NIGHT...C.", "SATURDAY THROUGH MONDAY...D.",
          "SATURDAY THROUGH MONDAY...D.", "SATURDAY THROUGH MONDAY...D.", "SATURDAY THROUGH MONDAY...D.",
          "SATURDAY THROUGH MONDAY...D.", "TUESDAY...E."},
         "Invalid forecast period: 5\n"},
        {"THRU and AND spans, a night to a day",
         {".TODAY...A.", ".SUNDAY NIGHT THRU MONDAY NIGHT...B.", ".TUESDAY AND WEDNESDAY...C."},
         {"TODAY...A.", "SUNDAY NIGHT THRU MONDAY NIGHT...B.", "SUNDAY NIGHT THRU MONDAY NIGHT...B.",
          "SUNDAY NIGHT THRU MONDAY NIGHT...B.", "TUESDAY AND WEDNESDAY...C.", "TUESDAY AND WEDNESDAY...C.",
          "TUESDAY AND WEDNESDAY...C."},
         "Invalid forecast period: 3\n"},
        {"a span of a single day name",
         {".MONDAY THROUGH MONDAY...A.", ".TUESDAY...B."},
         {"MONDAY THROUGH MONDAY...A.", "TUESDAY...B."},
         "Invalid forecast period: 2\n"},
        {"a header that only mentions a span is one period",
         {".THIS AFTERNOON...A.", ".SATURDAY THROUGH MONDAY NIGHT ...B.", ".TUESDAY...C."},
         {"THIS AFTERNOON...A.", "SATURDAY THROUGH MONDAY NIGHT ...B.", "TUESDAY...C."},
         "Invalid forecast period: 3\n"},
    };
    // Day numbers run Monday 1, Monday night 2, up to Sunday night 14, and a span covers (end -
    // start) mod 14 + 1 half days. SATURDAY THROUGH MONDAY is 11 to 1, so (1 - 11 + 14) + 1 = 5.
    // SUNDAY NIGHT THRU MONDAY NIGHT is 14 to 2, so 3. MONDAY THROUGH MONDAY gives 1.
    for (const Case& c : cases)
    {
        ZoneForecastData zone(&m_state, &m_zone);
        ASSERT_TRUE(zone.ReadProduct(Product(c.periods))) << c.name;
        EXPECT_EQ(AllPeriods(zone, static_cast<uint8_t>(c.expected.size()), today), c.expected) << c.name;
        const std::string error =
            ThrownMessage([&] { zone.GetPeriod(static_cast<uint8_t>(c.expected.size() + 1), today); });
        // rfind with position 0 tests for a prefix, so the header list and raw product that follow
        // in the message are ignored.
        EXPECT_EQ(error.rfind(c.beyond + "Forecast days: ", 0), 0u) << c.name << ": " << error;
    }
}

TEST_F(ZoneForecastDataTest, SpanFixtureFromTheServer)
{
    const std::string path = "/data/forecasts/zone/ri/riz002.txt";
    Server().SetFile(path, std::string(ZEPHRA_TEST_DATA_DIR) + "/zone_span_riz002.txt");
    std::string state = "RI";
    std::string zoneNumber = "002";
    ZoneForecastData zone(&state, &zoneNumber);
    RunUpdate(zone);
    ASSERT_FALSE(zone.IsBadData()) << zone.m_errorText;
    EXPECT_EQ(Server().Requests(), std::vector<std::string>{path});
    EXPECT_TRUE(zone.GetHeadlines().empty());
    // The section after "&&" is no period.
    EXPECT_EQ(zone.m_periodHeaders,
              (std::vector<std::string>{"TONIGHT", "FRIDAY", "FRIDAY NIGHT", "SATURDAY THROUGH MONDAY", "TUESDAY"}));
    EXPECT_EQ(zone.m_periodTexts[3],
              "PARTLY CLOUDY. A CHANCE OF RAIN SHOWERS SUNDAY. HIGHS IN THE LOWER 50S. LOWS IN THE MID 30S.");
    EXPECT_EQ(zone.m_periodTexts[4], "MOSTLY SUNNY. HIGHS IN THE MID 50S. ");
    // 7 March 2024 is a Thursday. TONIGHT, FRIDAY and FRIDAY NIGHT take periods 1 to 3, and
    // SATURDAY THROUGH MONDAY (11 to 1) takes the five periods 4 to 8.
    const DateTime today(2024, 3, 7);
    for (uint8_t n = 4; n <= 8; ++n)
        EXPECT_EQ(zone.GetPeriod(n, today).rfind("SATURDAY THROUGH MONDAY...", 0), 0u) << int(n);
    EXPECT_EQ(zone.GetPeriod(9, today), "TUESDAY...MOSTLY SUNNY. HIGHS IN THE MID 50S. ");
}

TEST_F(ZoneForecastDataTest, DayNumbers)
{
    // 1 June 2024 fixes the year in which each holiday's weekday is looked up.
    const DateTime today(2024, 6, 1);
    struct Case
    {
        const char* header;
        uint8_t day;
    };
    // A weekday name gives 2·(its place counting Monday as 0)+1, plus 1 when NIGHT follows:
    // Wednesday night is 2·2+1+1 = 6. Words only count whole, so "MONDAYS" gives 255, meaning no
    // day, and case does not matter.
    const Case cases[] = {
        {"MONDAY", 1},
        {"MONDAY NIGHT", 2},
        {"TUESDAY", 3},
        {"WEDNESDAY NIGHT", 6},
        {"THURSDAY", 7},
        {"FRIDAY NIGHT", 10},
        {"SATURDAY", 11},
        {"SUNDAY NIGHT", 14},
        {"monday night", 2},
        {"LATE SUNDAY NIGHT", 14},
        // Several weekdays: the first in the order Monday to Sunday decides.
        {"SATURDAY THROUGH MONDAY", 1},
        {"FRIDAY NIGHT AND SATURDAY", 10},
        {"TODAY", 255},
        {"TONIGHT", 255},
        {"REST OF TODAY", 255},
        {"MONDAYS", 255},
        {"", 255},
        {"THANKSGIVING", 7},
        {"THANKSGIVING DAY", 7},
        {"ELECTION DAY", 3},
        {"LABOR DAY", 1},
        {"MEMORIAL DAY", 1},
        {"MARTIN LUTHER KING DAY", 1},
        {"MARTIN LUTHER KING JR DAY", 1},
        {"WASHINGTONS BIRTHDAY", 1},
        {"PRESIDENTS DAY", 1},
        {"COLUMBUS DAY", 1},
        {"VETERANS DAY", 1},       // 11 November 2024 is a Monday
        {"CHRISTMAS EVE", 3},      // Tuesday in 2024
        {"CHRISTMAS DAY", 5},      // Wednesday in 2024
        {"CHRISTMAS", 5},
        {"CHRISTMAS NIGHT", 5},    // a holiday gives a day, never a night
        {"NEW YEARS EVE", 3},      // Tuesday 31 December 2024
        {"NEW YEARS DAY", 5},      // 1 January 2025, a Wednesday
        {"INDEPENDENCE DAY", 7},   // Thursday 4 July 2024
        {"FOURTH OF JULY", 7},
    };
    for (const Case& c : cases)
    {
        // 255 is the value for a header that names no day.
        EXPECT_EQ(ZoneForecastData::DayOfPeriodHeader(c.header, today), c.day) << c.header;
        // IsDayHeader must agree with DayOfPeriodHeader for every header: true exactly when the
        // day number is not 255.
        EXPECT_EQ(ZoneForecastData::IsDayHeader(c.header, today), c.day != 255) << c.header;
    }

    // Holidays move with the year; on New Year's Day itself it is this year's.
    EXPECT_EQ(ZoneForecastData::DayOfPeriodHeader("CHRISTMAS DAY", DateTime(2025, 3, 1)), 7); // Thursday
    // On 1 January itself, "NEW YEARS DAY" is that day, a Monday (1). From 2 January on, it is the
    // next year's, Wednesday 1 January 2025 (5).
    EXPECT_EQ(ZoneForecastData::DayOfPeriodHeader("NEW YEARS DAY", DateTime(2024, 1, 1)), 1); // Monday
    EXPECT_EQ(ZoneForecastData::DayOfPeriodHeader("NEW YEARS DAY", DateTime(2024, 1, 2)), 5);
    // Thanksgiving is always a Thursday, so the current date cannot change the answer.
    EXPECT_EQ(ZoneForecastData::DayOfPeriodHeader("THANKSGIVING", DateTime::NowUTC()), 7);
    // The overload without a date still gives Friday 9, since a weekday's number does not depend
    // on the date.
    EXPECT_EQ(ZoneForecastData::DayOfPeriodHeader("FRIDAY"), 9);
    EXPECT_TRUE(ZoneForecastData::IsDayHeader("CHRISTMAS EVE"));

    const char* const names[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    // DayName counts weekdays from Sunday as 0, unlike the Monday-based day numbers.
    for (uint8_t weekday = 0; weekday < 7; ++weekday)
        EXPECT_EQ(ZoneForecastData::DayName(weekday), names[weekday]);
    // Any index past Saturday gives an empty name rather than failing.
    EXPECT_EQ(ZoneForecastData::DayName(7), "");
    EXPECT_EQ(ZoneForecastData::DayName(255), "");
}

TEST_F(ZoneForecastDataTest, HolidayPeriodsAndSpans)
{
    ZoneForecastData zone(&m_state, &m_zone);
    ASSERT_TRUE(zone.ReadProduct(StaticServerEnvironment::Fixture("zone_holiday_maz014.txt")));
    const DateTime christmasEve(2024, 12, 24);
    // Christmas Eve 2024 is a Tuesday. TODAY and TONIGHT take one period each, CHRISTMAS DAY is
    // Wednesday (5), and THURSDAY AND FRIDAY (7 to 9) fills periods 5 to 7.
    EXPECT_EQ(AllPeriods(zone, 8, christmasEve),
              (std::vector<std::string>{
                  "TODAY...SUNNY AND COLD. HIGHS IN THE UPPER 20S.", "TONIGHT...CLEAR. LOWS AROUND 15.",
                  "CHRISTMAS DAY...SUNNY. HIGHS IN THE LOWER 30S.", "WEDNESDAY NIGHT...MOSTLY CLEAR. LOWS AROUND 20.",
                  "THURSDAY AND FRIDAY...PARTLY CLOUDY. HIGHS IN THE MID 30S.",
                  "THURSDAY AND FRIDAY...PARTLY CLOUDY. HIGHS IN THE MID 30S.",
                  "THURSDAY AND FRIDAY...PARTLY CLOUDY. HIGHS IN THE MID 30S.",
                  "SATURDAY...RAIN LIKELY. HIGHS AROUND 40. "}));
    // The message reports 6, which is the number of headers in this product.
    EXPECT_EQ(ThrownMessage([&] { zone.GetPeriod(9, christmasEve); }).rfind("Invalid forecast period: 6\n", 0), 0u);

    // Spans that begin or end on a holiday take its weekday.
    const DateTime summer(2024, 6, 1);
    ZoneForecastData spans(&m_state, &m_zone);
    // Independence Day 2024 is Thursday (7), so the span runs 7 to 11: 11 - 7 + 1 = 5 periods, 2
    // to 6.
    ASSERT_TRUE(spans.ReadProduct(Product({".TODAY...A.", ".INDEPENDENCE DAY THROUGH SATURDAY...B.",
                                           ".SUNDAY...C."})));
    // Thursday 4 July to Saturday: five half days.
    EXPECT_EQ(AllPeriods(spans, 7, summer),
              (std::vector<std::string>{"TODAY...A.", "INDEPENDENCE DAY THROUGH SATURDAY...B.",
                                        "INDEPENDENCE DAY THROUGH SATURDAY...B.",
                                        "INDEPENDENCE DAY THROUGH SATURDAY...B.",
                                        "INDEPENDENCE DAY THROUGH SATURDAY...B.",
                                        "INDEPENDENCE DAY THROUGH SATURDAY...B.", "SUNDAY...C."}));

    ZoneForecastData newYear(&m_state, &m_zone);
    // Taken from 31 December 2024, the holiday is that of 2025, a Wednesday (5); the span to
    // Thursday (7) gives 7 - 5 + 1 = 3 periods.
    ASSERT_TRUE(newYear.ReadProduct(Product({".TONIGHT...A.", ".NEW YEARS DAY THRU THURSDAY...B."})));
    // 1 January 2025 is a Wednesday: Wednesday to Thursday, three half days.
    EXPECT_EQ(AllPeriods(newYear, 4, DateTime(2024, 12, 31)),
              (std::vector<std::string>{"TONIGHT...A.", "NEW YEARS DAY THRU THURSDAY...B.",
                                        "NEW YEARS DAY THRU THURSDAY...B.", "NEW YEARS DAY THRU THURSDAY...B."}));
}

TEST_F(ZoneForecastDataTest, GetPeriodErrors)
{
    const DateTime today(2024, 1, 1);
    ZoneForecastData empty(&m_state, &m_zone);
    // With nothing read yet, the error names the state and zone joined together.
    EXPECT_EQ(ThrownMessage([&] { empty.GetPeriod(1, today); }), "This ZoneForecastData instance is uninitialized: MA005");

    ZoneForecastData zone(&m_state, &m_zone);
    ASSERT_TRUE(zone.ReadProduct(Product({".TODAY...A.", ".TONIGHT...B.", ".MONDAY...C."})));
    // Zero is refused before any header is examined; the raw product follows the message.
    EXPECT_EQ(ThrownMessage([&] { zone.GetPeriod(0, today); }),
              "Period must be greater than zero. Period: 0\n\n" + zone.m_rawData);

    // No weekday or holiday header at all.
    ZoneForecastData noDays(&m_state, &m_zone);
    // Without any weekday or holiday header, even periods 1 and 2, which have headers, cannot be
    // looked up.
    ASSERT_TRUE(noDays.ReadProduct(Product({".TODAY...A.", ".TONIGHT...B.", ".REST OF THE WEEK...C."})));
    for (uint8_t n : {1, 2, 5})
        EXPECT_EQ(ThrownMessage([&] { noDays.GetPeriod(n, today); }),
                  "Unable to find a valid header in forecast data\n\n" + noDays.m_rawData);

    // A header that only looks like a span.
    ZoneForecastData badSpan(&m_state, &m_zone);
    // TODAY is period 1, so MONDAY is period 2.
    ASSERT_TRUE(badSpan.ReadProduct(Product({".TODAY...A.", ".MONDAY...B.", ".TUESDAY THROUGH NEW YEARS...C."})));
    EXPECT_EQ(badSpan.GetPeriod(2, today), "MONDAY...B.");
    // "NEW YEARS" alone is not in the span's day list, so the header is one
    // ordinary period.
    EXPECT_EQ(badSpan.GetPeriod(3, today), "TUESDAY THROUGH NEW YEARS...C.");
    // Every name of the span's day list is a day, holidays included, so a
    // span always resolves: TUESDAY THROUGH THANKSGIVING is five half days.
    ZoneForecastData holidaySpan(&m_state, &m_zone);
    ASSERT_TRUE(holidaySpan.ReadProduct(Product({".TODAY...A.", ".TUESDAY THROUGH THANKSGIVING...B.", ".FRIDAY...C."})));
    for (uint8_t n = 2; n <= 6; ++n)
        EXPECT_EQ(holidaySpan.GetPeriod(n, today), "TUESDAY THROUGH THANKSGIVING...B.");
    EXPECT_EQ(holidaySpan.GetPeriod(7, today), "FRIDAY...C.");

    // The largest period number on a product with far more periods than a
    // byte can count, and a first day header beyond that.
    std::vector<std::string> many;
    // 300 headers that name no day come before the only day header, which sits at index 300.
    for (int k = 0; k < 300; ++k)
        many.push_back(".LATER " + std::to_string(k) + "...TEXT " + std::to_string(k) + ".");
    many.push_back(".MONDAY...LAST.");
    ZoneForecastData huge(&m_state, &m_zone);
    ASSERT_TRUE(huge.ReadProduct(Product(many)));
    ASSERT_EQ(huge.m_periodHeaders.size(), 301u);
    // Period 255, the largest value of the uint8_t argument, maps to header 254, one period per
    // header.
    EXPECT_EQ(huge.GetPeriod(255, today), "LATER 254...TEXT 254.");
    EXPECT_EQ(huge.GetPeriod(1, today), "LATER 0...TEXT 0.");
}

TEST_F(ZoneForecastDataTest, TextCleanup)
{
    ZoneForecastData zone(&m_state, &m_zone);
    // Line breaks become spaces, then each pair of spaces one space, once.
    ASSERT_TRUE(zone.ReadProduct(Product({".TODAY...Sunny.  \nHighs near 80.", ".TONIGHT...A  B    C.", ".MONDAY...End."})));
    EXPECT_EQ(zone.m_periodTexts[0], "SUNNY.  HIGHS NEAR 80.");
    // Four spaces make two pairs, and each pair becomes one space, so two remain; one pass only.
    EXPECT_EQ(zone.m_periodTexts[1], "A B  C.");
    // The header keeps its case and spaces as upper-cased, untrimmed.
    ZoneForecastData untrimmed(&m_state, &m_zone);
    // The space before "..." stays part of the header.
    ASSERT_TRUE(untrimmed.ReadProduct(Product({".Monday Night ...Clear."})));
    EXPECT_EQ(untrimmed.m_periodHeaders, std::vector<std::string>{"MONDAY NIGHT "});
    EXPECT_EQ(untrimmed.GetPeriod(1, DateTime(2024, 1, 1)), "MONDAY NIGHT ...CLEAR.");
    // JoinHeaders puts a space before each header; the trailing space belongs to the header
    // itself.
    EXPECT_EQ(untrimmed.JoinHeaders(), " MONDAY NIGHT ");

    // A section after "&&" and the product end close the last period.
    ZoneForecastData ampersands(&m_state, &m_zone);
    // The "&&" line closes TONIGHT, so "NOTES." joins no period.
    ASSERT_TRUE(ampersands.ReadProduct(Product({".TODAY...A.", ".TONIGHT...B."}, "&&\nNOTES.\n")));
    EXPECT_EQ(ampersands.m_periodHeaders, (std::vector<std::string>{"TODAY", "TONIGHT"}));
    EXPECT_EQ(ampersands.m_periodTexts, (std::vector<std::string>{"A.", "B."}));
}

TEST_F(ZoneForecastDataTest, UnreadableProductsLeaveTheSetBad)
{
    ZoneForecastData zone(&m_state, &m_zone);
    LogToMemory() = true;

    // No "Expires:" stamp: both lists empty, logged, bad.
    const std::string noStamp = ".TODAY...SUNNY.\n.TONIGHT...CLEAR.\n$$\n";
    // A good product is read first so that the failure below can be seen emptying lists that held
    // periods.
    ASSERT_TRUE(zone.ReadProduct(Product({".TODAY...A.", ".MONDAY...B."})));
    // The failed read still stores the text it was given as the raw data.
    EXPECT_FALSE(zone.ReadProduct(noStamp));
    EXPECT_TRUE(zone.m_periodHeaders.empty());
    EXPECT_TRUE(zone.m_periodTexts.empty());
    EXPECT_TRUE(zone.IsBadData());
    EXPECT_EQ(zone.m_rawData, noStamp);
    EXPECT_EQ(zone.m_errorText, "Failed to parse expire date from zone forecast");
    // The log line carries the failing text after the message, starting with its first line.
    EXPECT_TRUE(LogHas("] Failed to parse expire date from zone forecast: .TODAY...SUNNY."));

    // A stamp but no periods.
    zone.m_badData = true;
    // The stamp is parsed and kept even though no period follows it.
    EXPECT_FALSE(zone.ReadProduct("Expires:202401020900;;1\nJUST TEXT\n$$\n"));
    EXPECT_TRUE(zone.IsBadData());
    EXPECT_EQ(zone.m_expiresAt, At(1704186000));
    EXPECT_EQ(zone.m_errorText, "Unable to parse forecast days and forecasts from ZFP text");

    // Malformed and hostile texts: never a crash, never a period from noise.
    std::string binary;
    // 4096 bytes that repeat with a period of 256, so every byte value appears, including NUL, "."
    // and line feeds.
    for (int k = 0; k < 4096; ++k)
        binary.push_back(static_cast<char>((k * 131 + 7) % 256));
    // The stamp here ends after one ";", and the read still succeeds below.
    const std::string longHeader = "Expires:202401020900;\n." + std::string(200000, 'H') + "..." +
                                   std::string(200000, 'T') + "\n$$\n";
    std::string manyDots = "Expires:202401020900;\n";
    for (int k = 0; k < 20000; ++k)
        manyDots += "...\n.\n..X...\n";
    // No "$$" or "&&" follows, so its only period is never closed.
    const std::string unfinished = "Expires:202401020900;\n.TODAY...SUNNY AND NEVER ENDING";
    // The digits of this stamp form no valid calendar time.
    const std::string badStamp = "Expires:999999999999;\n.TODAY...A.\n$$\n";
    for (const std::string& text : {binary, manyDots, unfinished, badStamp, std::string(), std::string(1, '\0')})
    {
        zone.m_badData = true;
        EXPECT_FALSE(zone.ReadProduct(text));
        EXPECT_TRUE(zone.IsBadData());
        EXPECT_THROW(zone.GetPeriod(1), NWSForecastException);
    }
    // An absurdly long header is still one period.
    EXPECT_TRUE(zone.ReadProduct(longHeader));
    ASSERT_EQ(zone.m_periodHeaders.size(), 1u);
    EXPECT_EQ(zone.m_periodHeaders[0].size(), 200000u);
    EXPECT_THROW(zone.GetPeriod(1, DateTime(2024, 1, 1)), NWSForecastException);
}

TEST_F(ZoneForecastDataTest, FailedTransfersKeepThePreviousForecast)
{
    Server().SetFile(ZonePath, std::string(ZEPHRA_TEST_DATA_DIR) + "/zone_maz005.txt");
    ZoneForecastData zone(&m_state, &m_zone);
    RunUpdate(zone);
    ASSERT_FALSE(zone.IsBadData());
    const std::vector<std::string> headers = zone.m_periodHeaders;
    const std::vector<std::string> texts = zone.m_periodTexts;
    const std::vector<std::string> headlines = zone.GetHeadlines();
    const TimePoint downloaded = zone.downloadAt;

    LogToMemory() = true;
    // A redirect without a place to go and a part of a file count as failures
    // too, though their statuses lie below 400.
    for (const int status : {404, 500, 503, 302, 206})
    {
        // Each status replaces the file at the path, so every pass sees a failed transfer.
        Server().SetHttpError(ZonePath, status);
        RunUpdate(zone);
        EXPECT_TRUE(zone.IsBadData());
        EXPECT_EQ(zone.m_errorText, "HTTP error " + std::to_string(status));
        EXPECT_EQ(zone.m_periodHeaders, headers);
        EXPECT_EQ(zone.m_periodTexts, texts);
        EXPECT_EQ(zone.GetHeadlines(), headlines);
        EXPECT_EQ(zone.downloadAt, downloaded);
        // The periods kept from the last good product still answer lookups while the feed is
        // marked bad.
        EXPECT_EQ(zone.GetPeriod(1, DateTime(2024, 1, 1)).rfind("REST OF TODAY...", 0), 0u);
        EXPECT_TRUE(LogHas("] ZoneForecastData::ProcessDownload: Failed to download - HTTP error " +
                           std::to_string(status)))
            << status;
    }

    // An empty reply fails too, and says so.
    Server().ClearFaults();
    // ClearFaults drops the HTTP error set above, so this path answers with the empty text.
    Server().SetText(ZonePath, "");
    RunUpdate(zone);
    EXPECT_TRUE(zone.IsBadData());
    EXPECT_EQ(zone.m_errorText, "Empty reply from " + Server().BaseUrl() + ZonePath);
    EXPECT_EQ(zone.m_periodHeaders, headers);

    // A product far larger than any zone forecast is cut off while it
    // arrives and refused whole.
    Server().SetText(ZonePath, Product({".TODAY...A."}) + std::string(NWSForecastData::MaxProductSize, 'X'));
    RunUpdate(zone);
    EXPECT_TRUE(zone.IsBadData());
    EXPECT_EQ(zone.m_errorText,
              "Reply from " + Server().BaseUrl() + ZonePath + " is larger than the limit of 1048576 bytes");
    EXPECT_EQ(zone.m_periodHeaders, headers);

    // Back to good.
    Server().SetFile(ZonePath, std::string(ZEPHRA_TEST_DATA_DIR) + "/zone_maz005.txt");
    // One good update clears the bad state left by the failures.
    RunUpdate(zone);
    EXPECT_FALSE(zone.IsBadData());
}

TEST_F(ZoneForecastDataTest, BadCodesSendNothing)
{
    ZoneForecastData zone(&m_state, &m_zone);
    Server().SetFile(ZonePath, std::string(ZEPHRA_TEST_DATA_DIR) + "/zone_maz005.txt");
    RunUpdate(zone);
    ASSERT_FALSE(zone.IsBadData());
    const std::vector<std::string> headers = zone.m_periodHeaders;
    // Clears the requests so that the count at the end covers only the bad codes.
    Server().ClearRequests();

    // Path separators, "..", "?", a space, empty codes and a zone number of one digit all have to
    // be rejected.
    const std::pair<std::string, std::string> codes[] = {
        {"MA", "005/../../etc"}, {"../x", "005"}, {"MA", "005?q"}, {"M A", "005"}, {"", ""}, {"MA", "5"}};
    for (const auto& [state, zoneNumber] : codes)
    {
        // The feed reads these strings through its stored pointers, so the update sees the new
        // pair.
        m_state = state;
        m_zone = zoneNumber;
        RunUpdate(zone);
        // No download is even queued, so nothing reaches the server.
        EXPECT_TRUE(zone.m_downloads.empty());
        EXPECT_TRUE(zone.IsBadData());
        // Every rejected pair, zone faults like "5" included, is reported with this same prefix.
        EXPECT_EQ(zone.m_errorText.rfind("Invalid state code \"", 0), 0u) << zone.m_errorText;
        EXPECT_EQ(zone.m_periodHeaders, headers);
    }
    EXPECT_EQ(Server().RequestCount(), 0u);

    // A corrected code is used at the next update.
    m_state = "ma";
    m_zone = "005";
    RunUpdate(zone);
    EXPECT_FALSE(zone.IsBadData());
    EXPECT_EQ(Server().Requests(), std::vector<std::string>{ZonePath});
}

TEST_F(ZoneForecastDataTest, SavedFormLayoutAndRoundTrip)
{
    ZoneForecastData zone(&m_state, &m_zone);
    ASSERT_TRUE(zone.ReadProduct("Expires:202401020900;\n...FLOOD WATCH...\n.TODAY...A.\n.MONDAY...B.\n$$\n"));
    // 250 ms past a whole second: the saved stamp holds 1704110400, and the loaded time equals
    // At(1704110400), so the fraction is dropped.
    zone.downloadAt = At(1704110400) + 250ms;

    const std::string saved = feedtest::Saved(zone);

    testsupport::ByteWriter expected;
    // Class versions run from the derived class to the base. The fields that follow are the
    // interval, download time, expiry, raw text, bad flag, then counted lists: headlines, period
    // texts, and headers last.
    expected.ArchiveStart()
        .ClassVersion("ZoneForecastData", 1)
        .ClassVersion("NWSForecastData", 1)
        .ClassVersion("DownloadableData", 1)
        .I64(1800)
        .TimePoint(1704110400)
        .TimePoint(1704186000)
        .Text(zone.m_rawData)
        .Bool(false)
        .U64(1)
        .Text("FLOOD WATCH")
        .U64(2)
        .Text("A.")
        .Text("B.")
        .U64(2)
        .Text("TODAY")
        .Text("MONDAY");
    // A byte-exact comparison, so any change in field order or encoding breaks this test.
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected.Data());

    std::string otherState = "MA";
    std::string otherZone = "005";
    // The feed is built on other strings, so the test can check that loading does not replace its
    // pointers.
    ZoneForecastData loaded(&otherState, &otherZone);
    feedtest::Load(saved, loaded);
    EXPECT_EQ(loaded.m_periodHeaders, zone.m_periodHeaders);
    EXPECT_EQ(loaded.m_periodTexts, zone.m_periodTexts);
    EXPECT_EQ(loaded.GetHeadlines(), zone.GetHeadlines());
    EXPECT_EQ(loaded.m_rawData, zone.m_rawData);
    EXPECT_EQ(loaded.m_expiresAt, zone.m_expiresAt);
    // Whole seconds only, as written.
    EXPECT_EQ(loaded.downloadAt, At(1704110400));
    EXPECT_FALSE(loaded.IsBadData());
    EXPECT_EQ(loaded.GetPeriod(2, DateTime(2024, 1, 1)), "MONDAY...B.");
    // The pointers stay those of the loading city.
    EXPECT_EQ(loaded.m_state, &otherState);

    // Lists of different lengths hold no usable forecast.
    testsupport::ByteWriter uneven;
    // No headlines, two texts but only one header.
    uneven.ArchiveStart()
        .ClassVersion("ZoneForecastData", 1)
        .ClassVersion("NWSForecastData", 1)
        .ClassVersion("DownloadableData", 1)
        .I64(1800)
        .TimePoint(1704110400)
        .TimePoint(1704186000)
        .Text("")
        .Bool(false)
        .U64(0)
        .U64(2)
        .Text("A.")
        .Text("B.")
        .U64(1)
        .Text("TODAY");
    ZoneForecastData unevenLoaded(&m_state, &m_zone);
    feedtest::Load(std::string(uneven.Data().begin(), uneven.Data().end()), unevenLoaded);
    // Loading lists of different lengths empties the texts and leaves the feed marked bad.
    EXPECT_TRUE(unevenLoaded.m_periodTexts.empty());
    EXPECT_TRUE(unevenLoaded.IsBadData());
}

} // namespace
