/*
 * Fetches the monthly temperature and precipitation outlooks as KML text and answers which
 * category covers a point. InternalUpdate starts two downloads, temperature first, and empties
 * both polygon lists. ProcessDownload parses each file through ParseKML. ParseKML scans line by
 * line: the Document stamp sets the months and m_expiresAt, and placemark names and coordinates
 * build the polygons. GetOutlookAt takes the first polygon that holds the point and maps its name
 * to a category. The data is good only when both files carry a stamp.
 */
#include "feeds/OutlookData.h"

#include <chrono>
#include <iostream>
#include <sstream>

#include <date/date.h>
#include <re2/re2.h>

#include "feeds/Endpoints.h"
#include "foundation/Log.h"
#include "foundation/RegexOptions.h"
#include "foundation/Text.h"

namespace {

// 172800 seconds is two days.
constexpr std::chrono::seconds OutlookInterval{172800};
// 21600 seconds is six hours.
constexpr std::chrono::seconds ExpiredStampDelay{21600};
constexpr std::chrono::hours OneDay{24};

const RE2& DocumentPattern()
{
    // Captures the creation date as month, day and year, then the valid month's name and its year.
    static const RE2 pattern("(?i)<Document id=\"Monthly (?:Temperature|Precipitation) Forecast Created: "
                             "(\\d{2})/(\\d{2})/(\\d{4}) Valid: ([A-Z]{3,11}) (\\d{4})\">",
                             ByteRegexOptions());
    return pattern;
}

const RE2& NamePattern()
{
    // Lazy, so the first closing tag ends the name.
    static const RE2 pattern("\\<name\\>(.+?)\\</name\\>", ByteRegexOptions());
    return pattern;
}

const RE2& PlacemarkPattern()
{
    // The placemark id must be exactly five digits.
    static const RE2 pattern("(?i)\\<Placemark id=\"ID_\\d{5}\"\\>", ByteRegexOptions());
    return pattern;
}

const RE2& CoordinatesPattern()
{
    // One space must follow the opening tag.
    static const RE2 pattern("\\<coordinates\\> (.+?)\\</coordinates\\>", ByteRegexOptions());
    return pattern;
}

const RE2& CoordinatePattern()
{
    // An optional minus, one to three integer digits, a point and one to twenty decimals. A plain
    // integer does not match.
    static const RE2 pattern("(-?\\d{1,3}\\.\\d{1,20})", ByteRegexOptions());
    return pattern;
}

const RE2& CategoryPattern()
{
    // Only the first group is captured. The pattern is case-sensitive, so it matches only "Above",
    // "Below" or "EC".
    static const RE2 pattern("\\d\\d Percent Chance of (Above|Below|EC) (Normal|Median)", ByteRegexOptions());
    return pattern;
}

bool IsCalendarDate(int year, int month, int day)
{
    // ok() rejects a day past its month's end, such as 31 April, where DateTime would roll over.
    return date::year_month_day(date::year(year), date::month(static_cast<unsigned>(month)),
                                date::day(static_cast<unsigned>(day)))
        .ok();
}

} // namespace

OutlookData::OutlookData()
{
    m_updateInterval = OutlookInterval;
}

std::string OutlookData::GetName() const
{
    return "CPC Monthly outlook data";
}

std::string OutlookData::BaseAddress()
{
    return GetEndpoints().outlooks + "/products/predictions/30day/";
}

void OutlookData::InternalUpdate()
{
    const std::string base = BaseAddress();
    LogLine("Emplacing back and initializing %s", base.c_str());

    auto temperature = std::make_shared<WebDownload>();
    m_downloads.push_back(temperature);
    // Temperature is pushed first, so ProcessDownload finds it at the front and precipitation at
    // the back.
    temperature->Download(base + TemperatureFile, WebDownload::ModeText, MaxFileSize);

    auto precipitation = std::make_shared<WebDownload>();
    m_downloads.push_back(precipitation);
    precipitation->Download(base + PrecipitationFile, WebDownload::ModeText, MaxFileSize);

    // ParseKML appends to these lists, so they are emptied before the new files arrive.
    m_temperaturePolygons.clear();
    m_precipitationPolygons.clear();
}

