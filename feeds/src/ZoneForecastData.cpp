/*
 * Downloads a state zone forecast product as text, splits it into period headers and period texts,
 * and maps a requested half day onto those periods. InternalUpdate checks the codes and queues a
 * download. ProcessDownload hands the text of the last download to ReadProduct, which refills
 * m_periodHeaders and m_periodTexts together, so index i of one belongs to index i of the other.
 * GetPeriod counts half days from the first header that names a weekday or holiday, and a span
 * header such as "SATURDAY THROUGH SUNDAY" stands for several half days. Day numbers are odd for a
 * day and even for its night, from Monday 1/2 to Sunday 13/14.
 */
#include "feeds/ZoneForecastData.h"

#include <array>
#include <functional>
#include <memory>

#include <re2/re2.h>

#include "feeds/Endpoints.h"
#include "foundation/Log.h"
#include "foundation/RegexOptions.h"
#include "foundation/Text.h"

namespace {

// What may follow a day or holiday name in a header.
const char* const HeaderEnding = "(?: AND| THRU| THROUGH)?\\b";

// The weekday patterns, Monday first: a header's day is that of the first of
// them that matches, whatever the order of the names in the header.
const std::array<std::unique_ptr<RE2>, 7>& WeekdayPatterns()
{
    static const std::array<std::unique_ptr<RE2>, 7> patterns = [] {
        const char* const names[7] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
        std::array<std::unique_ptr<RE2>, 7> built;
        for (size_t k = 0; k < built.size(); ++k)
            built[k] = std::make_unique<RE2>(std::string("(?i)\\b") + names[k] + "( NIGHT)?" + HeaderEnding,
                                             ByteRegexOptions());
        return built;
    }();
    return patterns;
}

// Returns 2k+1 for the k-th weekday counted from Monday, plus one when the optional " NIGHT" group
// captured text. For example, "TUESDAY NIGHT" matches k = 1 with the group set, giving 4.
uint8_t WeekdayHeaderNumber(const std::string& header)
{
    const auto& patterns = WeekdayPatterns();
    for (size_t k = 0; k < patterns.size(); ++k)
    {
        re2::StringPiece night;
        if (RE2::PartialMatch(header, *patterns[k], &night))
            return static_cast<uint8_t>(2 * k + 1 + (night.empty() ? 0 : 1));
    }
    return ZoneForecastData::NoDay;
}

// The DateTime is built from the fields as given, and its weekday counts 0 = Sunday, which the
// holiday functions below return.
uint8_t WeekdayOf(int16_t year, uint8_t month, uint8_t day)
{
    return DateTime(year, month, day).GetWeekday();
}

struct Holiday
{
    std::unique_ptr<RE2> pattern;
    // The holiday's weekday (0 = Sunday) for today's UTC date.
    std::function<uint8_t(const DateTime& today)> weekday;
};

const std::vector<Holiday>& Holidays()
{
    // The first holiday whose pattern matches wins, so order matters. "CHRISTMAS EVE" must come
    // before "CHRISTMAS(?: DAY)?", because that pattern also matches "CHRISTMAS" at the start of
    // "CHRISTMAS EVE". A fixed date takes its weekday in today's UTC year, while an "always" entry
    // returns a constant weekday (4 Thursday, 2 Tuesday, 1 Monday).
    static const std::vector<Holiday> holidays = [] {
        auto fixed = [](uint8_t month, uint8_t day) {
            return [month, day](const DateTime& today) { return WeekdayOf(today.year, month, day); };
        };
        auto always = [](uint8_t weekday) { return [weekday](const DateTime&) { return weekday; }; };
        const std::vector<std::pair<const char*, std::function<uint8_t(const DateTime&)>>> table = {
            {"VETERANS DAY", fixed(11, 11)},
            {"CHRISTMAS EVE", fixed(12, 24)},
            {"CHRISTMAS(?: DAY)?", fixed(12, 25)},
            {"THANKSGIVING(?: DAY)?", always(4)},
            {"NEW YEARS EVE", fixed(12, 31)},
            {"NEW YEARS DAY",
             [](const DateTime& today) {
                 // On 1 January this is today's weekday; on any other date it is the weekday of
                 // the next 1 January. For example, on 30 December of year Y it uses 1 January of
                 // Y+1.
                 const bool newYearsDay = today.month == 1 && today.day == 1;
                 return WeekdayOf(static_cast<int16_t>(newYearsDay ? today.year : today.year + 1), 1, 1);
             }},
            {"ELECTION DAY", always(2)},
            {"MEMORIAL DAY", always(1)},
            {"MARTIN LUTHER KING (?:JR )?DAY", always(1)},
            {"WASHINGTONS BIRTHDAY", always(1)},
            {"LABOR DAY", always(1)},
            {"COLUMBUS DAY", always(1)},
            {"PRESIDENTS DAY", always(1)},
            // The span pattern names Independence Day too; it falls on 4 July.
            {"INDEPENDENCE DAY", fixed(7, 4)},
            {"FOURTH OF JULY", fixed(7, 4)},
        };
        std::vector<Holiday> built;
        for (const auto& [words, weekday] : table)
            built.push_back(Holiday{std::make_unique<RE2>(std::string("(?i)\\b") + words + HeaderEnding,
                                                          ByteRegexOptions()),
                                    weekday});
        return built;
    }();
    return holidays;
}

// Matches a whole header naming two days joined by THRU, THROUGH or AND, and captures both names
// for GetPeriod to turn into day numbers.
const RE2& SpanPattern()
{
    static const std::string days =
        "(MONDAY(?: NIGHT)?|TUESDAY(?: NIGHT)?|WEDNESDAY(?: NIGHT)?|THURSDAY(?: NIGHT)?|FRIDAY(?: NIGHT)?|"
        "SATURDAY(?: NIGHT)?|SUNDAY(?: NIGHT)?|CHRISTMAS(?: DAY| EVE)?|THANKSGIVING|NEW YEARS(?: DAY| EVE)|"
        "MARTIN LUTHER KING JR DAY|ELECTION DAY|LABOR DAY|INDEPENDENCE DAY|FOURTH OF JULY|MEMORIAL DAY|"
        "COLUMBUS DAY|WASHINGTONS BIRTHDAY|PRESIDENTS DAY|VETERANS DAY)";
    static const RE2 pattern("(?i)^" + days + " (?:THRU|THROUGH|AND) " + days + "$", ByteRegexOptions());
    return pattern;
}

const RE2& PeriodPattern()
{
    // With (?m), ^ matches at each line start, and with (?s), the text may cross lines. A period
    // is "." + header (no dots) + "..." + the shortest text up to a line feed followed by "&&",
    // "$$" or a dot and a letter.
    static const RE2 pattern("(?ism)^\\.([^.]+?)\\.{3}(.+?)(?:(?:\\n&&)|(?:\\n\\.[A-Z])|(?:\\n\\$\\$))",
                             ByteRegexOptions());
    return pattern;
}

} // namespace

