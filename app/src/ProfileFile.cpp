// The profile file's payload, written field by field in the portable binary
// archive's conventions: class versions before the first object of a type,
// shared pointers as ids numbered in order of first occurrence (one
// numbering for seasons and songs), lists as a 64-bit count.
//
// This build has no flavors (they belong to the presentation's flavor layer),
// so the flavor list is always empty and every playlist entry's flavor is a
// null pointer; a file that holds flavors is refused, and the program then
// starts with the defaults and keeps that file (see SettingsBackup).
#include "app/ProfileFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/array.hpp>
#include <zephra/BuildSettings.h>

#include "feeds/ArchiveReading.h"
#include "feeds/FixedArrayArchive.h"
#include "feeds/HMACArchive.h"
#include "feeds/VecArchive.h"

namespace
{

constexpr std::uint32_t ProfileVersion = 1;
constexpr std::uint32_t SeasonVersion = 1;
constexpr std::uint32_t SeasonDateVersion = 1;
constexpr std::uint32_t PlaylistEntryVersion = 1;
constexpr std::uint32_t NullPointer = 0;
constexpr std::uint32_t NewPointerBit = 0x80000000u;

// The profile as the guarded file's payload.
struct ProfilePayload
{
    ProfileData* profile;
};

// The class versions that a payload has written or read so far.
struct VersionsSeen
{
    bool season = false;
    bool seasonDate = false;
    bool playlistEntry = false;
};

void SaveVersionOnce(cereal::PortableBinaryOutputArchive& archive, bool& seen, std::uint32_t version)
{
    if (!seen)
        archive(version);
    seen = true;
}

void LoadVersionOnce(cereal::PortableBinaryInputArchive& archive, bool& seen)
{
    if (!seen)
    {
        std::uint32_t version = 0;
        archive(version);
    }
    seen = true;
}

void SaveEntry(cereal::PortableBinaryOutputArchive& archive, const Season::PlaylistEntry& entry,
               VersionsSeen& versions)
{
    if (entry.flavor != nullptr)
        throw cereal::Exception("a playlist entry names a flavor, which this build cannot store");
    SaveVersionOnce(archive, versions.playlistEntry, PlaylistEntryVersion);
    fixed_array::Save(archive, entry.name);
    archive(entry.song, NullPointer, entry.counter, entry.weight);
}

void LoadEntry(cereal::PortableBinaryInputArchive& archive, Season::PlaylistEntry& entry, VersionsSeen& versions)
{
    LoadVersionOnce(archive, versions.playlistEntry);
    fixed_array::LoadText(archive, entry.name);
    std::uint32_t flavorId = 0;
    archive(entry.song, flavorId);
    if (flavorId != NullPointer)
        throw cereal::Exception("the file holds flavors, which this build cannot read");
    archive(entry.counter, entry.weight);
}

void SaveSeason(cereal::PortableBinaryOutputArchive& archive, const std::shared_ptr<Season>& season,
                VersionsSeen& versions)
{
    const std::uint32_t id = archive.registerSharedPointer(season);
    archive(id);
    if ((id & NewPointerBit) == 0)
        return;
    SaveVersionOnce(archive, versions.season, SeasonVersion);
    fixed_array::Save(archive, season->m_name);
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(season->m_dates.size())));
    for (const Season::SeasonDate& date : season->m_dates)
    {
        SaveVersionOnce(archive, versions.seasonDate, SeasonDateVersion);
        archive(date.month, date.day);
    }
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(season->m_playlist.size())));
    for (const Season::PlaylistEntry& entry : season->m_playlist)
        SaveEntry(archive, entry, versions);
}

// The seasons read so far, by their ids. Seasons and songs share one
// numbering in the file, but a season is looked up only among the seasons
// and a song (through the archive) only among the songs: an id that names
// the other kind must fail the load, not hand one kind of object over as the
// other.
using SeasonTable = std::map<std::uint32_t, std::shared_ptr<Season>>;

