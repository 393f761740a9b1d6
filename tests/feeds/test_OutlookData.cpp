// The monthly outlooks: reading the two KML files (stamp, months and expiry,
// placemarks, names, coordinates), the point lookup, download failures and
// the saved form.
#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "FeedTestHelpers.h"
#include "StaticServerEnvironment.h"
#include "feeds/OutlookData.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;

namespace {

// These are the two files one download fetches; the first test finds both requests and logs their
// shared directory prefix.
const std::string TemperaturePath = "/products/predictions/30day/lead14_temp.kml";
const std::string PrecipitationPath = "/products/predictions/30day/lead14_prcp.kml";

// Outlook fixtures sit in an outlooks subdirectory of the test data.
std::string Fixture(const std::string& name)
{
    return StaticServerEnvironment::Fixture("outlooks/" + name);
}

using feedtest::LogHas;
using feedtest::TimePoint;

// Builds a UTC time point through DateTime; the hour defaults to midnight.
TimePoint UtcTime(int16_t year, uint8_t month, uint8_t day, uint8_t hour = 0)
{
    return DateTime(year, month, day, hour).timePoint;
}

// A Document line as the outlook files carry it.
std::string Stamp(const std::string& kind, const std::string& created, const std::string& valid)
{
    // Ends in CRLF as the files do; the tests pass created as MM/DD/YYYY and valid as a month name
    // and a year.
    return "<Document id=\"Monthly " + kind + " Forecast Created: " + created + " Valid: " + valid + "\">\r\n";
}

class OutlookDataTest : public StaticServerTest
{
protected:
    // Log lines go to memory and are cleared before each test, so LogHas sees only what this test
    // produced.
    void SetUp() override
    {
        StaticServerTest::SetUp();
        LogToMemory() = true;
        LogClearMemory();
    }

    static void ServeBoth()
    {
        Server().SetText(TemperaturePath, Fixture("lead14_temp.kml"));
        Server().SetText(PrecipitationPath, Fixture("lead14_prcp.kml"));
    }

