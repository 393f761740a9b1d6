// A named part of the year that begins on one or more start dates, with its
// playlist: entries that pair a song with the flavor played under it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/FixedArrayArchive.h"
#include "locations/Song.h"

// A broadcast sequence of the presentation layer.
class Flavor;

class Season
{
public:
    static constexpr size_t NameSize = 21;

    // A start date: month 1 to 12 and day 1 to 31; the year plays no part.
    struct SeasonDate
    {
        uint8_t month = 0;
        uint8_t day = 0;

        auto operator<=>(const SeasonDate&) const = default;

        template <class Archive>
        void serialize(Archive& archive, const std::uint32_t /*version*/)
        {
            archive(month, day);
        }
    };

    struct PlaylistEntry
    {
        char name[NameSize] = {};
        std::shared_ptr<Song> song;     // none when no music is assigned
        std::shared_ptr<Flavor> flavor; // one of the profile's flavors, or none
        uint32_t counter = 0;           // kept by the simulation driver's choice
        float weight = 0.0f;

        // The song's file name (its path after the last slash or backslash)
        // when there is a song; else the name, unless it is blank; else
        // "<Untitled>".
        std::string GetDisplayName() const;

        // Saved form: the name (21 bytes), the song and the flavor as shared
        // pointers, the counter and the weight. Loading makes the name a
        // clean text whatever the file held (fixed_array::LoadText).
        // Instantiated where Flavor is complete.
        template <class Archive>
        void save(Archive& archive, const std::uint32_t /*version*/) const
        {
            fixed_array::Save(archive, name);
            archive(song, flavor, counter, weight);
        }

        template <class Archive>
        void load(Archive& archive, const std::uint32_t /*version*/)
        {
            fixed_array::LoadText(archive, name);
            archive_reading::LoadTracked(archive, song);
            archive_reading::LoadTracked(archive, flavor);
            archive(counter, weight);
        }
    };

    // Empty name, no start dates, no entries.
    Season() = default;
    ~Season() = default;

    // The order of the profile's seasons: by earliest start date (month, then
    // day); a season without start dates comes after every other.
    static bool StartsBefore(const Season& a, const Season& b);
    bool operator<(const Season& other) const { return StartsBefore(*this, other); }

    // Saved form: the name (21 bytes), the start dates (count, then each in
    // ascending order) and the playlist entries (count, then each). Loading
    // makes the name a clean text, replaces the dates, and reads no list
    // further than the bytes that are there.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        fixed_array::Save(archive, m_name);
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(m_dates.size())));
        for (const SeasonDate& date : m_dates)
            archive(date);
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(m_playlist.size())));
        for (const PlaylistEntry& entry : m_playlist)
            archive(entry);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        fixed_array::LoadText(archive, m_name);
        m_dates.clear();
        const uint64_t dateCount = archive_reading::LoadCount(archive);
        for (uint64_t i = 0; i < dateCount; ++i)
        {
            SeasonDate date;
            archive(date);
            m_dates.insert(date);
        }
        archive_reading::LoadList(archive, m_playlist);
    }

    char m_name[NameSize] = {};
    std::set<SeasonDate> m_dates;
    std::vector<PlaylistEntry> m_playlist;
};

CEREAL_CLASS_VERSION(Season, 1);
CEREAL_CLASS_VERSION(Season::SeasonDate, 1);
CEREAL_CLASS_VERSION(Season::PlaylistEntry, 1);
