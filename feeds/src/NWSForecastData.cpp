/*
 * Base for the weather-service text feeds that are keyed by a state code and a zone number. It
 * holds the two codes by pointer, reads an unset one as empty text, and checks both before any
 * request is built. ParseExpires reads a product's "Expires:" stamp into m_expiresAt.
 * ExtractHeadlines moves the "...headline..." lines out of a product's text into m_headlines.
 * Updates are due every half hour.
 */
#include "feeds/NWSForecastData.h"

#include <chrono>

#include <re2/re2.h>

#include "feeds/LocationCodes.h"
#include "foundation/DateTime.h"
#include "foundation/RegexOptions.h"
#include "foundation/Text.h"

namespace {

const std::string& EmptyCode()
{
    // A function-local static, so the returned reference stays valid after the call.
    static const std::string empty;
    return empty;
}

} // namespace

NWSForecastData::NWSForecastData(const std::string* state, const std::string* zone)
    : CityVars(nullptr, nullptr, state, zone)
{
    // 1800 seconds is thirty minutes.
    m_updateInterval = std::chrono::seconds(1800);
}

std::vector<std::string> NWSForecastData::GetHeadlines() const
{
    // Returns a copy, so callers cannot change the stored list.
    return m_headlines;
}

const std::string& NWSForecastData::StateCode() const
{
    return m_state != nullptr ? *m_state : EmptyCode();
}

const std::string& NWSForecastData::ZoneCode() const
{
    return m_zone != nullptr ? *m_zone : EmptyCode();
}

std::string NWSForecastData::GetStateLower() const
{
    // Lowercases a copy, so the stored code keeps its case.
    std::string state = StateCode();
    ToLower(state);
    return state;
}

std::string NWSForecastData::GetZone() const
{
    return ZoneCode();
}

bool NWSForecastData::CheckCodes(std::string& errorText) const
{
    const std::string& state = StateCode();
    const std::string& zone = ZoneCode();
    // Both codes must pass, and the message below names both whichever one failed.
    if (location_codes::IsStateCode(state) && location_codes::IsZoneNumber(zone))
        return true;
    errorText = "Invalid state code \"" + location_codes::Printable(state, true) + "\" or zone number \"" +
                location_codes::Printable(zone, true) + "\"";
    return false;
}

bool NWSForecastData::ParseExpires(const std::string& text)
{
    // The stamp is a four-digit year followed by two digits each for month, day, hour and minute,
    // closed by a semicolon.
    static const RE2 pattern("Expires:(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2});", ByteRegexOptions());
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    // The stamp may sit anywhere in the text. Without one, m_expiresAt keeps its earlier value.
    if (!RE2::PartialMatch(text, pattern, &year, &month, &day, &hour, &minute))
        return false;
    // Two digits always fit the calendar fields; a field beyond its range rolls
    // over into the next (31 April is 1 May), as the civil-date arithmetic
    // does. Only a year beyond the clock's range is unreadable: its time would
    // wrap to an unrelated instant.
    const DateTime stamp(year, static_cast<uint8_t>(month), static_cast<uint8_t>(day), static_cast<uint8_t>(hour),
                         static_cast<uint8_t>(minute), 0);
    // An out-of-range stamp also leaves m_expiresAt as it was.
    if (!stamp.IsInClockRange())
        return false;
    m_expiresAt = stamp.timePoint;
    return true;
}

void NWSForecastData::ExtractHeadlines(std::string& text)
{
    // With (?sm), ^ and $ match at line ends and the dot crosses newlines, so a headline may wrap
    // over lines. The lazy match ends at the first "..." that closes a line.
    static const RE2 pattern("(?sm)^\\.{3}(.+?)\\.{3}$", ByteRegexOptions());
    // Cleared even when the text holds no headline.
    m_headlines.clear();

    const re2::StringPiece input(text);
    re2::StringPiece groups[2];
    size_t position = 0;
    std::string stripped;
    // copiedUpTo marks where the text not yet copied into stripped begins.
    size_t copiedUpTo = 0;
    while (position <= input.size() &&
           pattern.Match(input, position, input.size(), RE2::UNANCHORED, groups, 2))
    {
        std::string headline(groups[1].data(), groups[1].size());
        // The lines of a wrapped headline are joined with spaces.
        ReplaceAll(headline, "\n", " ");
        m_headlines.push_back(std::move(headline));

        const size_t matchStart = static_cast<size_t>(groups[0].data() - input.data());
        const size_t matchEnd = matchStart + groups[0].size();
        // Copies the text between the previous match and this one, dropping the match.
        stripped.append(text, copiedUpTo, matchStart - copiedUpTo);
        copiedUpTo = matchEnd;
        // A match holds at least seven characters, so the search always moves on.
        position = matchEnd;
    }
    // With no headline, the text is left as it was and no copy is made.
    if (m_headlines.empty())
        return;
    // The text after the last match.
    stripped.append(text, copiedUpTo, std::string::npos);
    text = std::move(stripped);
}