    // One full cycle: Update queues both requests, Pump runs the transfers, and ProcessDownload
    // reads the replies into the object.
    static void Download(OutlookData& outlook)
    {
        outlook.Update();
        WebDownload::Pump();
        outlook.ProcessDownload();
    }
};

TEST_F(OutlookDataTest, DownloadsBothFilesAndAnswersForAPoint)
{
    ServeBoth();
    OutlookData outlook;
    EXPECT_EQ(outlook.GetName(), "CPC Monthly outlook data");
    // 172800 seconds is two days.
    EXPECT_EQ(outlook.m_updateInterval, 172800s);

    const TimePoint before = DownloadableData::Clock::now();
    Download(outlook);

    const std::vector<std::string> requests = Server().Requests();
    // There are exactly two requests, in either order, so each path is searched for rather than
    // indexed.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(std::find(requests.begin(), requests.end(), TemperaturePath), requests.end());
    EXPECT_NE(std::find(requests.begin(), requests.end(), PrecipitationPath), requests.end());
    EXPECT_TRUE(LogHas("Emplacing back and initializing " + Server().BaseUrl() +
                       "/products/predictions/30day/"));

    EXPECT_FALSE(outlook.IsBadData());
    EXPECT_GE(outlook.downloadAt, before);
    uint8_t first = 0;
    uint8_t second = 0;
    // Temperature covers December then January. Precipitation has January with 0 in the second
    // slot, the form the stamp cases give when the valid month begins less than four days after
    // creation.
    outlook.GetTemperatureMonths(first, second);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 1);
    outlook.GetPrecipitationMonths(first, second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // The pair-returning overloads give the same months as the out-parameter ones.
    EXPECT_EQ(outlook.GetTemperatureMonths(), std::make_pair(uint8_t{12}, uint8_t{1}));
    EXPECT_EQ(outlook.GetPrecipitationMonths(), std::make_pair(uint8_t{1}, uint8_t{0}));
    // Both stamps lie in the past: the temperature file, read last, sets the
    // expiry to six hours from its reading.
    EXPECT_GE(outlook.m_expiresAt, before + 6h);
    // The upper bound is read after the download, so the expiry lies within the span the download
    // took, shifted by six hours.
    EXPECT_LE(outlook.m_expiresAt, DownloadableData::Clock::now() + 6h);

    struct Case
    {
        const char* what;
        glm::vec2 point;
        int32_t temperature;
        int32_t precipitation;
    };
    // Where areas overlap, the first one in the file decides, and a point in the hole of an area
    // falls through to the next area that holds it. An expected 0 is only the preset, left
    // untouched.
    const Case cases[] = {
        {"inside two overlapping areas: the first in the file", {-98.0f, 31.0f}, OutlookData::AboveNormal,
         OutlookData::BelowNormal},
        {"inside the hole of the first area: the second", {-90.0f, 35.0f}, OutlookData::EqualChances,
         OutlookData::BelowNormal},
        {"only in the wide area", {-108.0f, 22.0f}, OutlookData::EqualChances, 0},
        {"area named on a later line than its placemark", {-122.0f, 44.0f}, OutlookData::BelowNormal, 0},
        {"outside every area", {-60.0f, 10.0f}, 0, 0},
    };
    for (const Case& c : cases)
    {
        int32_t temperature = 0;
        int32_t precipitation = 0;
        outlook.GetOutlookAt(c.point, temperature, precipitation);
        EXPECT_EQ(temperature, c.temperature) << c.what;
        EXPECT_EQ(precipitation, c.precipitation) << c.what;
    }

    // An area whose name names no category leaves the preset and is logged.
    LogClearMemory();
    int32_t temperature = -7;
    int32_t precipitation = -7;
    // This point lies in the fixture's Unnamed Area. That name matches no category pattern, so
    // neither value changes from -7 and the unmatched name is logged.
    outlook.GetOutlookAt(glm::vec2(-65.0f, 46.0f), temperature, precipitation);
    EXPECT_EQ(temperature, -7);
    EXPECT_EQ(precipitation, -7);
    EXPECT_TRUE(LogHas("OutlookData::GetOutlookFromName: String failed to match: Unnamed Area"));
}

TEST_F(OutlookDataTest, PlacemarksNamesAndCoordinatesAreReadLineByLine)
{
    OutlookData outlook;
    std::vector<LongLatPoly> polygons;
    uint8_t months[2] = {0, 0};
    std::istringstream text(Fixture("lead14_temp.kml"));
    // ParseKML reads a stream into the given polygon list and month pair, with the current time
    // passed in rather than read from the clock.
    EXPECT_TRUE(outlook.ParseKML(text, polygons, months, UtcTime(2023, 12, 21)));

    ASSERT_EQ(polygons.size(), 4u);
    // The document's own name is outside every placemark and starts nothing.
    EXPECT_EQ(polygons[0].name, "50 Percent Chance of Above Normal");
    // The inner boundary adds to the same polygon; altitudes are skipped.
    ASSERT_EQ(polygons[0].points.size(), 10u);
    // Points are (longitude, latitude): x holds the first number of each tuple.
    EXPECT_EQ(polygons[0].points[0], glm::vec2(-100.0f, 30.0f));
    EXPECT_EQ(polygons[0].points[5], glm::vec2(-95.0f, 33.0f));
    EXPECT_EQ(polygons[1].name, "33 Percent Chance of EC Normal");
    // A name on the placemark's own line is not taken, the next one is; the
    // point written without a decimal point (-120) is dropped.
    EXPECT_EQ(polygons[2].name, "40 Percent Chance of Below Normal");
    EXPECT_EQ(polygons[2].points.size(), 5u);
    EXPECT_EQ(polygons[3].name, "Unnamed Area");
}

TEST_F(OutlookDataTest, OddCoordinatesAreSkippedOneTupleAtATime)
{
    // Kept tuples are -1.5,2.5, then 3.0,-4.0 with its third number skipped, and 5.0,6.0 after a
    // double space. Dropped ones have no decimal point, four integer digits, a leading plus, a
    // lone number, 21 decimals or letters.
    const std::string kml = Stamp("Temperature", "12/21/2023", "JANUARY 2024") +
                            "<Placemark id=\"ID_12345\">\r\n"
                            "<name>50 Percent Chance of Above Normal</name>\r\n"
                            "<coordinates> -1.5,2.5 -90,40.0 -1234.0,1.0 +1.0,1.0 1.0 3.0,-4.0,7 "
                            "1.123456789012345678901,1.0 abc  5.0,6.0</coordinates>\r\n"
                            "<coordinates>-7.0,8.0</coordinates>\r\n"
                            "<Placemark id=\"ID_1234\">\r\n"
                            "<name>Not a placemark name</name>\r\n";
    OutlookData outlook;
    std::vector<LongLatPoly> polygons;
    uint8_t months[2] = {0, 0};
    std::istringstream text(kml);
    outlook.ParseKML(text, polygons, months, UtcTime(2023, 12, 21));
    ASSERT_EQ(polygons.size(), 1u);
    // The one with a space after the opening element counts; the second
    // coordinates line lacks it. An id of four digits is no placemark.
    const std::vector<glm::vec2> expected = {{-1.5f, 2.5f}, {3.0f, -4.0f}, {5.0f, 6.0f}};
    // Each bad tuple is skipped on its own, so good ones after it on the same line are still read.
    EXPECT_EQ(polygons[0].points, expected);
}

// An area with two holes and an area of three parts, each ring on its own
// coordinates line as the files give them: a point between the holes is in
// the first area, and one between the parts is in none of them.
TEST_F(OutlookDataTest, AreasOfSeveralRingsHoldWhatTheirRingsHold)
{
    // The first area spans -100..-80 by 30..50, with holes at -95..-93 by 33..35 and -85..-83 by
    // 36..38. The second has parts at x -120..-118, -110..-108 and -102..-101, and the third
    // covers -130..-70 by 20..55.
    const std::string kml = Stamp("Temperature", "12/21/2023", "JANUARY 2024") +
                            "<Placemark id=\"ID_00001\">\r\n"
                            "<name>50 Percent Chance of Above Normal</name>\r\n"
                            "<coordinates> -100.0,30.0 -80.0,30.0 -80.0,50.0 -100.0,50.0 -100.0,30.0</coordinates>\r\n"
                            "<coordinates> -95.0,33.0 -93.0,33.0 -93.0,35.0 -95.0,35.0 -95.0,33.0</coordinates>\r\n"
                            "<coordinates> -85.0,36.0 -83.0,36.0 -83.0,38.0 -85.0,38.0 -85.0,36.0</coordinates>\r\n"
                            "<Placemark id=\"ID_00002\">\r\n"
                            "<name>40 Percent Chance of Below Normal</name>\r\n"
                            "<coordinates> -120.0,30.0 -118.0,30.0 -118.0,32.0 -120.0,32.0 -120.0,30.0</coordinates>\r\n"
                            "<coordinates> -110.0,40.0 -108.0,40.0 -108.0,42.0 -110.0,42.0 -110.0,40.0</coordinates>\r\n"
                            "<coordinates> -102.0,30.0 -101.0,30.0 -101.0,32.0 -102.0,32.0 -102.0,30.0</coordinates>\r\n"
                            "<Placemark id=\"ID_00003\">\r\n"
                            "<name>33 Percent Chance of EC Normal</name>\r\n"
                            "<coordinates> -130.0,20.0 -70.0,20.0 -70.0,55.0 -130.0,55.0 -130.0,20.0</coordinates>\r\n";
    OutlookData outlook;
    std::istringstream text(kml);
    // Reads straight into the object's own temperature list and months, so GetOutlookAt can be
    // asked without a download.
    ASSERT_TRUE(outlook.ParseKML(text, outlook.m_temperaturePolygons, outlook.m_temperatureMonths,
                                 UtcTime(2023, 12, 21)));
    ASSERT_EQ(outlook.m_temperaturePolygons.size(), 3u);

    struct Case
    {
        glm::vec2 point;
        int32_t temperature;
    };
    // (-92, 33.5) misses both holes, giving AboveNormal. (-94, 34) is in the first hole, and
    // (-110, 33) lies below the middle part at y 40..42, so both fall to the wide EqualChances
    // area. (-119, 31) is in the first part.
    const Case cases[] = {
        {{-92.0f, 33.5f}, OutlookData::AboveNormal},  // between the holes
        {{-94.0f, 34.0f}, OutlookData::EqualChances}, // in a hole
        {{-110.0f, 33.0f}, OutlookData::EqualChances}, // between the parts
        {{-119.0f, 31.0f}, OutlookData::BelowNormal},  // in a part
    };
    for (const Case& c : cases)
    {
        int32_t temperature = 0;
        int32_t precipitation = 0;
        outlook.GetOutlookAt(c.point, temperature, precipitation);
        EXPECT_EQ(temperature, c.temperature) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(OutlookDataTest, StampSetsMonthsAndExpiry)
{
    struct Case
    {
        const char* created;
        const char* valid;
        TimePoint now;
        uint8_t first;
        uint8_t second;
        TimePoint expiry;
    };
    // Gaps of one and three days from creation to the start of January give a single month, while
    // gaps of four days and of eleven give two, so four is the least that yields the pair; the
    // March case expires on the leap day.
    const Case cases[] = {
        // The valid month starts less than four days after the creation date.
        {"12/31/2023", "JANUARY 2024", UtcTime(2023, 12, 31), 1, 0, UtcTime(2024, 1, 17)},
        {"12/29/2023", "January 2024", UtcTime(2023, 12, 29), 1, 0, UtcTime(2024, 1, 17)},
        // Four days or more: the creation month to the valid month, expiring
        // the day before the valid month.
        {"12/21/2023", "JANUARY 2024", UtcTime(2023, 12, 21), 12, 1, UtcTime(2023, 12, 31)},
        {"12/28/2023", "JANUARY 2024", UtcTime(2023, 12, 28), 12, 1, UtcTime(2023, 12, 31)},
        {"12/28/2023", "FEBRUARY 2024", UtcTime(2023, 12, 28), 12, 2, UtcTime(2024, 1, 31)},
        {"02/15/2024", "MARCH 2024", UtcTime(2024, 2, 15), 2, 3, UtcTime(2024, 2, 29)},
        // An expiry already past becomes six hours from now.
        {"12/21/2023", "JANUARY 2024", UtcTime(2024, 2, 1, 10), 12, 1, UtcTime(2024, 2, 1, 16)},
    };
    for (const Case& c : cases)
    {
        OutlookData outlook;
        std::vector<LongLatPoly> polygons;
        // Preset to 9, so each expected month, the 0 included, shows the stamp wrote both slots.
        uint8_t months[2] = {9, 9};
        std::istringstream text(Stamp("Precipitation", c.created, c.valid));
        EXPECT_TRUE(outlook.ParseKML(text, polygons, months, c.now)) << c.created << " " << c.valid;
        EXPECT_EQ(months[0], c.first) << c.created << " " << c.valid;
        EXPECT_EQ(months[1], c.second) << c.created << " " << c.valid;
        EXPECT_EQ(outlook.m_expiresAt, c.expiry) << c.created << " " << c.valid;
        // A stamp alone yields no polygons yet still counts as a successful parse.
        EXPECT_TRUE(polygons.empty());
    }
}

TEST_F(OutlookDataTest, StampsThatNameNoDateAreNotTaken)
{
    // Each line fails in one place: a bad month name, month 13, the 30th of February, Seasonal in
    // place of Monthly, years too far out, or no stamp at all.
    const char* const lines[] = {
        "<Document id=\"Monthly Temperature Forecast Created: 12/21/2023 Valid: SMARCH 2024\">",
        "<Document id=\"Monthly Temperature Forecast Created: 13/21/2023 Valid: JANUARY 2024\">",
        "<Document id=\"Monthly Temperature Forecast Created: 02/30/2023 Valid: MARCH 2023\">",
        "<Document id=\"Seasonal Temperature Forecast Created: 12/21/2023 Valid: JANUARY 2024\">",
        // Years beyond the clock's range: the times would wrap.
        "<Document id=\"Monthly Temperature Forecast Created: 12/21/9999 Valid: JANUARY 9999\">",
        "<Document id=\"Monthly Temperature Forecast Created: 12/21/2023 Valid: JANUARY 9999\">",
        "<Document id=\"Monthly Temperature Forecast Created: 04/01/2262 Valid: APRIL 2262\">",
        "<name>50 Percent Chance of Above Normal</name>",
    };
    for (const char* line : lines)
    {
        OutlookData outlook;
        std::vector<LongLatPoly> polygons;
        // The preset months and the default expiry must survive each failure unchanged.
        uint8_t months[2] = {4, 5};
        std::istringstream text(line);
        EXPECT_FALSE(outlook.ParseKML(text, polygons, months, UtcTime(2023, 12, 21))) << line;
        EXPECT_EQ(months[0], 4) << line;
        EXPECT_EQ(months[1], 5) << line;
        EXPECT_EQ(outlook.m_expiresAt, TimePoint{}) << line;
    }
}

TEST_F(OutlookDataTest, CategoryComesFromTheName)
{
    struct Case
    {
        const char* name;
        int32_t category;
    };
    // A name matches with two digits and "Percent Chance of", then Above or Below before Normal or
    // Median, or EC Normal, anywhere inside a longer name; anything else leaves the category and
    // is logged.
    const Case cases[] = {
        {"50 Percent Chance of Above Normal", OutlookData::AboveNormal},
        {"33 Percent Chance of EC Normal", OutlookData::EqualChances},
        {"40 Percent Chance of Below Median", OutlookData::BelowNormal},
        {"Area: 70 Percent Chance of Above Median (final)", OutlookData::AboveNormal},
        // Not the pattern (one digit, other case, other word): unchanged.
        {"5 Percent Chance of Above Normal", -1},
        {"50 percent chance of above normal", -1},
        {"50 Percent Chance of Near Normal", -1},
        {"", -1},
    };
    for (const Case& c : cases)
    {
        LogClearMemory();
        int32_t category = -1;
        // GetOutlookFromName is static and reads only the polygon's name; the point list here is
        // empty.
        OutlookData::GetOutlookFromName(LongLatPoly{c.name, {}}, category);
        EXPECT_EQ(category, c.category) << c.name;
        // The failure line is logged exactly when the category stays at -1.
        EXPECT_EQ(LogHas(std::string("OutlookData::GetOutlookFromName: String failed to match: ") + c.name),
                  c.category == -1)
            << c.name;
    }
}

TEST_F(OutlookDataTest, AFailedFileLeavesTheDataSetBad)
{
    struct Case
    {
        const char* what;
        int temperatureStatus; // 0: the fixture
        int precipitationStatus;
        const char* temperatureBody; // served instead of the fixture when set
        std::string error;
        bool frontMessage;
    };
    // The stderr front message appears only where the temperature transfer failed. A precipitation
    // failure, or a temperature reply that arrives but holds no stamp, only sets m_errorText.
    const Case cases[] = {
        {"temperature missing", 404, 0, nullptr, "HTTP error 404", true},
        {"precipitation failing", 0, 500, nullptr, "HTTP error 500", false},
        {"both failing", 503, 503, nullptr, "HTTP error 503", true},
        {"temperature answered with an error page", 0, 0,
         "<html><head><title>Service Unavailable</title></head><body>Try later</body></html>\r\n",
         "No outlook stamp in lead14_temp.kml", false},
    };
    for (const Case& c : cases)
    {
        ServeBoth();
        // The server is shared across cases; ClearFaults drops the statuses the previous case set.
        Server().ClearFaults();
        if (c.temperatureBody != nullptr)
            Server().SetText(TemperaturePath, c.temperatureBody);
        Server().SetHttpError(TemperaturePath, c.temperatureStatus);
        Server().SetHttpError(PrecipitationPath, c.precipitationStatus);

        OutlookData outlook;
        // The front message goes to stderr, not to the memory log, so stderr is captured around
        // the download.
        testing::internal::CaptureStderr();
        Download(outlook);
        const std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(outlook.IsBadData()) << c.what;
        EXPECT_EQ(outlook.m_errorText, c.error) << c.what;
        EXPECT_EQ(errors.find("OutlookData::ProcessDownload: datalist front failed: " + c.error + "\n") !=
                      std::string::npos,
                  c.frontMessage)
            << c.what << ": " << errors;
        // Bad data needs another update 121 seconds after the attempt, far sooner than the two-day
        // interval.
        EXPECT_TRUE(outlook.NeedsUpdateAt(outlook.downloadAt + 121s)) << c.what;
    }
}

TEST_F(OutlookDataTest, AnUpdateEmptiesBothLists)
{
    ServeBoth();
    OutlookData outlook;
    Download(outlook);
    ASSERT_FALSE(outlook.m_temperaturePolygons.empty());

    // With every path gone, the second download fails for both files.
    Server().RemoveAll();
    testing::internal::CaptureStderr();
    Download(outlook);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(outlook.IsBadData());
    // The failed update itself empties both lists, so GetOutlookAt finds no area and leaves the
    // presets 5 and 6.
    EXPECT_TRUE(outlook.m_temperaturePolygons.empty());
    EXPECT_TRUE(outlook.m_precipitationPolygons.empty());
    int32_t temperature = 5;
    int32_t precipitation = 6;
    outlook.GetOutlookAt(glm::vec2(-98.0f, 31.0f), temperature, precipitation);
    EXPECT_EQ(temperature, 5);
    EXPECT_EQ(precipitation, 6);
    // The months keep their last values.
    uint8_t first = 0;
    uint8_t second = 0;
    outlook.GetTemperatureMonths(first, second);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 1);
}

// Every saved field gets a distinct value; polygon B has no points, covering a zero point count.
OutlookData SampleOutlook()
{
    OutlookData outlook;
    outlook.m_updateInterval = 172800s;
    outlook.downloadAt = UtcTime(2024, 1, 2, 3);
    outlook.m_expiresAt = UtcTime(2024, 1, 17);
    outlook.m_rawData = "raw";
    outlook.m_badData = false;
    outlook.m_temperatureMonths[0] = 12;
    outlook.m_temperatureMonths[1] = 1;
    outlook.m_precipitationMonths[0] = 1;
    outlook.m_precipitationMonths[1] = 0;
    outlook.m_temperaturePolygons = {LongLatPoly{"A", {{-1.5f, 2.5f}, {3.0f, 4.0f}}}};
    outlook.m_precipitationPolygons = {LongLatPoly{"B", {}}, LongLatPoly{"C", {{5.0f, -6.0f}}}};
    return outlook;
}

// The DownloadableData part as the sample writes it.
void WriteBase(testsupport::ByteWriter& writer, bool badData)
{
    // The base fields in saved order: interval in seconds, download time and expiry in seconds
    // since the epoch, raw text, bad flag.
    writer.ClassVersion("DownloadableData", 1)
        .I64(172800)
        .TimePoint(DateTime(UtcTime(2024, 1, 2, 3)).SecondsSinceEpoch())
        .TimePoint(DateTime(UtcTime(2024, 1, 17)).SecondsSinceEpoch())
        .Text("raw")
        .Bool(badData);
}

void WritePolygons(testsupport::ByteWriter& writer)
{
    // The LongLatPoly version is written once, before the first polygon only; each polygon is its
    // name, then a point count.
    writer.U64(1).ClassVersion("LongLatPoly", 1).Text("A").U64(2);
    // vec2 likewise gets its version once, at the first point; every point is two 32-bit floats.
    writer.ClassVersion("vec2", 0).F32(-1.5f).F32(2.5f).F32(3.0f).F32(4.0f);
    // The precipitation list: count 2, then B with no points and C with one, with no class
    // versions repeated.
    writer.U64(2).Text("B").U64(0).Text("C").U64(1).F32(5.0f).F32(-6.0f);
}

TEST_F(OutlookDataTest, SavedFormIsVersionTwo)
{
    testsupport::ByteWriter expected;
    expected.ArchiveStart().ClassVersion("OutlookData", 2);
    WriteBase(expected, false);
    // Version 2 puts the four month bytes after the base: temperature first and second, then
    // precipitation first and second.
    expected.U8(12).U8(1).U8(1).U8(0);
    WritePolygons(expected);

    const std::string saved = feedtest::Saved(SampleOutlook());
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected.Data());

    OutlookData loaded;
    feedtest::Load(saved, loaded);
    const OutlookData sample = SampleOutlook();
    EXPECT_EQ(loaded.m_updateInterval, sample.m_updateInterval);
    EXPECT_EQ(loaded.downloadAt, sample.downloadAt);
    EXPECT_EQ(loaded.m_expiresAt, sample.m_expiresAt);
    EXPECT_EQ(loaded.m_rawData, "raw");
    EXPECT_FALSE(loaded.IsBadData());
    uint8_t first = 0;
    uint8_t second = 0;
    loaded.GetTemperatureMonths(first, second);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 1);
    loaded.GetPrecipitationMonths(first, second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    ASSERT_EQ(loaded.m_temperaturePolygons.size(), 1u);
    EXPECT_EQ(loaded.m_temperaturePolygons[0].name, "A");
    EXPECT_EQ(loaded.m_temperaturePolygons[0].points, sample.m_temperaturePolygons[0].points);
    ASSERT_EQ(loaded.m_precipitationPolygons.size(), 2u);
    EXPECT_EQ(loaded.m_precipitationPolygons[1].points, sample.m_precipitationPolygons[1].points);
}

TEST_F(OutlookDataTest, VersionOneDropsItsTextsAndExpires)
{
    testsupport::ByteWriter old;
    old.ArchiveStart().ClassVersion("OutlookData", 1);
    WriteBase(old, false);
    // Version one held two texts where version 2 has the month bytes; loading reads them and keeps
    // neither.
    old.Text("old temperature text").Text("old precipitation text");
    WritePolygons(old);
    // Read back after the object, this marker shows the loader consumed exactly the version-one
    // bytes.
    old.U32(0xC0FFEE);

    OutlookData loaded;
    loaded.m_temperatureMonths[0] = 3;
    loaded.m_temperatureMonths[1] = 4;
    const TimePoint before = DownloadableData::Clock::now();
    uint32_t marker = 0;
    feedtest::Load(std::string(old.Data().begin(), old.Data().end()), loaded, marker);
    EXPECT_EQ(marker, 0xC0FFEEu);

    // A version-one load marks the data bad with an expiry no earlier than the load, so an update
    // is needed. The months keep their preset 3 and 4, and the polygons still load.
    EXPECT_TRUE(loaded.IsBadData());
    EXPECT_TRUE(loaded.NeedsUpdate());
    EXPECT_GE(loaded.m_expiresAt, before);
    uint8_t first = 0;
    uint8_t second = 0;
    loaded.GetTemperatureMonths(first, second);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);
    ASSERT_EQ(loaded.m_temperaturePolygons.size(), 1u);
    EXPECT_EQ(loaded.m_precipitationPolygons.size(), 2u);
}

TEST_F(OutlookDataTest, DamagedPolygonCountFailsWithoutHugeAllocation)
{
    testsupport::ByteWriter damaged;
    damaged.ArchiveStart().ClassVersion("OutlookData", 2);
    WriteBase(damaged, false);
    // The first polygon claims 2^60 points, but only one point's bytes follow; the load must end
    // in cereal::Exception.
    damaged.U8(1).U8(0).U8(1).U8(0).U64(1).ClassVersion("LongLatPoly", 1).Text("A").U64(uint64_t{1} << 60);
    damaged.ClassVersion("vec2", 0).F32(1.0f).F32(2.0f);

    OutlookData loaded;
    EXPECT_THROW(feedtest::Load(std::string(damaged.Data().begin(), damaged.Data().end()), loaded),
                 cereal::Exception);
}

} // namespace
