// The user's profile: everything set up in the configuration windows apart
// from the locale. The flavors, the seasons with their playlists, the ad crawl
// messages and their schedule, the rendering options, the radar echo floor,
// the logo paths and the locale file to read at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/array.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>
#include <glm/vec2.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/FixedArrayArchive.h"
#include "feeds/VecArchive.h"
#include "locations/Season.h"

// A broadcast sequence of the presentation layer.
class Flavor;

class ProfileData
{
public:
    static constexpr size_t CrawlMessageCount = 10;
    static constexpr size_t CrawlSlotCount = 10;

    // An ad crawl message: the title under which the configuration window
    // lists it and the text that crawls, both NUL-terminated.
    struct CrawlMessage
    {
        static constexpr size_t TitleSize = 19;
        static constexpr size_t TextSize = 281;

        char title[TitleSize] = {};
        char text[TextSize] = {};

        // Saved form: the title (19 bytes) and the text (281 bytes). Loading
        // makes both clean texts whatever the file held
        // (fixed_array::LoadText).
        template <class Archive>
        void save(Archive& archive, const std::uint32_t /*version*/) const
        {
            fixed_array::Save(archive, title);
            fixed_array::Save(archive, text);
        }

        template <class Archive>
        void load(Archive& archive, const std::uint32_t /*version*/)
        {
            fixed_array::LoadText(archive, title);
            fixed_array::LoadText(archive, text);
        }
    };

    // The monitor and video mode for full screen. The index is kept with the
    // monitor's name so that the application can tell whether the saved index
    // still denotes the same monitor.
    struct MonitorConfig
    {
        int32_t index = 0;
        std::string name;
        int32_t width = 640;
        int32_t height = 480;
        int32_t redBits = 0;
        int32_t greenBits = 0;
        int32_t blueBits = 0;
        int32_t refreshRate = 0;

        // Saved form: index, name, width, height, refresh rate (the colour
        // depths are not saved). A negative index loads as 0.
        template <class Archive>
        void save(Archive& archive, const std::uint32_t /*version*/) const
        {
            archive(index, name, width, height, refreshRate);
        }

        template <class Archive>
        void load(Archive& archive, const std::uint32_t /*version*/)
        {
            archive(index);
            archive_reading::LoadText(archive, name);
            archive(width, height, refreshRate);
            if (index < 0)
                index = 0;
        }
    };

    // One start date of one season, for the calendar of seasons.
    struct SeasonStartDate
    {
        uint8_t month = 0;
        uint8_t day = 0;
        Season* season = nullptr;
    };

    // The defaults: no flavors or seasons; crawl messages titled "Crawl
    // Message 1" to "Crawl Message 10" with the text "This is a crawl
    // message."; every schedule slot -1; vertical sync on, full screen and
    // looping off, echo floor 0, crawl interval 15 minutes; window at (30, 30)
    // sized 640 x 480; empty paths; monitor 0 at 640 x 480.
    ProfileData();
    // Logs "ProfileData dtor".
    ~ProfileData();

    // True when some season's name is byte for byte the given text.
    bool HasSeasonNamed(const char* name) const;
    // True when some season already starts on this month and day.
    bool IsSeasonDateUsed(const Season::SeasonDate& date) const;
    // Every start date of every season, by month and then day (seasons that
    // share a date in the order of the season list).
    std::vector<SeasonStartDate> GetSeasonStartDates() const;

    // The season in force on today's local date, or null when no season has
    // a start date. It is the season of the latest start date on or before
    // the date; before the earliest start date of the year it is the season
    // of the latest start date, still in force from the year before.
    Season* GetCurrentSeason() const;
    Season* GetCurrentSeason(uint8_t month, uint8_t day) const;

    // Appends Winter (1/1 and 12/26), Spring (3/21), Summer (6/21), Fall
    // (9/21) and Christmas (12/1), each without playlist entries.
    void CreateDefaultSeasons();

    // The crawl schedule: the day from local midnight in runs of the crawl
    // interval, slot ((60 h + m) / interval) modulo 10 at h:m. An interval
    // of 0 counts as the whole day.
    size_t GetCrawlSlot(uint8_t hour, uint8_t minute) const;
    // The text of the message that the slot at h:m names; empty when the slot
    // holds -1 (or anything but a message index).
    std::string GetScheduledCrawlText(uint8_t hour, uint8_t minute) const;

    // Saved form (the profile file's payload after the class version): the
    // flavors and the seasons as lists of shared pointers, the crawl
    // messages, the schedule, the four flags, the crawl interval, window
    // position and size, the three paths and the monitor. The load error is
    // not saved. Loading reads no list further than the bytes that are there;
    // a failed load leaves what was read before the failure. Instantiated
    // where Flavor and its stored form are complete (the profile file).
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(m_flavors.size())));
        for (const std::shared_ptr<Flavor>& flavor : m_flavors)
            archive(flavor);
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(m_seasons.size())));
        for (const std::shared_ptr<Season>& season : m_seasons)
            archive(season);
        archive(m_crawlMessages, m_crawlSchedule);
        archive(m_vsync, m_fullScreen, m_loopContinuously, m_dbzHide, m_crawlInterval);
        archive(m_windowPosition, m_windowSize);
        archive(m_logoPath, m_radarLogoPath, m_defaultLocalePath);
        archive(m_monitor);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        const auto loadTracked = [](Archive& in, auto& pointer) { archive_reading::LoadTracked(in, pointer); };
        archive_reading::LoadList(archive, m_flavors, loadTracked);
        DropEmptyFlavors();
        archive_reading::LoadList(archive, m_seasons, loadTracked);
        DropEmptySeasons();
        archive(m_crawlMessages, m_crawlSchedule);
        archive(m_vsync, m_fullScreen, m_loopContinuously, m_dbzHide, m_crawlInterval);
        archive(m_windowPosition, m_windowSize);
        archive_reading::LoadText(archive, m_logoPath);
        archive_reading::LoadText(archive, m_radarLogoPath);
        archive_reading::LoadText(archive, m_defaultLocalePath);
        archive(m_monitor);
    }

    // Removes empty pointers from the flavor list, which every user of the
    // list takes as a flavor, with a log line.
    void DropEmptyFlavors();
    // The same for the season list, which the seasonal playlists' section
    // sorts and lists by name.
    void DropEmptySeasons();

    std::string m_loadError; // the last failed read of the profile file; not saved
    std::vector<std::shared_ptr<Flavor>> m_flavors;
    std::vector<std::shared_ptr<Season>> m_seasons;
    std::array<CrawlMessage, CrawlMessageCount> m_crawlMessages;
    std::array<int32_t, CrawlSlotCount> m_crawlSchedule; // message index 0 to 9, or -1
    uint8_t m_vsync = 1;
    uint8_t m_fullScreen = 0;
    uint8_t m_loopContinuously = 0;
    uint8_t m_dbzHide = 0;          // radar echo floor: 0, 5, 10 or 15 dBZ
    uint16_t m_crawlInterval = 15;  // minutes per schedule slot
    glm::ivec2 m_windowPosition{30, 30};
    glm::ivec2 m_windowSize{640, 480};
    std::string m_logoPath;
    std::string m_radarLogoPath;
    std::string m_defaultLocalePath;
    MonitorConfig m_monitor;
};

CEREAL_CLASS_VERSION(ProfileData, 1);
CEREAL_CLASS_VERSION(ProfileData::CrawlMessage, 1);
CEREAL_CLASS_VERSION(ProfileData::MonitorConfig, 1);
