// The Simulator's two references into the profile's playlists (the current
// entry and the play-next entry) follow every playlist edit that the
// configuration window reports, so neither outlives nor confuses the entry
// it designates.
#include "app/Simulator.h"

void Simulator::PlaylistEntryRemoved(const Season& season, size_t index)
{
    m_currentEntry.EntryRemoved(season, index);
    m_playNextEntry.EntryRemoved(season, index);
}

void Simulator::PlaylistEntryInserted(const Season& season, size_t index)
{
    m_currentEntry.EntryInserted(season, index);
    m_playNextEntry.EntryInserted(season, index);
}

void Simulator::SeasonRemoved(const Season& season)
{
    m_currentEntry.SeasonRemoved(season);
    m_playNextEntry.SeasonRemoved(season);
}

void Simulator::SetPlayNextEntry(const std::shared_ptr<Season>& season, size_t index)
{
    m_playNextEntry = PlaylistEntryRef(season, index);
}