void OutlookData::ProcessDownload()
{
    // Set even when both files fail.
    downloadAt = Clock::now();
    m_updateInterval = OutlookInterval;

    // Fewer than two transfers means the pair was never started.
    if (m_downloads.size() < 2)
    {
        m_errorText = "Outlook transfers missing";
        LogLine("OutlookData::ProcessDownload: %s", m_errorText.c_str());
        return;
    }

    // Precipitation first, so that the temperature file's stamp sets the
    // final expiry. A file counts only when it arrived and carries its stamp:
    // an error page, or one file missing, leaves the data set bad.
    std::string failure;
    bool precipitationRead = false;
    // The last transfer, per the order in InternalUpdate.
    WebDownload& precipitation = *m_downloads.back();
    if (precipitation.Succeeded())
    {
        precipitationRead = ParseKML(precipitation, m_precipitationPolygons, m_precipitationMonths);
        if (!precipitationRead)
            failure = std::string("No outlook stamp in ") + PrecipitationFile;
    }
    else
    {
        failure = precipitation.GetErrorText();
    }
    if (!precipitationRead)
        LogLine("OutlookData::ProcessDownload: precipitation outlook failed: %s", failure.c_str());

    bool temperatureRead = false;
    // The first transfer.
    WebDownload& temperature = *m_downloads.front();
    if (temperature.Succeeded())
    {
        temperatureRead = ParseKML(temperature, m_temperaturePolygons, m_temperatureMonths);
        if (!temperatureRead)
        {
            failure = std::string("No outlook stamp in ") + TemperatureFile;
            LogLine("OutlookData::ProcessDownload: temperature outlook failed: %s", failure.c_str());
        }
    }
    else
    {
        failure = temperature.GetErrorText();
        // This failure goes to the standard error stream, not the log.
        std::cerr << "OutlookData::ProcessDownload: datalist front failed: " << failure << "\n" << std::flush;
    }

    // If both files fail, failure holds the temperature message, which was written last.
    if (temperatureRead && precipitationRead)
    {
        m_badData = false;
        return;
    }
    m_badData = true;
    m_errorText = failure;
}

void OutlookData::GetTemperatureMonths(uint8_t& first, uint8_t& second) const
{
    // Filled by ParseKML. A second month of 0 means the outlook covers one month.
    first = m_temperatureMonths[0];
    second = m_temperatureMonths[1];
}

void OutlookData::GetPrecipitationMonths(uint8_t& first, uint8_t& second) const
{
    first = m_precipitationMonths[0];
    second = m_precipitationMonths[1];
}

std::pair<uint8_t, uint8_t> OutlookData::GetTemperatureMonths() const
{
    return {m_temperatureMonths[0], m_temperatureMonths[1]};
}

std::pair<uint8_t, uint8_t> OutlookData::GetPrecipitationMonths() const
{
    return {m_precipitationMonths[0], m_precipitationMonths[1]};
}

void OutlookData::GetOutlookFromName(const LongLatPoly& polygon, int32_t& category)
{
    std::string word;
    // With no match, category keeps the value the caller passed.
    if (!RE2::PartialMatch(polygon.name, CategoryPattern(), &word))
    {
        LogLine("OutlookData::GetOutlookFromName: String failed to match: %s", polygon.name.c_str());
        return;
    }
    ToUpper(word);
    // Compared in uppercase. Any word other than EC or ABOVE can only be BELOW.
    if (word == "EC")
        category = EqualChances;
    else if (word == "ABOVE")
        category = AboveNormal;
    else
        category = BelowNormal;
}

void OutlookData::GetOutlookAt(const glm::vec2& point, int32_t& temperature, int32_t& precipitation) const
{
    // The first polygon that holds the point wins. With none, the caller's value stays.
    const auto lookUp = [&point](const std::vector<LongLatPoly>& polygons, int32_t& category) {
        for (const LongLatPoly& polygon : polygons)
        {
            if (polygon.Contains(point))
            {
                GetOutlookFromName(polygon, category);
                return;
            }
        }
    };
    lookUp(m_temperaturePolygons, temperature);
    lookUp(m_precipitationPolygons, precipitation);
}

