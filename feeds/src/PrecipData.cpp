/*
 * Fetches a station's daily summaries from the first of the current month up to today and totals
 * the precipitation column. InternalUpdate takes today from LocaleClock when one is set, checks
 * the codes and starts one text download. ProcessDownload reads the first download, and SumReply
 * checks the table's header and sums the seventh field of each row. m_total, m_expiresAt and
 * m_badData change only when the reply is a table.
 */
#include "feeds/PrecipData.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

#include <re2/re2.h>

#include "feeds/Endpoints.h"
#include "feeds/LocationCodes.h"
#include "foundation/Log.h"
#include "foundation/RegexOptions.h"
#include "foundation/Text.h"

namespace {

// 43200 seconds is twelve hours.
constexpr std::chrono::seconds PrecipInterval{43200};
// A zero-based index: the seventh column.
constexpr size_t ValueField = 6;
// Rows with fewer fields are skipped.
constexpr size_t MinimumFields = 7;

const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

} // namespace

// Empty unless set. InternalUpdate then falls back to DateTime::Now.
std::function<DateTime()> PrecipData::LocaleClock;

PrecipData::PrecipData(const std::string* stationId, const std::string* stationState, const char* stationType)
    : CityVars(stationId, nullptr, nullptr, nullptr), m_stationState(stationState), m_stationType(stationType)
{
    m_updateInterval = PrecipInterval;
}

const std::string& PrecipData::StationId() const
{
    return m_stationId != nullptr ? *m_stationId : EmptyText();
}

const std::string& PrecipData::StationState() const
{
    return m_stationState != nullptr ? *m_stationState : EmptyText();
}

char PrecipData::StationType() const
{
    // Only the first character is used.
    return m_stationType != nullptr ? *m_stationType : '\0';
}

std::string PrecipData::GetName() const
{
    return "Monthly precip data for " + StationId();
}

std::string PrecipData::GetNetwork(const std::string& state, char type)
{
    // Iowa with type 'W' uses AWOS. Any other pair gives, for example, "KS_ASOS" for state "KS".
    if (type == 'W' && state == "IA")
        return "AWOS";
    return state + "_" + "ASOS";
}

bool PrecipData::CheckCodes(std::string& errorText) const
{
    const std::string& station = StationId();
    const std::string& state = StationState();
    if (location_codes::IsStationId(station) && location_codes::IsStateCode(state))
        return true;
    errorText = "Invalid station identifier \"" + location_codes::Printable(station, false) + "\" or state code \"" +
                location_codes::Printable(state, false) + "\"";
    return false;
}

std::string PrecipData::BuildRequestURL(const DateTime& today) const
{
    // No zero padding: month 3 becomes "3".
    const std::string year = std::to_string(today.year);
    const std::string month = std::to_string(today.month);
    const std::string day = std::to_string(today.day);
    // substr(1) drops the id's first character, so "KDSM" is requested as "DSM". The range runs
    // from day 1 up to today.
    return GetEndpoints().mesonet + "/cgi-bin/request/daily.py" + "?network=" +
           GetNetwork(StationState(), StationType()) + "&stations=" + StationId().substr(1) + "&year1=" + year +
           "&month1=" + month + "&day1=1&year2=" + year + "&month2=" + month + "&day2=" + day;
}

void PrecipData::InternalUpdate()
{
    const DateTime today = LocaleClock ? LocaleClock() : DateTime::Now();
    // The month name is set even when no request is made.
    m_monthName = today.GetMonthName();

    // Checked first, since substr(1) in the request address needs at least one character.
    if (StationId().empty())
    {
        std::cerr << "PrecipData::InternalUpdate: ASOS id is an empty string, cannot download "
                  << "precip data!" << std::flush;
        return;
    }
    std::string error;
    if (!CheckCodes(error))
    {
        // Nothing goes out with a code that cannot be part of the address.
        m_errorText = error;
        LogLine("PrecipData::InternalUpdate: %s", error.c_str());
        return;
    }

    auto download = std::make_shared<WebDownload>();
    m_downloads.push_back(download);
    download->Download(BuildRequestURL(today), WebDownload::ModeText, MaxReplySize);
}

bool PrecipData::SumReply(const std::string& text, double& total)
{
    static const RE2 valuePattern("(\\d{1,3}\\.\\d{1,30})", ByteRegexOptions());
    // An optional UTF-8 byte-order mark, then at least seven comma-separated word fields: one
    // followed by six or more.
    static const RE2 headerPattern("(?:\\xEF\\xBB\\xBF)?\\w*(?:,\\w*){" + std::to_string(MinimumFields - 1) + ",}",
                                   ByteRegexOptions());
    const std::vector<std::string> lines = Split(text, '\n');
    // The service answers with a header line naming its columns, each name
    // one word ("station", "precip_in"). A text that is not such a table holds
    // no total at all, not a total of 0: an error page sent with a success
    // status, a captive portal's page sent whole on one line (its styles and
    // scripts have commas enough for a header), a table in UTF-16.
    if (lines.empty() || !RE2::FullMatch(lines.front(), headerPattern))
        return false;

    double sum = 0.0;
    for (const std::string& line : lines)
    {
        const std::vector<std::string> fields = Split(line, ',');
        // Rows whose value cell is not a number with a decimal point are skipped, the header among
        // them.
        if (fields.size() < MinimumFields || !RE2::FullMatch(fields[ValueField], valuePattern))
            continue;
        double value = 0.0;
        if (StringToDouble(fields[ValueField], value))
            sum += value;
    }
    // A table with no numeric rows still succeeds, with a total of 0.
    total = sum;
    return true;
}

void PrecipData::ProcessDownload()
{
    downloadAt = Clock::now();
    if (m_downloads.empty())
        return;

    // Only the first transfer is read.
    WebDownload& download = *m_downloads.front();
    if (!download.Succeeded())
    {
        m_errorText = download.GetErrorText();
        LogLine("Precip download failed: %s", m_errorText.c_str());
    }
    else
    {
        double total = 0.0;
        if (SumReply(download.GetText(), total))
        {
            // The expiry is twelve hours after the download.
            m_expiresAt = downloadAt + m_updateInterval;
            m_badData = false;
            m_total = total;
        }
        else
        {
            m_errorText = "Reply is not a daily-summary table";
            LogLine("Precip download failed: %s", m_errorText.c_str());
        }
    }
    // Cleared on every path, so the next call does not read this transfer again.
    m_downloads.clear();
}
