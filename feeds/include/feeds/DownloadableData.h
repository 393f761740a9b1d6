// The base of every downloaded data set, and the base of those that belong to
// a city.
//
// The download thread calls Update on every data set of a batch, runs the
// transfer pump and then calls ProcessDownload on each, keeping for another
// pass those whose m_downloadState is 1. The main thread reads a data set
// only after the batch is complete; the progress readers (GetBytesDownloaded,
// GetDownloadSpeed, IsDownloading) may run meanwhile and never wait.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
// The data sets are polymorphic: a subclass that saves this part with
// cereal::base_class needs cereal's polymorphism support in view.
#include <cereal/types/base_class.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>
#include <glm/vec2.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/WebDownload.h"
#include "foundation/DateTime.h"

class DownloadableData
{
public:
    using Clock = std::chrono::system_clock;
    using TimePoint = Clock::time_point;

    DownloadableData() = default;
    virtual ~DownloadableData() = default;

    // True while the data set holds no usable data.
    virtual bool IsBadData() const;
    // True when the expiry time lies before now.
    virtual bool IsExpired() const;
    // True when the data set is due for a download (see NeedsUpdateAt).
    virtual bool NeedsUpdate() const;
    // The display name of the data set.
    virtual std::string GetName() const = 0;
    // Handles the finished transfers of the current update.
    virtual void ProcessDownload() = 0;
    // True when there are no transfers or one of them did not succeed.
    virtual bool DownloadFailed() const;
    // The identity of the transfer that carries this data set.
    virtual const void* GetDownloadObject() const;
    // Progress of the current transfers; false (out holding the sum so far)
    // when a transfer's lock is busy.
    virtual bool GetBytesDownloaded(uint64_t& out) const;
    // Mean speed of the transfers in KiB/s (0 with no transfers); false when
    // a transfer's lock is busy.
    virtual bool GetDownloadSpeed(double& out) const;
    // True while a transfer is receiving.
    virtual bool IsDownloading() const;
    // Forces a refresh at the next simulation start.
    virtual void Expire();
    // Starts the transfers of an update.
    virtual void InternalUpdate() = 0;

    // Resets expiry, download state and transfers, marks the data set bad
    // and starts a new update (download thread).
    void Update();
    // The update rule with the given time as now: true when downloadAt lies
    // after now (the clock was set back); when the data set is expired but
    // good, or bad, and more than 120 s passed since downloadAt; or when
    // downloadAt is older than one update interval.
    bool NeedsUpdateAt(TimePoint now) const;
    // Logs the bad-data flag, the download time and the expiry time.
    void PrintDebug() const;

    // Whether the batch under way is given up: the application quits, or
    // nobody waits for the batch any more (the flag of SetGivenUpFlag). A
    // data set whose processing is long (the radar decoding its mosaics)
    // stops between its steps once it is.
    static bool BatchGivenUp();
    // The download thread's flag of a batch given up; null (the default)
    // reads as never given up.
    static void SetGivenUpFlag(const std::atomic<bool>* flag);

    // Saved form: the interval in whole seconds, downloadAt, m_expiresAt,
    // m_rawData and m_badData.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(m_updateInterval).count();
        archive(seconds);
        SaveTimePoint(archive, downloadAt);
        SaveTimePoint(archive, m_expiresAt);
        archive(m_rawData);
        archive(m_badData);
    }

    // Loading refuses an interval outside 0 to MaxSavedInterval: a larger one
    // would overflow the nanosecond count (and every time computed from it).
    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        int64_t seconds = 0;
        archive(seconds);
        if (seconds < 0 || seconds > MaxSavedInterval.count())
            throw cereal::Exception("update interval of " + std::to_string(seconds) + " s is out of range");
        m_updateInterval = std::chrono::seconds(seconds);
        LoadTimePoint(archive, downloadAt);
        LoadTimePoint(archive, m_expiresAt);
        archive_reading::LoadText(archive, m_rawData);
        archive_reading::LoadBool(archive, m_badData);
    }

    // Ten years: far beyond the longest interval of any feed (a year) and far
    // inside the clock's range.
    static constexpr std::chrono::seconds MaxSavedInterval{10LL * 366 * 24 * 3600};

    std::chrono::nanoseconds m_updateInterval = std::chrono::seconds(300);
    TimePoint downloadAt{};
    TimePoint m_expiresAt{};
    std::string m_rawData;
    std::string m_errorText;
    bool m_badData = false;
    // 0 update started, 1 more transfers pending, 2 done.
    int32_t m_downloadState = 0;
    std::vector<std::shared_ptr<WebDownload>> m_downloads;
};

CEREAL_CLASS_VERSION(DownloadableData, 1);

// A data set that belongs to a city: it reads the city's own fields through
// these pointers anew at every request. The city owns the fields and outlives
// its data sets; a pointer is null when the feed does not use that field.
class CityVars : public DownloadableData
{
public:
    CityVars() = default;
    CityVars(const std::string* stationId, const glm::vec2* lonLat, const std::string* state,
             const std::string* zone)
        : m_stationId(stationId), m_lonLat(lonLat), m_state(state), m_zone(zone)
    {
    }

    const std::string* m_stationId = nullptr; // observing-station identifier
    const glm::vec2* m_lonLat = nullptr;      // x longitude, y latitude, degrees
    const std::string* m_state = nullptr;     // two-letter state code
    const std::string* m_zone = nullptr;      // NWS zone number
};