ZoneForecastData::ZoneForecastData(const std::string* state, const std::string* zone) : NWSForecastData(state, zone)
{
}

bool ZoneForecastData::IsBadData() const
{
    // The data is bad until a parse finds at least one period, or while m_badData is set.
    return m_periodHeaders.empty() || m_badData;
}

std::string ZoneForecastData::GetName() const
{
    return "Zone forecast " + StateCode() + "Z" + ZoneCode();
}

void ZoneForecastData::InternalUpdate()
{
    std::string error;
    if (!CheckCodes(error))
    {
        // Nothing goes out with a code that cannot be part of the address.
        m_errorText = error;
        LogLine("ZoneForecastData::InternalUpdate: %s", error.c_str());
        return;
    }
    auto download = std::make_shared<WebDownload>();
    m_downloads.push_back(download);
    const std::string state = GetStateLower();
    const std::string url =
        GetEndpoints().nwsText + "/data/forecasts/zone/" + state + "/" + state + "z" + GetZone() + ".txt";
    LogLine("ZoneForecast::InternalUpdate: url is %s", url.c_str());
    // The result is read later by ProcessDownload, which takes m_downloads.back().
    download->Download(url, WebDownload::ModeText, MaxProductSize);
}

void ZoneForecastData::ProcessDownload()
{
    if (m_downloads.empty())
    {
        // The update made no request (its reason is in m_errorText).
        LogLine("ZoneForecastData::ProcessDownload: Failed to download - %s", m_errorText.c_str());
        return;
    }
    // Only the most recent download is consulted; earlier entries stay in the list.
    const std::shared_ptr<WebDownload>& download = m_downloads.back();
    if (!download->Succeeded())
    {
        m_errorText = download->GetErrorText();
        LogLine("ZoneForecastData::ProcessDownload: Failed to download - %s", m_errorText.c_str());
        return;
    }
    ReadProduct(download->GetText());
}

bool ZoneForecastData::ReadProduct(const std::string& product)
{
    m_periodTexts.clear();
    m_periodHeaders.clear();
    m_rawData = product;

    if (!ParseExpires(product))
    {
        m_errorText = "Failed to parse expire date from zone forecast";
        LogLine("Failed to parse expire date from zone forecast: %s", product.c_str());
        return false;
    }

    std::string text = product;
    // Headers and texts are stored upper case, which the upper-case span names rely on.
    ToUpper(text);
    ExtractHeadlines(text);

    const RE2& pattern = PeriodPattern();
    const re2::StringPiece input(text);
    re2::StringPiece groups[3];
    size_t position = 0;
    while (pattern.Match(input, position, input.size(), RE2::UNANCHORED, groups, 3))
    {
        m_periodHeaders.emplace_back(groups[1].data(), groups[1].size());
        std::string periodText(groups[2].data(), groups[2].size());
        // "\r\n" is replaced first so a Windows line end becomes one space, not two.
        ReplaceAll(periodText, "\r\n", " ");
        ReplaceAll(periodText, "\r", " ");
        ReplaceAll(periodText, "\n", " ");
        ReplaceAll(periodText, "  ", " ");
        m_periodTexts.push_back(std::move(periodText));

        // The line feed, dot and letter that ended this period begin the next
        // one. A match is at least nine characters long, so this moves on.
        const size_t matchEnd = static_cast<size_t>(groups[0].data() - input.data()) + groups[0].size();
        // Every terminator is three characters long, so this steps back to its line feed, where ^
        // can match the next period's dot.
        position = matchEnd - 3;
    }

    const bool found = !m_periodHeaders.empty();
    if (found)
    {
        // A failed parse leaves m_badData as it was, but the cleared header list already makes
        // IsBadData true.
        m_badData = false;
    }
    else
    {
        m_errorText = "Unable to parse forecast days and forecasts from ZFP text";
        LogLine("Unable to parse forecast days and forecasts from ZFP text: %s", text.c_str());
    }
    // The time is stamped even when no period was found.
    downloadAt = Clock::now();
    return found;
}

