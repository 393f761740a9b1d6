// An independent writer of the locale payload, form by form, from a layout
// table (not through the program's own save code, so that a layout fault of
// the program shows): the locale tests read its files, and the fuzz seeds
// take their hostile locales from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ByteWriter.h"

namespace localetest {

using Bytes = std::vector<uint8_t>;
using testsupport::ByteWriter;

// Every time point the writer emits is T0 plus a tag or a fixed offset, so a reader test can check
// each one against a known sum.
constexpr int64_t T0 = 1492022880; // 2017-04-12 18:48:00 UTC
// NewObject sets this bit on each object id it writes. The shared-bulletin slot writes the bare
// counter value without it.
constexpr uint32_t NewId = 0x80000000u;
// Written just before a new object's id for the radar, regional and travel entries; bulletins
// write their id without it.
constexpr uint32_t ExactType = 0x40000000u;

// Fields StationForm writes, in its order; the coordinates stay text, degrees and minutes apart,
// and the type goes out as a single byte.
struct Station
{
    std::string id = "KDSM";
    std::string state = "IA";
    char type = 0;
    std::string name = "Des Moines Intl";
    std::string lonDeg = "-93";
    std::string lonMin = "39";
    std::string latDeg = "41";
    std::string latMin = "32";
};

// Settings a test fills in before constructing a LocaleWriter; the writer keeps its own copy, so
// edits to the caller's layout afterwards do not reach it.
struct LocaleLayout
{
    // Payload writes the two bulletin slots only from 2 and the time zone only from 3.
    uint32_t version = 3;
    // Home appends one byte from 2 and the codes digest from 3.
    uint32_t homeVersion = 3;
    // Only 1 makes AstPart write an embedded AstronomicalData set after the position.
    uint32_t astVersion = 2;
    // 1 writes two text fields in the outlook; any other value writes four bytes instead.
    uint32_t outlookVersion = 2;
    std::string homeName = "Des Moines";
    std::string ldlName = "DSM";
    std::string primaryName = "Des Moines";
    Station primaryStation;
    // Written as a 64-bit count, and exactly that many Regional entries follow it.
    size_t regionalCount = 2;
    // Written as a 64-bit count, and exactly that many Travel entries follow it.
    size_t travelCount = 24;
    // When true the second slot repeats the first bulletin's counter value instead of writing a
    // second bulletin object.
    bool sharedBulletin = true; // the crawl bulletin is the scroll bulletin
    std::string timeZone = "Chicago";
    std::string title = "7-Day Outlook";
    // Written raw at the end of Home only when homeVersion is 3 or more.
    std::vector<uint8_t> codesDigest = std::vector<uint8_t>(32, 0xA5);
    // Written as a big-endian machine writes it (byte order marker 0).
    bool bigEndian = false;
    // Hostile values: the radar data sets' interval and current-flag byte,
    // the bulletins' active byte and expiry year.
    std::optional<int64_t> radarInterval;
    // When set, replaces the 1 or 0 current flag in both radar entries.
    std::optional<uint8_t> radarCurrentByte;
    // Written after the fixed 1 byte in each bulletin.
    uint8_t bulletinActiveByte = 1;
    // When set, the expiry goes out as date fields with this year, month 1, day 1 and time zero;
    // unset, it is the value T0 + 7200.
    std::optional<int16_t> bulletinExpiresYear;
};

// The object id counter is never reset, so a second Payload call on the same writer numbers its
// objects on from where the first stopped.
class LocaleWriter
{
public:
    // The layout's bigEndian flag picks the ByteWriter's order here, before anything is written.
    explicit LocaleWriter(const LocaleLayout& layout)
        : w(layout.bigEndian ? ByteWriter::Order::Big : ByteWriter::Order::Little), m_layout(layout)
    {
    }

