/*
 * Orders seasons by their first date and builds the names that playlist entries show.
 */
#include "locations/Season.h"

#include "foundation/Text.h"

bool Season::StartsBefore(const Season& a, const Season& b)
{
    // A season without dates sorts after every dated one, and two undated seasons compare false in
    // both directions.
    if (a.m_dates.empty())
        return false;
    if (b.m_dates.empty())
        return true;
    return *a.m_dates.begin() < *b.m_dates.begin();
}

std::string Season::PlaylistEntry::GetDisplayName() const
{
    // A song entry shows its file name after the last slash or backslash, or the whole path when
    // nothing follows it. Any other entry shows its name untrimmed, unless that name is only
    // spaces and tabs.
    if (song)
    {
        const std::string path = song->m_path;
        const size_t separator = path.find_last_of("/\\");
        if (separator == std::string::npos || separator + 1 == path.size())
            return path;
        return path.substr(separator + 1);
    }
    std::string trimmed = name;
    Trim(trimmed, " \t");
    if (trimmed.empty())
        return "<Untitled>";
    return name;
}