uint8_t ZoneForecastData::DayOfPeriodHeader(const std::string& header)
{
    return DayOfPeriodHeader(header, DateTime::NowUTC());
}

uint8_t ZoneForecastData::DayOfPeriodHeader(const std::string& header, const DateTime& todayUTC)
{
    const uint8_t weekday = WeekdayHeaderNumber(header);
    if (weekday != NoDay)
        return weekday;
    for (const Holiday& holiday : Holidays())
    {
        if (RE2::PartialMatch(header, *holiday.pattern))
        {
            // The day number of that weekday: Monday 1, Tuesday 3, ... Sunday 13.
            const uint8_t weekday = holiday.weekday(todayUTC);
            // For example, Thanksgiving gives weekday 4 (Thursday): (4 + 6) % 7 = 3, and 2 * 3 + 1
            // = 7. A holiday always maps to a day number, never a night.
            return weekday < 7 ? static_cast<uint8_t>(2 * ((weekday + 6) % 7) + 1) : NoDay;
        }
    }
    return NoDay;
}

bool ZoneForecastData::IsDayHeader(const std::string& header)
{
    return DayOfPeriodHeader(header) != NoDay;
}

bool ZoneForecastData::IsDayHeader(const std::string& header, const DateTime& todayUTC)
{
    return DayOfPeriodHeader(header, todayUTC) != NoDay;
}

std::string ZoneForecastData::DayName(uint8_t weekday)
{
    static const char* const names[7] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    // Index 0 is Sunday, matching DateTime::GetWeekday; any value from 7 up gives the empty text.
    return weekday < 7 ? names[weekday] : "";
}

std::string ZoneForecastData::JoinHeaders() const
{
    std::string joined;
    for (const std::string& header : m_periodHeaders)
        joined += " " + header;
    return joined;
}

std::string ZoneForecastData::GetPeriod(uint8_t n) const
{
    return GetPeriod(n, DateTime::NowUTC());
}

std::string ZoneForecastData::GetPeriod(uint8_t n, const DateTime& todayUTC) const
{
    if (n == 0)
        throw NWSForecastException("Period must be greater than zero. Period: 0\n\n" + m_rawData);
    if (m_periodHeaders.empty())
        throw NWSForecastException("This ZoneForecastData instance is uninitialized: " + StateCode() + ZoneCode());

    const size_t count = m_periodHeaders.size();
    size_t first = 0;
    // Headers such as TODAY or TONIGHT come before the first header that names a day.
    while (first < count && !IsDayHeader(m_periodHeaders[first], todayUTC))
        ++first;
    if (first == count)
        throw NWSForecastException("Unable to find a valid header in forecast data\n\n" + m_rawData);

    auto period = [this](size_t index) { return m_periodHeaders[index] + "..." + m_periodTexts[index]; };

    // The half day asked for, counted from 0. The periods before the first
    // day header (TODAY, TONIGHT) count one each.
    uint8_t m = static_cast<uint8_t>(n - 1);
    // With headers TODAY, TONIGHT, MONDAY, first is 2, so n = 2 gives m = 1 and returns TONIGHT.
    if (m < first)
        return period(m);

    // Walking on, j never passes m, so it stays below 255.
    for (size_t j = first;; ++j)
    {
        if (j >= count)
            throw NWSForecastException("Invalid forecast period: " + std::to_string(m) + "\n" +
                                       "Forecast days: " + JoinHeaders() + "\n\n" + m_rawData);
        const std::string& header = m_periodHeaders[j];
        std::string from;
        std::string to;
        if (RE2::FullMatch(header, SpanPattern(), &from, &to))
        {
            const uint8_t a = DayOfPeriodHeader(from, todayUTC);
            const uint8_t b = DayOfPeriodHeader(to, todayUTC);
            if (a == NoDay || b == NoDay)
                throw NWSForecastException("Unable to determine day span in through period: " + header + "\n\n" +
                                           m_rawData);
            // The half days the span covers after its first.
            const uint8_t u = static_cast<uint8_t>(b >= a ? b - a : b + 14 - a);
            if (j <= m && m <= j + u)
                return period(j);
            // Shrinking m by the extra half days lets the following headers be matched one per
            // half day again.
            m = static_cast<uint8_t>(m - u);
        }
        else if (j == m)
        {
            return period(j);
        }
    }
}
