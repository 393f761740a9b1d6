/*
 * Converts the reference sources (a moon-phase CSV, a city CSV, a weather-station CSV and a
 * tab-separated file of zone outlines) into the binary databases the program loads. Each Convert
 * function reads the whole file, hands it to its Parse function to build the loader's own types,
 * serializes them with the matching Save function, and reads the bytes back through the matching
 * Load function. The file is written only when that read-back equals what was parsed. The moon,
 * city, station and shape parsers stop at the first bad line, report it as "source line N: ", and
 * assign their output only after every line has passed.
 */
#include "DbConvert.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "locations/ReferenceDatabases.h"

namespace DbConvert
{

namespace
{

std::string Where(const std::string& sourceName, size_t lineNumber)
{
    return sourceName + " line " + std::to_string(lineNumber) + ": ";
}

// Digits only, exactly `count` of them.
bool ReadNumber(const std::string& text, size_t offset, size_t count, int& value)
{
    // Fails before reading when the digits would run past the end. The value builds left to right,
    // so "2017" gives 2017; at most four digits are read, so it cannot overflow.
    if (offset + count > text.size())
        return false;
    value = 0;
    for (size_t i = offset; i < offset + count; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "YYYY-MM-DD HH:MM:SS", UTC.
bool ParseUtc(const std::string& text, std::chrono::system_clock::time_point& out)
{
    int year, month, day, hour, minute, second;
    // The separators are checked first at their fixed offsets in the 19-character layout, so the
    // digit reads below never meet them.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return false;
    if (!ReadNumber(text, 0, 4, year) || !ReadNumber(text, 5, 2, month) || !ReadNumber(text, 8, 2, day) ||
        !ReadNumber(text, 11, 2, hour) || !ReadNumber(text, 14, 2, minute) || !ReadNumber(text, 17, 2, second))
        return false;
    // year_month_day::ok() rejects impossible dates such as 2017-02-30 or month 13. ReadNumber
    // never yields a negative value, so the time fields need only upper bounds.
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return false;
    // sys_days counts days from 1970-01-01 UTC. "1970-01-02 00:00:01" becomes 86401 seconds after
    // the epoch.
    out = std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
          std::chrono::seconds(second);
    return true;
}

// The whole file as text.
OpResult ReadText(const std::string& path, std::string& text)
{
    // Binary mode keeps "\r" bytes, which each parser strips or treats as a line break itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return OpResult::Fail("cannot open " + path);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return OpResult::Ok();
}

} // namespace

OpResult ParseMoonPhases(const std::string& text, const std::string& sourceName, MoonData& out)
{
    std::istringstream stream(text);
    std::string line;
    size_t lineNumber = 0;
    std::vector<MoonPhase> phases;
    while (std::getline(stream, line))
    {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The header must be the very first line. A blank line before it fails here.
        if (lineNumber == 1)
        {
            if (line != "time,phase")
                return OpResult::Fail(Where(sourceName, lineNumber) + "expected the header \"time,phase\"");
            continue;
        }
        // Blank lines after the header are skipped but still counted, so later line numbers match
        // the file.
        if (line.empty())
            continue;
        const size_t comma = line.find(',');
        MoonPhase phase;
        if (comma == std::string::npos || !ParseUtc(line.substr(0, comma), phase.time))
            return OpResult::Fail(Where(sourceName, lineNumber) + "expected \"YYYY-MM-DD HH:MM:SS,phase\"");
        const std::string value = line.substr(comma + 1);
        // The phase must be exactly one character from 0 to 3.
        if (value.size() != 1 || value[0] < '0' || value[0] > '3')
            return OpResult::Fail(Where(sourceName, lineNumber) + "the phase must be 0, 1, 2 or 3");
        phase.phase = static_cast<uint8_t>(value[0] - '0');
        // Each phase must be strictly later than the one before and must be the next one in the
        // cycle. After 3 only 0 is accepted, after 0 only 1.
        if (!phases.empty())
        {
            if (phase.time <= phases.back().time)
                return OpResult::Fail(Where(sourceName, lineNumber) + "not later than the phase before");
            if (phase.phase != (phases.back().phase + 1) % 4)
                return OpResult::Fail(Where(sourceName, lineNumber) + "the phases must follow each other in order");
        }
        phases.push_back(phase);
    }
    // A line count of zero means the text was empty. A header with nothing after it reaches the
    // "no phases" case instead.
    if (lineNumber == 0)
        return OpResult::Fail(sourceName + ": empty");
    if (phases.empty())
        return OpResult::Fail(sourceName + ": no phases");
    out = MoonData(std::move(phases));
    return OpResult::Ok();
}

OpResult ReadMoonPhases(const std::string& csvPath, MoonData& out)
{
    std::string text;
    OpResult read = ReadText(csvPath, text);
    if (!read)
        return read;
    return ParseMoonPhases(text, csvPath, out);
}

OpResult WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The output folder may not exist yet in a fresh build tree; WriteFile
    // replaces the file through a temporary one beside it.
    const std::filesystem::path target(path);
    // The error_code overload keeps create_directories from throwing; the result returned is
    // WriteFile's.
    std::error_code error;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    return WriteFile(path, bytes);
}

OpResult ConvertMoon(const std::string& csvPath, const std::string& outputPath)
{
    MoonData moon;
    OpResult read = ReadMoonPhases(csvPath, moon);
    if (!read)
        return read;
    const std::vector<uint8_t> bytes = SaveMoonData(moon);

    // What the program will read: the same phases back through its loader.
    MoonData check;
    // The loader's result is not examined. The phase comparison below decides whether the bytes
    // are accepted.
    LoadMoonData(bytes.data(), bytes.size(), check);
    if (check.GetPhases() != moon.GetPhases())
        return OpResult::Fail("DB/moon does not read back as written");
    return WriteFileAtomically(outputPath, bytes);
}


// Splits CSV text into records with quoting: a field opened by a quote may hold commas, doubled
// quotes and line breaks. The first non-blank record must equal the header. The field count comes
// from the header, so "name,country,state,zip,longitude,latitude" has 5 commas and expects 6
// fields. rows is cleared first.
OpResult ParseCsv(const std::string& text, const std::string& sourceName, const std::string& header,
                  std::vector<CsvRow>& rows)
{
    rows.clear();
    const size_t expected = static_cast<size_t>(std::count(header.begin(), header.end(), ',')) + 1;
    // Counts physical lines, including those inside quoted fields. Each row records the line its
    // record starts on.
    size_t lineNumber = 1;
    size_t i = 0;
    bool headerSeen = false;
    while (i < text.size())
    {
        // One record, which may run over several lines inside quotes.
        CsvRow row;
        row.lineNumber = lineNumber;
        std::string field;
        bool quoted = false;
        bool wasQuoted = false;
        bool endOfRecord = false;
        while (i < text.size() && !endOfRecord)
        {
            const char c = text[i++];
            if (quoted)
            {
                if (c == '"')
                {
                    // A doubled quote inside a quoted field stands for one literal quote. A single
                    // quote closes the field.
                    if (i < text.size() && text[i] == '"')
                    {
                        field.push_back('"');
                        ++i;
                    }
                    else
                    {
                        quoted = false;
                    }
                }
                else
                {
                    // Line breaks inside quotes stay in the field's text and advance the line
                    // count.
                    if (c == '\n')
                        ++lineNumber;
                    field.push_back(c);
                }
                continue;
            }
            if (c == '"')
            {
                // A quote may only open a field. "ab\"c" fails here, and so does a second quoted
                // part after a closed one.
                if (!field.empty() || wasQuoted)
                    return OpResult::Fail(Where(sourceName, lineNumber) + "a quote inside an unquoted field");
                quoted = true;
                wasQuoted = true;
            }
            else if (c == ',')
            {
                row.fields.push_back(std::move(field));
                field.clear();
                wasQuoted = false;
            }
            else if (c == '\n' || c == '\r')
            {
                // CRLF is consumed as one break. A lone CR also ends the record.
                if (c == '\r' && i < text.size() && text[i] == '\n')
                    ++i;
                ++lineNumber;
                endOfRecord = true;
            }
            else
            {
                // Characters after a closing quote, as in "\"ab\"x", are refused.
                if (wasQuoted)
                    return OpResult::Fail(Where(sourceName, lineNumber) + "text after a closing quote");
                field.push_back(c);
            }
        }
        // The text ended while a quoted field was still open. The error points at the record's
        // first line.
        if (quoted)
            return OpResult::Fail(Where(sourceName, row.lineNumber) + "a quoted field is not closed");
        // Pushes the last field, so a final record without a trailing newline is still complete.
        row.fields.push_back(std::move(field));
        // Only a line with no characters counts as blank. A line holding just "" is one empty
        // quoted field and goes on to the checks below.
        if (row.fields.size() == 1 && row.fields[0].empty() && !wasQuoted)
            continue; // blank line
        if (!headerSeen)
        {
            // The header is compared after unquoting, so "\"name\",country,..." matches as well as
            // the plain form.
            std::string line;
            for (size_t f = 0; f < row.fields.size(); ++f)
                line += (f == 0 ? "" : ",") + row.fields[f];
            if (line != header)
                return OpResult::Fail(Where(sourceName, row.lineNumber) + "expected the header \"" + header + "\"");
            headerSeen = true;
            continue;
        }
        if (row.fields.size() != expected)
        {
            return OpResult::Fail(Where(sourceName, row.lineNumber) + "expected " + std::to_string(expected) +
                                  " fields, found " + std::to_string(row.fields.size()));
        }
        rows.push_back(std::move(row));
    }
    // Catches text that is empty or holds only blank lines.
    if (!headerSeen)
        return OpResult::Fail(sourceName + ": empty");
    return OpResult::Ok();
}

OpResult ParseCities(const std::string& text, const std::string& sourceName, std::vector<CityDBInfo>& out)
{
    std::vector<CsvRow> rows;
    // The field indices below follow this header. zip is the only field that may be empty.
    OpResult parsed = ParseCsv(text, sourceName, "name,country,state,zip,longitude,latitude", rows);
    if (!parsed)
        return parsed;
    if (rows.empty())
        return OpResult::Fail(sourceName + ": no cities");
    std::vector<CityDBInfo> cities;
    cities.reserve(rows.size());
    for (const CsvRow& row : rows)
    {
        CityDBInfo city;
        city.m_name = row.fields[0];
        city.m_country = row.fields[1];
        city.m_state = row.fields[2];
        city.m_zip = row.fields[3];
        if (city.m_name.empty() || city.m_country.empty() || city.m_state.empty())
            return OpResult::Fail(Where(sourceName, row.lineNumber) + "the name, country and state must not be empty");
        // Values StringToFloat cannot read are refused together with values out of range.
        if (!StringToFloat(row.fields[4], city.m_longitude) || city.m_longitude < -180.0f ||
            city.m_longitude > 180.0f)
            return OpResult::Fail(Where(sourceName, row.lineNumber) + "the longitude must be -180 to 180 degrees");
        if (!StringToFloat(row.fields[5], city.m_latitude) || city.m_latitude < -90.0f || city.m_latitude > 90.0f)
            return OpResult::Fail(Where(sourceName, row.lineNumber) + "the latitude must be -90 to 90 degrees");
        cities.push_back(std::move(city));
    }
    out = std::move(cities);
    return OpResult::Ok();
}

OpResult ConvertCities(const std::string& citiesCsv, const std::string& outputPath)
{
    std::string text;
    OpResult read = ReadText(citiesCsv, text);
    if (!read)
        return read;
    std::vector<CityDBInfo> cities;
    OpResult parsed = ParseCities(text, citiesCsv, cities);
    if (!parsed)
        return parsed;
    const std::vector<uint8_t> bytes = SaveCityDatabase(cities);

    // What the program will read: the same cities back through its loader.
    std::vector<CityDBInfo> check;
    LoadCityDatabase(bytes.data(), bytes.size(), check);
    // Compares the whole vectors, every city field included, with the element type's ==.
    if (check != cities)
        return OpResult::Fail("DB/Cities does not read back as written");
    return WriteFileAtomically(outputPath, bytes);
}

OpResult ParseStations(const std::string& text, const std::string& sourceName, std::vector<ASOSInfo>& out)
{
    std::vector<CsvRow> rows;
    OpResult parsed = ParseCsv(text, sourceName, "id,state,type,lon_deg,lon_min,lat_deg,lat_min,name", rows);
    if (!parsed)
        return parsed;
    if (rows.empty())
        return OpResult::Fail(sourceName + ": no stations");
    std::vector<ASOSInfo> stations;
    stations.reserve(rows.size());
    for (const CsvRow& row : rows)
    {
        ASOSInfo station;
        station.m_id = row.fields[0];
        station.m_state = row.fields[1];
        if (station.m_id.empty() || station.m_state.empty())
            return OpResult::Fail(Where(sourceName, row.lineNumber) + "the identifier and state must not be empty");
        // The type field must be "W" or empty. Empty leaves m_type at its default.
        if (row.fields[2] == "W")
            station.m_type = 'W';
        else if (!row.fields[2].empty())
            return OpResult::Fail(Where(sourceName, row.lineNumber) + "the type must be W or empty");
        // Any std::exception thrown by the degree and minute setters becomes a failure for this
        // line, with its message after the line prefix.
        try
        {
            station.SetLongitude(row.fields[3], row.fields[4]);
            station.SetLatitude(row.fields[5], row.fields[6]);
        }
        catch (const std::exception& error)
        {
            return OpResult::Fail(Where(sourceName, row.lineNumber) + error.what());
        }
        station.m_name = row.fields[7];
        stations.push_back(std::move(station));
    }
    out = std::move(stations);
    return OpResult::Ok();
}

OpResult ConvertStations(const std::string& stationsCsv, const std::string& outputPath)
{
    std::string text;
    OpResult read = ReadText(stationsCsv, text);
    if (!read)
        return read;
    std::vector<ASOSInfo> stations;
    OpResult parsed = ParseStations(text, stationsCsv, stations);
    if (!parsed)
        return parsed;
    const std::vector<uint8_t> bytes = SaveStationDatabase(stations);

    // What the program will read: the same stations back through its loader,
    // positions included.
    std::vector<ASOSInfo> check;
    LoadStationDatabase(bytes.data(), bytes.size(), check);
    // Longitude and latitude are compared explicitly, alongside ==, for each station in order.
    bool same = check.size() == stations.size();
    for (size_t i = 0; same && i < check.size(); ++i)
    {
        same = check[i] == stations[i] && check[i].m_longitude == stations[i].m_longitude &&
               check[i].m_latitude == stations[i].m_latitude;
    }
    if (!same)
        return OpResult::Fail("DB/Stations does not read back as written");
    return WriteFileAtomically(outputPath, bytes);
}

namespace
{

bool AllOf(const std::string& text, size_t size, bool (*accept)(char))
{
    // True only for exactly `size` characters that all pass `accept`. For example, "KS" passes a
    // size of 2 with IsCapital, while "Ks" or "KSX" fail.
    return text.size() == size && std::all_of(text.begin(), text.end(), accept);
}

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The pieces between runs of blanks, empty ones left out.
std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    // Splits at spaces only, not tabs. "1,2  3,4 " gives {"1,2", "3,4"}.
    std::vector<std::string> pieces;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            pieces.push_back(text.substr(start, i - start));
    }
    return pieces;
}

// "" when the outline is in the joined-ring form and inside the lookup
// window of the reference point, otherwise why not.
std::string CheckOutline(const std::vector<glm::vec2>& points, const glm::vec2& reference)
{
    // The outline is 0,0 then a ring, 0,0, the next ring, and so on, ending with 0,0. Six points
    // is the minimum: two joints around one ring of four.
    const glm::vec2 joint(0.0f, 0.0f);
    // Any point equal to 0,0 counts as a joint, wherever it sits.
    if (points.size() < 6 || points.front() != joint || points.back() != joint)
        return "the points must be rings joined through 0,0 (0,0 first and last)";
    size_t ringStart = 1;
    for (size_t i = 1; i < points.size(); ++i)
    {
        if (points[i] != joint)
        {
            // Every ring point must lie within 2 degrees of longitude and 1.5 of latitude of the
            // reference. With a reference of -100,40, the point -102.5,40 fails.
            if (std::fabs(points[i].x - reference.x) > 2.0f || std::fabs(points[i].y - reference.y) > 1.5f)
            {
                return "the point " + std::to_string(points[i].x) + "," + std::to_string(points[i].y) +
                       " lies more than 2 degrees of longitude or 1.5 of latitude from the reference point";
            }
            continue;
        }
        // A ring needs at least four points and must end where it starts: three corners plus the
        // closing repeat. For [0,0 a b c a 0,0] the joint at index 5 gives 5 - 1 = 4 with
        // points[1] == points[4], so the ring passes. Two joints in a row give 0 and fail.
        const size_t ringSize = i - ringStart;
        if (ringSize < 4 || points[ringStart] != points[i - 1])
            return "the ring that starts at point " + std::to_string(ringStart + 1) +
                   " is not closed or has fewer than three corners";
        ringStart = i + 1;
    }
    return "";
}

bool SameShape(const NWSZone& a, const NWSZone& b)
{
    // Compares every NWSZone field this converter fills, so the read-back covers all parsed data.
    return a.state == b.state && a.forecastOffice == b.forecastOffice && a.number == b.number && a.flag == b.flag &&
           a.refPoint == b.refPoint && a.outline.name == b.outline.name && a.outline.points == b.outline.points;
}

} // namespace

