// A reference to one entry of a season's playlist that never dangles: the
// simulation's current entry and the entry the user marked to play next.
//
// Entries are held by value in their season's vector, so a plain pointer to
// one is left dangling when the playlist grows (the vector moves), when an
// entry is removed or when the season is deleted. This reference keeps the
// season through a weak pointer and the entry by its index, and resolves
// both on every use: a deleted season or an index past the playlist's end
// resolves to none. Removing or inserting an entry before the one referred
// to shifts the index; the playlist editors report those edits (EntryRemoved,
// EntryInserted) so that the reference keeps designating the same entry, and
// removing the entry itself clears it.
//
// Main thread only, like the profile it points into.
#pragma once

#include <cstddef>
#include <memory>

#include "locations/Season.h"

class PlaylistEntryRef
{
public:
    PlaylistEntryRef() = default;
    PlaylistEntryRef(const std::shared_ptr<Season>& season, size_t index);

    // The entry, or null when none is referred to, the season is gone or the
    // index lies past the playlist's end.
    Season::PlaylistEntry* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    Season::PlaylistEntry* operator->() const { return Get(); }

    // The season, or null when it is gone.
    std::shared_ptr<Season> GetSeason() const { return m_season.lock(); }
    size_t Index() const { return m_index; }
    // Whether this refers to that very entry (by address, as it is now).
    bool Designates(const Season::PlaylistEntry* entry) const;

    void Reset();

    // The entry at index was erased from the season's playlist: the
    // reference to it is cleared, one to a later entry moves down by one.
    void EntryRemoved(const Season& season, size_t index);
    // An entry was inserted at index (index == the old size: appended): a
    // reference to that index or a later one moves up by one.
    void EntryInserted(const Season& season, size_t index);
    // The season was deleted from the profile: a reference into it is cleared.
    void SeasonRemoved(const Season& season);

private:
    bool IsIn(const Season& season) const;

    std::weak_ptr<Season> m_season;
    size_t m_index = 0;
};
