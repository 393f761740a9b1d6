/*
 * Holds profile settings: a list of seasons, crawl messages and a schedule that picks a message
 * for each time slot. Seasons are found by start date, where the latest start on or before a given
 * day wins and the year wraps around. Crawl text comes from mapping an hour and minute to a slot,
 * the slot to a message index, and the index to message text.
 */
#include "locations/ProfileData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

ProfileData::ProfileData()
{
    for (size_t i = 0; i < m_crawlMessages.size(); ++i)
    {
        CrawlMessage& message = m_crawlMessages[i];
        std::snprintf(message.title, sizeof message.title, "Crawl Message %d", static_cast<int>(i + 1));
        CopyStringToBuffer("This is a crawl message.", message.text, sizeof message.text);
    }
    // A schedule entry of -1 means no message, which GetScheduledCrawlText turns into an empty
    // string.
    m_crawlSchedule.fill(-1);
}

ProfileData::~ProfileData()
{
    LogLine("ProfileData dtor");
}

bool ProfileData::HasSeasonNamed(const char* name) const
{
    return std::any_of(m_seasons.begin(), m_seasons.end(), [name](const std::shared_ptr<Season>& season) {
        return season && std::strcmp(season->m_name, name) == 0;
    });
}

bool ProfileData::IsSeasonDateUsed(const Season::SeasonDate& date) const
{
    return std::any_of(m_seasons.begin(), m_seasons.end(), [&date](const std::shared_ptr<Season>& season) {
        return season && season->m_dates.count(date) != 0;
    });
}

std::vector<ProfileData::SeasonStartDate> ProfileData::GetSeasonStartDates() const
{
    std::vector<SeasonStartDate> dates;
    for (const std::shared_ptr<Season>& season : m_seasons)
    {
        if (!season)
            continue;
        for (const Season::SeasonDate& date : season->m_dates)
            dates.push_back({date.month, date.day, season.get()});
    }
    // The stable sort keeps list order for equal dates, so when two seasons share a start, the
    // later one in the list wins in GetCurrentSeason.
    std::stable_sort(dates.begin(), dates.end(), [](const SeasonStartDate& a, const SeasonStartDate& b) {
        return a.month != b.month ? a.month < b.month : a.day < b.day;
    });
    return dates;
}

Season* ProfileData::GetCurrentSeason() const
{
    const DateTime today = DateTime::Now();
    return GetCurrentSeason(today.month, today.day);
}

Season* ProfileData::GetCurrentSeason(uint8_t month, uint8_t day) const
{
    const std::vector<SeasonStartDate> dates = GetSeasonStartDates();
    if (dates.empty())
        return nullptr;
    Season* candidate = nullptr;
    for (const SeasonStartDate& date : dates)
    {
        // A start on the given day itself counts as begun. With the default seasons, 12/10 gives
        // Christmas (from 12/1) and 12/26 gives Winter.
        if (date.month > month || (date.month == month && date.day > day))
            break;
        candidate = date.season;
    }
    // Before the first start date of the year the season that began last in
    // the year before is still in force.
    if (candidate == nullptr)
        candidate = dates.back().season;
    return candidate;
}

void ProfileData::CreateDefaultSeasons()
{
    struct Default
    {
        const char* name;
        std::vector<Season::SeasonDate> dates;
    };
    const Default defaults[] = {
        {"Winter", {{1, 1}, {12, 26}}},
        {"Spring", {{3, 21}}},
        {"Summer", {{6, 21}}},
        {"Fall", {{9, 21}}},
        {"Christmas", {{12, 1}}},
    };
    for (const Default& entry : defaults)
    {
        auto season = std::make_shared<Season>();
        CopyStringToBuffer(entry.name, season->m_name, sizeof season->m_name);
        season->m_dates.insert(entry.dates.begin(), entry.dates.end());
        m_seasons.push_back(std::move(season));
    }
}

size_t ProfileData::GetCrawlSlot(uint8_t hour, uint8_t minute) const
{
    if (m_crawlInterval == 0)
        return 0;
    // Example: interval 15 at 13:40 gives 820 / 15 = 54, which is then wrapped by CrawlSlotCount.
    // An interval of zero always gives slot 0.
    const unsigned minutes = 60u * hour + minute;
    return (minutes / m_crawlInterval) % CrawlSlotCount;
}

std::string ProfileData::GetScheduledCrawlText(uint8_t hour, uint8_t minute) const
{
    const int32_t message = m_crawlSchedule[GetCrawlSlot(hour, minute)];
    // Negative or out-of-range message indices yield empty text instead of reading past the
    // message array.
    if (message < 0 || static_cast<size_t>(message) >= m_crawlMessages.size())
        return std::string();
    return m_crawlMessages[static_cast<size_t>(message)].text;
}

namespace
{

// Removes the empty pointers of a list read from a file, saying how many.
template <typename Entry>
void DropEmpty(std::vector<std::shared_ptr<Entry>>& list, const char* what)
{
    const size_t before = list.size();
    // Removes every null entry in one pass; the order of the remaining entries is kept.
    std::erase(list, nullptr);
    if (list.size() != before)
        LogLine("ProfileData: dropped %zu empty %s entries", before - list.size(), what);
}

} // namespace

void ProfileData::DropEmptyFlavors()
{
    DropEmpty(m_flavors, "flavor");
}

void ProfileData::DropEmptySeasons()
{
    DropEmpty(m_seasons, "season");
}
