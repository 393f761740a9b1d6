// The latest surface observation of one observing station, as the data
// server decodes it.
//
// All observation objects of a download batch share one transfer: each adds
// its station to one POST ("metarList=" and the identifiers separated by
// commas), re-signing the whole body, and each then takes its own entry from
// the one reply by its position in the request. In metrics mode the server
// answers with one 16-bit flag word per station instead of the reports (the
// station finder of the configuration interface uses it).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>
#include <cryptopp/secblock.h>

#include "feeds/ArchiveReading.h"
#include "feeds/BatchedCityData.h"
#include "feeds/DownloadableData.h"
#include "feeds/WebDownload.h"
#include "foundation/DateTime.h"

class WeatherReport : public BatchedCityData<WeatherReport>
{
public:
    // Station flag word of a metrics reply: the data the station reports,
    // and the mark that the server has no data for it.
    static constexpr uint16_t FlagDewpoint = 1;
    static constexpr uint16_t FlagTemperature = 2;
    static constexpr uint16_t FlagHighResTemperature = 4;
    static constexpr uint16_t FlagCeiling = 8;
    static constexpr uint16_t FlagVisibility = 16;
    static constexpr uint16_t FlagPressure = 32;
    static constexpr uint16_t FlagConditions = 64;
    static constexpr uint16_t FlagWind = 128;
    static constexpr uint16_t FlagNoData = 0x100;

    static constexpr double MissingTemperature = -100.0;
    static constexpr double MissingWind = -1.0;
    static constexpr double MissingVisibility = -1.0;
    static constexpr double VariableWind = 400.0;
    static constexpr int32_t MissingCeiling = -100;
    static constexpr int32_t UnlimitedCeiling = -1;

    // An entry of a decoded reply: no station.
    WeatherReport();
    // The report of the city's station; the city owns the identifier.
    explicit WeatherReport(const std::string* stationId);

    // "METAR for " and the station identifier.
    std::string GetName() const override;
    // Adds this station to the batch request and starts (or re-targets) the
    // batch transfer.
    void InternalUpdate() override;
    // Takes this station's entry from the batch reply. The progress readers
    // report on the shared batch transfer; m_downloads stays empty.
    void ProcessDownload() override;

    // Values for the screens. Temperatures in degrees Fahrenheit are computed
    // from the Celsius members; rounding is half away from zero.
    double GetVisibility() const;
    int32_t GetWindSpeed() const;
    int32_t GetWindGust() const;
    // Whether the screens read the wind as "Calm": a variable wind (direction
    // above 399) whatever its speed, or a known speed that rounds to 0 from
    // direction 0.
    bool IsCalm() const;
    int32_t GetWindChill() const;
    int32_t GetHeatIndex() const;
    int32_t GetRelativeHumidity() const;
    double ComputeRelativeHumidity() const;
    bool ShowHeatIndex() const;
    bool HasCurrentData() const;
    bool HasBasicData() const;
    // 16-point compass text ("VRB" for variable wind, empty when missing).
    std::string GetWindDirectionText() const;
    // The same reduced to 8 points.
    std::string GetWindDirectionText8() const;
    // The visibility with the given number of decimals (at most 6
    // characters), or truncated to a whole number for 0 or fewer.
    std::string GetVisibilityText(int32_t decimals) const;

    // Saved form (also the form of each report in the server's reply).
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive(m_ldlConditions, m_conditions, m_icon, m_tableConditions, m_pressure, m_extraText1,
                m_pressureTendency, m_extraText2);
        archive(m_ceiling);
        archive(m_dewpoint, m_windDirection, m_temperature, m_windSpeed, m_windGust, m_visibility);
        SaveTimePoint(archive, m_observedAt);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::base_class<DownloadableData>(this));
        for (std::string* text : {&m_ldlConditions, &m_conditions, &m_icon, &m_tableConditions, &m_pressure,
                                  &m_extraText1, &m_pressureTendency, &m_extraText2})
            archive_reading::LoadText(archive, *text);
        archive(m_ceiling);
        archive(m_dewpoint, m_windDirection, m_temperature, m_windSpeed, m_windGust, m_visibility);
        LoadTimePoint(archive, m_observedAt);
    }

    // The server's address for observations, ending in "/v4data.php?vtok=".
    static std::string BaseAddress();
    // While set, a batch asks only for the stations' flag words. The
    // download thread sets it for each batch, from the requests it holds:
    // set for the station finder's, clear for a simulation start's.
    static std::atomic<bool> MetricsMode;

    std::string m_ldlConditions;    // conditions as the lower display line shows them
    std::string m_conditions;       // conditions as the current-conditions screen shows them
    std::string m_icon;             // weather icon name; empty when no conditions were reported
    std::string m_tableConditions;  // short conditions of the latest-observations table
    std::string m_pressure;         // inches of mercury as the server formats it ("30.10")
    std::string m_extraText1;
    std::string m_pressureTendency; // "R" rising, "F" falling, other letters as they are
    std::string m_extraText2;
    int32_t m_ceiling = MissingCeiling;          // feet; -100 not reported, -1 unlimited
    double m_dewpoint = MissingTemperature;      // degrees Celsius
    double m_windDirection = MissingWind;        // degrees; 400 variable
    double m_temperature = MissingTemperature;   // degrees Celsius
    double m_windSpeed = MissingWind;            // miles per hour
    double m_windGust = 0.0;                     // miles per hour; 0 no gust
    double m_visibility = MissingVisibility;     // statute miles
    TimePoint m_observedAt{};                    // 0: none
    uint16_t m_stationFlags = 0;                 // flag word of a metrics reply
    // Set when the server reported that it has no data for the station
    // (FlagNoData in a metrics reply): the report is unusable.
    uint8_t m_noData = 0;

    // Cuts every text field to the sane length of a reply's field (logged):
    // the screens lay these texts out.
    void BoundTexts();

private:
    static constexpr std::chrono::seconds UpdateInterval{600};
    void InitialValues();
};

CEREAL_CLASS_VERSION(WeatherReport, 1);