void LoadSeason(cereal::PortableBinaryInputArchive& archive, std::shared_ptr<Season>& season, VersionsSeen& versions,
                SeasonTable& seasons)
{
    std::uint32_t id = 0;
    archive(id);
    if ((id & NewPointerBit) == 0)
    {
        // Null included: the season list never holds an empty season.
        const auto known = seasons.find(id);
        if (known == seasons.end())
            throw cereal::Exception("the file names season " + std::to_string(id) + ", which it does not hold");
        season = known->second;
        return;
    }
    season = std::make_shared<Season>();
    seasons[id & ~NewPointerBit] = season;
    LoadVersionOnce(archive, versions.season);
    fixed_array::LoadText(archive, season->m_name);
    const uint64_t dateCount = archive_reading::LoadCount(archive);
    for (uint64_t i = 0; i < dateCount; ++i)
    {
        LoadVersionOnce(archive, versions.seasonDate);
        Season::SeasonDate date;
        archive(date.month, date.day);
        season->m_dates.insert(date);
    }
    archive_reading::LoadList(archive, season->m_playlist,
                              [&versions](cereal::PortableBinaryInputArchive& in, Season::PlaylistEntry& entry) {
                                  LoadEntry(in, entry, versions);
                              });
}

} // namespace

template <>
struct GuardedArchiveForm<ProfilePayload>
{
    static void Save(cereal::PortableBinaryOutputArchive& archive, const ProfilePayload& payload)
    {
        const ProfileData& profile = *payload.profile;
        if (!profile.m_flavors.empty())
            throw cereal::Exception("the profile holds flavors, which this build cannot store");
        VersionsSeen versions;
        archive(ProfileVersion);
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(0)));
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(profile.m_seasons.size())));
        for (const std::shared_ptr<Season>& season : profile.m_seasons)
            SaveSeason(archive, season, versions);
        archive(profile.m_crawlMessages, profile.m_crawlSchedule);
        archive(profile.m_vsync, profile.m_fullScreen, profile.m_loopContinuously, profile.m_dbzHide,
                profile.m_crawlInterval);
        archive(profile.m_windowPosition, profile.m_windowSize);
        archive(profile.m_logoPath, profile.m_radarLogoPath, profile.m_defaultLocalePath);
        archive(profile.m_monitor);
    }

    static void Load(cereal::PortableBinaryInputArchive& archive, ProfilePayload& payload)
    {
        ProfileData& profile = *payload.profile;
        VersionsSeen versions;
        SeasonTable seasons;
        std::uint32_t version = 0;
        archive(version);
        if (archive_reading::LoadCount(archive) != 0)
            throw cereal::Exception("the file holds flavors, which this build cannot read");
        profile.m_flavors.clear();
        try
        {
            archive_reading::LoadList(archive, profile.m_seasons,
                                      [&versions, &seasons](cereal::PortableBinaryInputArchive& in,
                                                            std::shared_ptr<Season>& season) {
                                          LoadSeason(in, season, versions, seasons);
                                      });
        }
        catch (...)
        {
            // The program goes on with what a failed read leaves; a season
            // that could not be read at all must not stay as an empty place.
            std::erase(profile.m_seasons, nullptr);
            throw;
        }
        archive(profile.m_crawlMessages, profile.m_crawlSchedule);
        archive(profile.m_vsync, profile.m_fullScreen, profile.m_loopContinuously, profile.m_dbzHide,
                profile.m_crawlInterval);
        archive(profile.m_windowPosition, profile.m_windowSize);
        archive_reading::LoadText(archive, profile.m_logoPath);
        archive_reading::LoadText(archive, profile.m_radarLogoPath);
        archive_reading::LoadText(archive, profile.m_defaultLocalePath);
        archive(profile.m_monitor);
    }
};

OpResult ReadProfileFile(const std::string& path, ProfileData& profile)
{
    ProfilePayload payload{&profile};
    return LoadHMACArchive<ProfilePayload>(path, payload, BuildSettings::SeedProfileFile);
}

OpResult ReadProfilePayload(const uint8_t* payload, size_t size, ProfileData& profile)
{
    ProfilePayload form{&profile};
    return LoadHMACPayload(payload, size, form, "profile.dat");
}

OpResult WriteProfileFile(const std::string& path, const ProfileData& profile)
{
    const ProfilePayload payload{const_cast<ProfileData*>(&profile)};
    return SaveHMACArchive<ProfilePayload>(path, payload, BuildSettings::SeedProfileFile);
}