bool OutlookData::ParseKML(WebDownload& download, std::vector<LongLatPoly>& polygons, uint8_t* months)
{
    std::string text;
    {
        // The transfer's text is copied under its mutex.
        std::lock_guard<std::mutex> lock(download.m_mutex);
        text = download.m_textStream.str();
    }
    // The transfer's own text, so carriage returns stay at the line ends.
    std::istringstream stream(text);
    // The clock is read here, so the stream overload can be driven with any fixed time.
    return ParseKML(stream, polygons, months, Clock::now());
}

// Polygons are appended. The caller empties the list beforehand.
bool OutlookData::ParseKML(std::istream& text, std::vector<LongLatPoly>& polygons, uint8_t* months, TimePoint now)
{
    bool stamped = false;
    bool inPlacemark = false;
    LongLatPoly* current = nullptr;
    std::string line;
    while (std::getline(text, line))
    {
        // The Document element: creation date and valid month.
        int createdMonth = 0;
        int createdDay = 0;
        int createdYear = 0;
        std::string validName;
        int validYear = 0;
        if (RE2::PartialMatch(line, DocumentPattern(), &createdMonth, &createdDay, &createdYear, &validName,
                              &validYear))
        {
            // A name that is not a month gives 0, which the check below refuses.
            const uint8_t validMonth = DateTime::MonthFromName(validName);
            // A stamp that names no real date or month would roll the months
            // and the expiry to some unrelated time: it is not taken.
            const DateTime created(static_cast<int16_t>(createdYear), static_cast<uint8_t>(createdMonth),
                                   static_cast<uint8_t>(createdDay));
            const DateTime validFirst(static_cast<int16_t>(validYear), validMonth, 1);
            const DateTime validMiddle(static_cast<int16_t>(validYear), validMonth, 17);
            // Nor is one whose years lie beyond the clock's range, where the
            // times would wrap.
            if (validMonth != 0 && IsCalendarDate(createdYear, createdMonth, createdDay) &&
                created.IsInClockRange() && validFirst.IsInClockRange() && validMiddle.IsInClockRange())
            {
                // Example: created on the 29th and valid from the 1st two days later gives one
                // month, expiring on that month's 17th. Created on the 16th gives two months, the
                // created one and the valid one, expiring the day before the valid month begins.
                if (validFirst.DaysSinceEpoch() - created.DaysSinceEpoch() < 4)
                {
                    months[0] = validMonth;
                    months[1] = 0;
                    m_expiresAt = validMiddle.timePoint;
                }
                else
                {
                    months[0] = static_cast<uint8_t>(createdMonth);
                    months[1] = validMonth;
                    m_expiresAt = validFirst.timePoint - OneDay;
                }
                if (m_expiresAt < now)
                    m_expiresAt = now + ExpiredStampDelay;
                stamped = true;
            }
        }

        // A name on a later line than its placemark element starts a polygon.
        std::string name;
        // A name seen outside a placemark, such as the document's own, starts no polygon.
        if (inPlacemark && RE2::PartialMatch(line, NamePattern(), &name))
        {
            polygons.push_back(LongLatPoly{name, {}});
            current = &polygons.back();
            inPlacemark = false;
        }

        // Checked after the name test, so a placemark element and a name on one line start no
        // polygon.
        if (!inPlacemark)
            inPlacemark = RE2::PartialMatch(line, PlacemarkPattern());

        // Coordinates add to the current polygon until the next name.
        std::string coordinates;
        // Coordinates before the first named placemark are ignored.
        if (current != nullptr && RE2::PartialMatch(line, CoordinatesPattern(), &coordinates))
        {
            // Tuples are longitude,latitude with optional further fields, which are ignored.
            for (const std::string& tuple : Split(coordinates, ' '))
            {
                const std::vector<std::string> fields = Split(tuple, ',');
                if (fields.size() < 2)
                    continue;
                if (!RE2::FullMatch(fields[0], CoordinatePattern()) || !RE2::FullMatch(fields[1], CoordinatePattern()))
                    continue;
                float longitude = 0.0f;
                float latitude = 0.0f;
                if (StringToFloat(fields[0], longitude) && StringToFloat(fields[1], latitude))
                    current->points.emplace_back(longitude, latitude);
            }
        }
    }
    // The return value reports only the stamp. A file with no placemarks still succeeds.
    return stamped;
}