    // Writes the forms in this fixed order: header, two radar sets, home city, primary and backup
    // current-conditions cities, seven observation cities, the counted regional and travel lists,
    // the title, two integer pairs, then the version-gated bulletins and time zone.
    Bytes Payload()
    {
        w.ArchiveStart();
        w.ClassVersion("ConfigData", m_layout.version);
        w.Text("reserved");
        w.U8(7);
        // The first radar entry is flagged current and the second not, unless radarCurrentByte
        // overrides both; tags 11 and 12 keep their Base values apart.
        Radar(true, 11);
        Radar(false, 12);
        Home();
        // With tag 20 the report uses tag 20, the sun part longitude -73.5 and the precip set tag
        // 21.
        CC(m_layout.primaryName, m_layout.primaryStation, m_layout.ldlName, 20);
        // The backup keeps the default state, type and coordinates, changes only id and name, and
        // writes an empty LDL name.
        Station backup;
        backup.id = "KAMW";
        backup.name = "Ames Municipal";
        CC("Ames", backup, "", 30);
        // Seven observation cities, ids KOB0 to KOB6, report tags 40 to 46 and temperatures 10 to
        // 16; unlike regional and travel entries they carry no type marker or object id.
        for (int i = 0; i < 7; ++i)
        {
            Station station;
            station.id = "KOB" + std::to_string(i);
            station.name = "Observation " + std::to_string(i);
            w.ClassVersion("CityASOS", 1);
            w.Chars("Obs " + std::to_string(i), 19);
            StationForm(station);
            Report(40 + i, 10.0 + i);
        }
        w.U64(m_layout.regionalCount);
        for (size_t i = 0; i < m_layout.regionalCount; ++i)
            Regional(i);
        w.U64(m_layout.travelCount);
        for (size_t i = 0; i < m_layout.travelCount; ++i)
            Travel(i);
        w.Chars(m_layout.title, 19);
        // The first pair has an ivec2 class header; the second pair is written as bare integers.
        w.ClassVersion("ivec2", 0).I32(-120).I32(45);
        w.I32(-30).I32(12);
        if (m_layout.version >= 2)
        {
            // The first bulletin takes the next object id. With sharedBulletin the second slot is
            // only that counter value, so after the radar and list objects it names the first
            // bulletin.
            Bulletin("TORNADO WARNING");
            if (m_layout.sharedBulletin)
                w.U32(m_nextId - 1);
            else
                Bulletin("FLOOD STATEMENT");
        }
        // Only version 3 and later end with the time zone text.
        if (m_layout.version >= 3)
            w.Text(m_layout.timeZone);
        return w.Data();
    }

    // Public, so a caller can also write through the ByteWriter directly.
    ByteWriter w;

private:
    // Returns the counter with NewId set, then advances it: with m_nextId at 1 the call gives
    // NewId | 1 and leaves 2.
    uint32_t NewObject() { return NewId | m_nextId++; }

    // Shared head of every downloadable set. For tag 11 it writes interval 311 unless overridden,
    // time points T0 + 11 and T0 + 3611, the text "raw 11" and true, since 11 is odd.
    void Base(int tag, std::optional<int64_t> interval = std::nullopt)
    {
        w.ClassVersion("DownloadableData", 1);
        w.I64(interval.value_or(300 + tag));
        w.TimePoint(T0 + tag);
        w.TimePoint(T0 + 3600 + tag);
        w.Text("raw " + std::to_string(tag));
        w.Bool(tag % 2 == 1);
    }

    void Radar(bool current, int tag)
    {
        w.U32(ExactType).U32(NewObject());
        w.ClassVersion("RadarData", 1);
        // Only the radar sets take the hostile interval; every other Base call keeps 300 + tag.
        Base(tag, m_layout.radarInterval);
        w.U8(m_layout.radarCurrentByte.value_or(current ? 1 : 0));
    }

