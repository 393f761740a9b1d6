/*
 * Holds a season weakly, with an index into its playlist, so it never keeps the season alive. Get
 * yields the entry, or null once the season is gone or the index is past the end. The removal and
 * insertion notices keep the index on the same entry, and clear it when that entry or its season
 * goes.
 */
#include "app/PlaylistEntryRef.h"

PlaylistEntryRef::PlaylistEntryRef(const std::shared_ptr<Season>& season, size_t index)
    : m_season(season), m_index(index)
{
}

Season::PlaylistEntry* PlaylistEntryRef::Get() const
{
    const std::shared_ptr<Season> season = m_season.lock();
    if (season == nullptr || m_index >= season->m_playlist.size())
        return nullptr;
    return &season->m_playlist[m_index];
}

bool PlaylistEntryRef::Designates(const Season::PlaylistEntry* entry) const
{
    return entry != nullptr && Get() == entry;
}

void PlaylistEntryRef::Reset()
{
    m_season.reset();
    m_index = 0;
}

bool PlaylistEntryRef::IsIn(const Season& season) const
{
    const std::shared_ptr<Season> mine = m_season.lock();
    return mine != nullptr && mine.get() == &season;
}

void PlaylistEntryRef::EntryRemoved(const Season& season, size_t index)
{
    if (!IsIn(season))
        return;
    // With the index at 3, removing entry 1 moves the held entry to 2, while removing entry 3
    // clears the reference.
    if (m_index == index)
        Reset();
    else if (m_index > index)
        --m_index;
}

void PlaylistEntryRef::EntryInserted(const Season& season, size_t index)
{
    if (IsIn(season) && m_index >= index)
        ++m_index;
}

void PlaylistEntryRef::SeasonRemoved(const Season& season)
{
    if (IsIn(season))
        Reset();
}
