// The seasonal playlists' rules (see SeasonRules.h).
#include "app/SeasonRules.h"

#include <algorithm>
#include <cstdio>

#include "foundation/DateTime.h"
#include "foundation/Text.h"
#include "locations/Season.h"

// The set holds lowercase extensions without their dot, and IsAudioFilePath lowercases before it
// looks one up, so "Song.MP3" matches "mp3".
const std::set<std::string>& AudioFileExtensions()
{
    static const std::set<std::string> extensions = {"aif", "aiff", "asf", "flac", "wma", "mid",
                                                     "mod", "s3m",  "xm",  "ogg",  "wav", "mp3"};
    return extensions;
}

bool IsAudioFilePath(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a directory, so "dir.v2/song" has no extension
    // and is refused. A path ending in "." yields an empty extension, which is not in the set.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = path.substr(dot + 1);
    ToLower(extension);
    return AudioFileExtensions().count(extension) != 0;
}

bool HasFreeSeasonDay(const ProfileData& profile)
{
    // Walks every day of the year, month by month, and stops at the first date that no season
    // uses. It returns false only when every date is taken.
    for (uint8_t month = 1; month <= 12; ++month)
    {
        for (uint8_t day = 1; day <= DateTime::DaysInMonth(month); ++day)
        {
            if (!profile.IsSeasonDateUsed(Season::SeasonDate{month, day}))
                return true;
        }
    }
    return false;
}

void SortSeasons(std::vector<std::shared_ptr<Season>>& seasons)
{
    // Seasons that compare equal under StartsBefore keep their current order.
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const std::shared_ptr<Season>& a, const std::shared_ptr<Season>& b) {
                         return Season::StartsBefore(*a, *b);
                     });
}

std::vector<std::string> SeasonYearSummary(const ProfileData& profile)
{
    std::vector<std::string> lines;
    for (const ProfileData::SeasonStartDate& date : profile.GetSeasonStartDates())
    {
        char line[64];
        // "%.3s" keeps three letters of the month name. snprintf cuts a long season name at the
        // 64-byte buffer rather than overflowing it.
        std::snprintf(line, sizeof line, "%.3s %02d - %s", DateTime::MonthNumberToName(date.month).c_str(),
                      static_cast<int>(date.day), date.season->m_name);
        lines.push_back(line);
    }
    return lines;
}