    void StationForm(const Station& s)
    {
        w.ClassVersion("ASOSInfo", 1);
        w.Text(s.id).Text(s.state).U8(static_cast<uint8_t>(s.type));
        w.Text(s.lonDeg).Text(s.lonMin).Text(s.latDeg).Text(s.latMin).Text(s.name);
    }

    void Report(int tag, double temperature)
    {
        w.ClassVersion("WeatherReport", 1);
        Base(tag);
        // The same eight texts for every report.
        for (const char* text : {"Light Rain", "Light Rain", "Rain1", "Lgt Rain", "29.92", "e1", "F", "e2"})
            w.Text(text);
        w.I32(2500);
        // Six doubles with the caller's temperature third; the rest are fixed.
        w.F64(8.5).F64(270.0).F64(temperature).F64(12.0).F64(0.0).F64(7.0);
        // The report's own time lies 600 seconds before T0.
        w.TimePoint(T0 - 600);
    }

    // Writes the day count as 64 bits, then one ForecastInfo per day: day d gets the texts "70+d"
    // and "50+d" as numbers and d as a 16-bit value.
    void Forecast(int tag, int days)
    {
        w.ClassVersion("WeatherForecast", 1);
        Base(tag);
        w.U64(static_cast<uint64_t>(days));
        for (int d = 0; d < days; ++d)
        {
            w.ClassVersion("ForecastInfo", 0);
            w.Text(std::to_string(70 + d)).Text(std::to_string(50 + d)).Text("Sunny");
            w.Text("Sunny and warm").Text("Sunny").Text("Day " + std::to_string(d)).Text("Sunny90");
            w.U16(static_cast<uint16_t>(d));
        }
    }

    void Position(float x, float y)
    {
        w.ClassVersion("CityLongLat", 1);
        w.ClassVersion("vec2", 0).F32(x).F32(y);
    }

    // The sun part; the position goes with it when the object has none yet.
    void AstPart(float x, float y, bool writePosition)
    {
        // Every call in this writer passes writePosition true, so the position always follows the
        // CityAst header.
        w.ClassVersion("CityAst", m_layout.astVersion);
        if (writePosition)
            Position(x, y);
        if (m_layout.astVersion == 1)
        {
            w.ClassVersion("AstronomicalData", 1);
            Base(90);
            w.I32(2);
            // Two counted lists of time points: two, then one.
            w.U64(2).TimePoint(T0).TimePoint(T0 + 86400);
            w.U64(1).TimePoint(T0 + 40000);
        }
    }

    void NWSPart(int tag, const std::vector<std::string>& headlines)
    {
        // A headline count, then each headline's text.
        w.ClassVersion("NWSForecastData", 1);
        Base(tag);
        w.U64(headlines.size());
        for (const std::string& headline : headlines)
            w.Text(headline);
    }

    // The home city nests City, CityAst, CityWFD with a three-day forecast, four code texts, then
    // zone forecast, nowcast and outlook sets on tags 1 to 4, and the version-gated tail.
    void Home()
    {
        w.ClassVersion("CityHome", m_layout.homeVersion);
        w.ClassVersion("City", 1).Chars(m_layout.homeName, 19);
        AstPart(-93.6091f, 41.6005f, true);
        w.ClassVersion("CityWFD", 1);
        w.Chars(m_layout.homeName, 19);
        Forecast(1, 3);
        w.Text("IA").Text("060").Text("153").Text("DMX");
        w.ClassVersion("ZoneForecastData", 1);
        NWSPart(2, {"WIND ADVISORY"});
        // Two period texts, then two period names, each list preceded by its count.
        w.U64(2).Text("SUNNY. HIGHS IN THE 70S.").Text("CLEAR. LOWS IN THE 50S.");
        w.U64(2).Text("TODAY").Text("TONIGHT");
        w.ClassVersion("NowcastData", 1);
        NWSPart(3, {});
        w.Text("LIGHT RAIN THROUGH NOON.");
        w.ClassVersion("OutlookData", m_layout.outlookVersion);
        Base(4);
        // outlookVersion 1 writes two texts here; 2 or any other value writes four bytes.
        if (m_layout.outlookVersion == 1)
            w.Text("old temperature").Text("old precipitation");
        else
            w.U8(5).U8(6).U8(5).U8(0);
        // One polygon of three points (six floats), then an empty 64-bit count.
        w.U64(1);
        w.ClassVersion("LongLatPoly", 1).Text("Above").U64(3);
        w.F32(-100.0f).F32(30.0f).F32(-80.0f).F32(30.0f).F32(-90.0f).F32(50.0f);
        w.U64(0);
        if (m_layout.homeVersion >= 2)
            w.U8(1);
        if (m_layout.homeVersion >= 3)
            w.Bytes(m_layout.codesDigest);
    }