OpResult ParseShapes(const std::string& text, const std::string& sourceName, std::vector<NWSZone>& out)
{
    std::vector<NWSZone> shapes;
    std::istringstream stream(text);
    std::string line;
    size_t lineNumber = 0;
    while (std::getline(stream, line))
    {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = Where(sourceName, lineNumber);
        const std::vector<std::string> fields = Split(line, '\t');
        // Expects seven fields: state, forecast office, number, flag, reference longitude,
        // reference latitude, and the blank-separated "lon,lat" points.
        if (fields.size() != 7)
            return OpResult::Fail(where + "expected 7 fields separated by tabs, found " + std::to_string(fields.size()));

        NWSZone shape;
        shape.state = fields[0];
        shape.forecastOffice = fields[1];
        shape.number = fields[2];
        if (!AllOf(shape.state, 2, IsCapital))
            return OpResult::Fail(where + "the state must be two capital letters");
        if (!AllOf(shape.forecastOffice, 3, IsCapital))
            return OpResult::Fail(where + "the forecast office must be three capital letters");
        if (!AllOf(shape.number, 3, IsDigit))
            return OpResult::Fail(where + "the number must be three digits");
        if (fields[3].size() != 1)
            return OpResult::Fail(where + "the flag must be one character");
        // Any single character is accepted as the flag and stored as its byte value.
        shape.flag = static_cast<uint8_t>(fields[3][0]);
        if (!StringToFloat(fields[4], shape.refPoint.x) || shape.refPoint.x < -180.0f || shape.refPoint.x > 180.0f)
            return OpResult::Fail(where + "the reference longitude must be -180 to 180 degrees");
        if (!StringToFloat(fields[5], shape.refPoint.y) || shape.refPoint.y < -90.0f || shape.refPoint.y > 90.0f)
            return OpResult::Fail(where + "the reference latitude must be -90 to 90 degrees");

        const std::vector<std::string> pairs = SplitAtBlanks(fields[6]);
        shape.outline.points.reserve(pairs.size());
        for (const std::string& pair : pairs)
        {
            // Each pair splits at its first comma. The points themselves have no range check other
            // than CheckOutline's window around the reference.
            const size_t comma = pair.find(',');
            glm::vec2 point(0.0f);
            if (comma == std::string::npos || !StringToFloat(pair.substr(0, comma), point.x) ||
                !StringToFloat(pair.substr(comma + 1), point.y))
                return OpResult::Fail(where + "bad point \"" + pair + "\" (expected lon,lat)");
            shape.outline.points.push_back(point);
        }
        const std::string outlineFault = CheckOutline(shape.outline.points, shape.refPoint);
        if (!outlineFault.empty())
            return OpResult::Fail(where + outlineFault);
        shapes.push_back(std::move(shape));
    }
    // A file holding only comments and blank lines is refused.
    if (shapes.empty())
        return OpResult::Fail(sourceName + ": no shapes");
    out = std::move(shapes);
    return OpResult::Ok();
}

OpResult ConvertShapes(const std::string& shapesTxt, const std::string& outputPath)
{
    std::string text;
    OpResult read = ReadText(shapesTxt, text);
    if (!read)
        return read;
    std::vector<NWSZone> shapes;
    OpResult parsed = ParseShapes(text, shapesTxt, shapes);
    if (!parsed)
        return parsed;
    const std::vector<uint8_t> bytes = SaveShapeArchive(shapes);

    // What the program will read: the same shapes back through its loader.
    std::vector<NWSZone> check;
    // Unlike the other loaders used here, LoadShapeArchive reports a failure, and that failure
    // ends the conversion before any comparison.
    const OpResult loaded = LoadShapeArchive(bytes, check);
    if (!loaded)
        return OpResult::Fail(outputPath + " does not read back: " + loaded.errorText);
    bool same = check.size() == shapes.size();
    for (size_t i = 0; same && i < check.size(); ++i)
        same = SameShape(check[i], shapes[i]);
    if (!same)
        return OpResult::Fail(outputPath + " does not read back as written");
    return WriteFileAtomically(outputPath, bytes);
}

} // namespace DbConvert
