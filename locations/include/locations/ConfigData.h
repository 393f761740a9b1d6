// The locale: every place-bound setting of a broadcast. The home city, the
// primary and backup current-conditions cities, the seven latest-observations
// cities, the regional and travel cities, the extended forecast title, the
// regional and radar map offsets, the time zone, the two radar data sets and
// the two bulletins last presented.
//
// The application owns one and makes it available to the screens as
// Segment::Config; the configuration interface edits it field by field, checks
// it with IsComplete / CollectIncomplete and notices unsaved changes through
// Hash. It is kept in a locale file ("zqx"), a guarded file written and read
// by SaveHMACArchive<ConfigData> / LoadHMACArchive<ConfigData> (HMACArchive.h)
// under BuildSettings::SeedLocaleFile.
//
// Threads: no locks. Read and edited on the main thread; the data sets inside
// download on the download thread; the application's bulletin check replaces
// the two remembered bulletins on the download thread under its store mutex.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <cereal/cereal.hpp>
#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>

#include "feeds/HMACArchive.h"
#include "feeds/NWSBulletinData.h"
#include "feeds/RadarData.h"
#include "locations/City.h"

// Extension of locale files (the file dialogs list these).
inline constexpr const char* LocaleFileExtension = "zqx";

// Number of latest-observations cities and of travel cities a complete locale has.
inline constexpr size_t ObservationCityCount = 7;
inline constexpr size_t TravelCityCount = 24;

class ConfigData
{
public:
    // Class versions of the saved form that this program can read; it writes
    // the newest.
    static constexpr uint32_t OldestVersion = 1;
    static constexpr uint32_t CurrentVersion = 3;

    // Every field at its default, the 24 default travel cities, and the
    // observation pointers on their own store.
    ConfigData();
    ConfigData(const ConfigData&) = delete;
    // Copies the other locale, cities deep-copied, but keeps this locale's
    // radar data sets (with their frames) and its two remembered bulletins.
    ConfigData& operator=(const ConfigData& other);
    ~ConfigData() = default;
    // Replaces this locale by one read from a file into a separate object,
    // so that a read that fails half-way never reaches this locale: what
    // operator= copies, and also the read locale's radar data sets (pointed
    // at this locale's home position and radar map offset), remembered
    // bulletins and regional cities (whose identifiers name their own
    // addresses), as a read straight into this locale would have left them.
    void TakeRead(ConfigData& read);

    // "America/" + m_timeZone, or the empty text when no zone is set.
    std::string GetTimeZoneName() const;
    // GetTimeZoneName when the time-zone database knows the zone; the empty
    // text (the system's own zone) for no zone or a zone it does not know,
    // which is logged once per name.
    std::string GetUsableTimeZoneName() const;
    // The current time shifted by the locale zone's offset (the system's own
    // zone when none is set or the zone is unknown), so that its UTC fields
    // read as the locale's wall clock.
    DateTime::TimePoint GetLocalNow() const;
    DateTime::TimePoint GetLocaleNow() const { return GetLocalNow(); }

    // By name, ascending, comparing the bytes up to the terminators; the
    // order of equal names is not kept. Empty entries go last.
    void SortRegionalCities();
    // Replaces the travel cities by the 24 default ones.
    void ResetTravelCities();
    // The locale fingerprint (32 bytes): the settings and every city's own
    // fingerprint. Not covered: the load error, the reserved flag, the radar
    // data sets and the remembered bulletins.
    void Hash(uint8_t* out) const;
    // Every city valid, the regional list possibly empty, exactly 24 travel
    // cities; an empty entry of a list counts as invalid.
    bool IsComplete() const;
    // Empties the set and fills it with the addresses of the incomplete items
    // (fields, cities, sections).
    void CollectIncomplete(MissingFieldSet& incomplete) const;

    // The payload after the class version. Version 1 ends after the map
    // offsets, version 2 adds the bulletins, version 3 the time zone. Reads
    // into this locale: on an error (thrown) it keeps what was read before.
    void Load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);
    void Save(cereal::PortableBinaryOutputArchive& archive) const;

    void save(cereal::PortableBinaryOutputArchive& archive, std::uint32_t version) const;
    void load(cereal::PortableBinaryInputArchive& archive, std::uint32_t version);

    std::string m_reservedText; // kept, saved, copied and fingerprinted; nothing else reads it
    std::string m_loadError;    // error of the last failed locale load; not saved
    uint8_t m_reservedFlag = 0; // kept, saved and copied; nothing reads it
    std::shared_ptr<RadarData> m_currentRadar; // the radar screen with the current flag
    std::shared_ptr<RadarData> m_localRadar;   // the looping radar screen
    CityHome m_home;
    CityCC m_ccPrimary;
    CityCC m_ccBackup; // used when the primary city's report is unusable
    // The latest-observations cities in screen order, over m_obsCityStore.
    std::array<CityASOS*, ObservationCityCount> m_obsCities;
    std::vector<std::shared_ptr<CityRegional>> m_regionalCities;
    std::vector<std::shared_ptr<CityWFD>> m_travelCities;
    char m_extendedForecastTitle[CityNameSize];
    glm::ivec2 m_regionalMapOffset{0, 0};
    glm::ivec2 m_radarMapOffset{0, 0};
    std::shared_ptr<NWSBulletinData> m_lastScrollBulletin; // last handed to a bulletin scroll
    std::shared_ptr<NWSBulletinData> m_lastCrawlBulletin;  // last handed to a warning crawl
    std::string m_timeZone; // without "America/", e.g. "Chicago"; empty: the system's zone
    std::array<CityASOS, ObservationCityCount> m_obsCityStore;

private:
    // Points both radar data sets at the home position and the radar map offset.
    void WireRadar();
};

CEREAL_CLASS_VERSION(ConfigData, 3);