    // A current-conditions city: the station-city part, a report at tag, a sun part at longitude
    // -93.5 + tag, the LDL name, and a precip set at tag + 1.
    void CC(const std::string& name, const Station& station, const std::string& ldlName, int tag)
    {
        w.ClassVersion("CityCC", 1);
        w.ClassVersion("CityASOS", 1);
        w.Chars(name, 19);
        StationForm(station);
        Report(tag, 21.0);
        AstPart(-93.5f + tag, 41.5f, true);
        w.Text(ldlName);
        w.ClassVersion("PrecipData", 1);
        Base(tag + 1);
        w.F64(1.75);
        w.Text("April");
    }

    // Entry i has station KRG<i>, report tag 60 + i, longitude -95 - i, a one-day forecast at tag
    // 70 + i, pixel offset (3i, -i) and flags 1 + i % 3, so entries 0, 1, 2, 3 get 1, 2, 3, 1.
    void Regional(size_t i)
    {
        w.U32(ExactType).U32(NewObject());
        w.ClassVersion("CityRegional", 1);
        w.ClassVersion("CityASOS", 1);
        w.Chars("Regional " + std::to_string(i), 19);
        Station station;
        station.id = "KRG" + std::to_string(i);
        StationForm(station);
        Report(60 + static_cast<int>(i), 15.0);
        AstPart(-95.0f - static_cast<float>(i), 40.0f, true);
        w.ClassVersion("CityWFD", 1);
        Forecast(70 + static_cast<int>(i), 1);
        w.ClassVersion("ivec2", 0).I32(static_cast<int32_t>(i) * 3).I32(-static_cast<int32_t>(i));
        w.U8(static_cast<uint8_t>(1 + i % 3));
    }

    // Travel i writes its position before the City name: entry 4 is at (-84, 31) with forecast tag
    // 104.
    void Travel(size_t i)
    {
        w.U32(ExactType).U32(NewObject());
        w.ClassVersion("CityWFD", 1);
        Position(-80.0f - static_cast<float>(i), 30.0f + static_cast<float>(i) / 4.0f);
        w.ClassVersion("City", 1).Chars("Travel " + std::to_string(i), 19);
        Forecast(100 + static_cast<int>(i), 1);
    }

    // Object id, text, a fixed 1 and the active byte, issue time T0, expiry, then a fixed 64-bit
    // value.
    void Bulletin(const std::string& text)
    {
        w.U32(NewObject());
        w.ClassVersion("NWSBulletinData", 1);
        w.Text(text).U8(1).U8(m_layout.bulletinActiveByte);
        w.DateTimeValue(T0);
        if (m_layout.bulletinExpiresYear)
            w.DateTimeFields(*m_layout.bulletinExpiresYear, 1, 1, 0, 0, 0);
        else
            w.DateTimeValue(T0 + 7200);
        w.U64(123456789);
    }

    // A copy of the caller's layout, taken at construction.
    LocaleLayout m_layout;
    // Starts at 1, so the first object id is NewId | 1.
    uint32_t m_nextId = 1;
};

} // namespace localetest
