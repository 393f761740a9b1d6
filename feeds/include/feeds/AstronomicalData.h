// A place's yearly table of sunrise and sunset times (or of the beginning and
// end of civil twilight), as old locale files kept it with each city. Nothing
// downloads such a table any more: the sun times are computed for the city's
// position. A record exists only while a locale load reads past an old city:
// it is built, filled from the file and dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/DownloadableData.h"
#include "foundation/DateTime.h"

class AstronomicalData : public CityVars
{
public:
    // Kinds of table.
    static constexpr int32_t SunriseSunset = 1;
    static constexpr int32_t CivilTwilight = 2;

    AstronomicalData(const glm::vec2* lonLat, int32_t kind);
    ~AstronomicalData() override = default;

    // The record never holds data for the screens and is never fetched.
    bool IsBadData() const override;
    bool IsExpired() const override;
    bool NeedsUpdate() const override;
    void Expire() override;
    std::string GetName() const override;
    void ProcessDownload() override;
    void InternalUpdate() override;

    // Saved form (class version 1): the DownloadableData part, the kind
    // (4 bytes), the rise times and the set times, each list a 64-bit count
    // and its time points. Only read: nothing writes this record any more.
    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive(m_kind);
        const auto loadTime = [](Archive& in, TimePoint& timePoint) { LoadTimePoint(in, timePoint); };
        archive_reading::LoadList(archive, m_riseTimes, loadTime);
        archive_reading::LoadList(archive, m_setTimes, loadTime);
    }

    // What the locale load does with an old city's table: reads one record
    // (made with kind 2) from the archive and drops it.
    template <class Archive>
    static void ReadAndDrop(Archive& archive, const glm::vec2* lonLat)
    {
        AstronomicalData record(lonLat, CivilTwilight);
        archive(record);
    }

    int32_t m_kind = SunriseSunset;
    std::vector<TimePoint> m_riseTimes; // ascending
    std::vector<TimePoint> m_setTimes;  // ascending
};

CEREAL_CLASS_VERSION(AstronomicalData, 1);
