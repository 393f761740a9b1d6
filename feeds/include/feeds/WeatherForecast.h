// The point forecast for one position, as a list of forecast periods from
// the data server.
//
// Batched objects (regional and travel cities) share one GET listing every
// position of the download batch ("listLatLon=" and the positions separated
// by "@"), re-signing the whole query, and each keeps the one period that the
// server returns for its position. An extended object (the home city) sends a
// request of its own with "&ef=1" and keeps every period of the reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <cryptopp/secblock.h>
#include <glm/vec2.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/BatchedCityData.h"
#include "feeds/DownloadableData.h"
#include "feeds/WebDownload.h"
#include "foundation/DateTime.h"

class WeatherForecast : public BatchedCityData<WeatherForecast>
{
public:
    // One forecast period.
    struct ForecastInfo
    {
        std::string High;          // high temperature as the server writes it
        std::string Low;           // low temperature
        std::string Image;         // icon name for the current icon sets
        std::string Forecast;      // forecast text
        std::string AbrevForecast; // abbreviated forecast text
        std::string Day;           // name of the period
        std::string Early90sImage; // icon name for the early-1990s icon set
        uint16_t Code16 = 0;       // carried along; not read by the screens

        // Seven labelled lines on standard output.
        void Print() const;
        // Cuts every text to the sane length of a reply's field (logged):
        // the screens lay these texts out.
        void BoundTexts();

        template <class Archive>
        void save(Archive& archive, const std::uint32_t /*version*/) const
        {
            archive(High, Low, Image, Forecast, AbrevForecast, Day, Early90sImage, Code16);
        }

        template <class Archive>
        void load(Archive& archive, const std::uint32_t /*version*/)
        {
            for (std::string* text : {&High, &Low, &Image, &Forecast, &AbrevForecast, &Day, &Early90sImage})
                archive_reading::LoadText(archive, *text);
            archive(Code16);
        }
    };

    // One element of a reply: a period, whether the server marks its data
    // bad, and when its data expires.
    struct ForecastInfoNode
    {
        ForecastInfo Info;
        bool BadData = false;
        TimePoint ExpiresAt{};

        template <class Archive>
        void save(Archive& archive, const std::uint32_t /*version*/) const
        {
            archive(Info, BadData);
            SaveTimePoint(archive, ExpiresAt);
        }

        template <class Archive>
        void load(Archive& archive, const std::uint32_t /*version*/)
        {
            archive(Info);
            archive_reading::LoadBool(archive, BadData);
            LoadTimePoint(archive, ExpiresAt);
        }
    };

    // A whole reply.
    struct ForecastPacket
    {
        bool Error = false;     // the server could not produce valid data
        bool HighFirst = false; // taken over by batched objects as m_highFirst
        std::vector<ForecastInfoNode> Nodes;

        template <class Archive>
        void save(Archive& archive, const std::uint32_t /*version*/) const
        {
            archive(Error, HighFirst, Nodes);
        }

        template <class Archive>
        void load(Archive& archive, const std::uint32_t /*version*/)
        {
            archive_reading::LoadBool(archive, Error);
            archive_reading::LoadBool(archive, HighFirst);
            archive_reading::LoadList(archive, Nodes);
        }
    };

    // The forecast of the city's position (longitude, latitude; the city owns
    // it), batched or extended.
    WeatherForecast(const glm::vec2* lonLat, bool extended);

    // "Weather forecast".
    std::string GetName() const override;
    // Adds the position to the batch request, or starts the own extended
    // request. Empties the periods.
    void InternalUpdate() override;
    // Takes the periods of this object from the reply.
    void ProcessDownload() override;

    // ForecastInfo::Print for every period.
    void PrintDays() const;

    // Saved form: the base part, the number of periods, each period.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive(m_days);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive_reading::LoadList(archive, m_days);
    }

    // The server's address for forecasts, ending in "/v4data.php?".
    static std::string BaseAddress();

    std::vector<ForecastInfo> m_days; // the periods, in the server's order
    bool m_highFirst = false;         // the packet's HighFirst (batched mode)
    bool m_extended = false;          // m_batchIndex stays 0 when extended
    CryptoPP::SecByteBlock m_keyBlock; // request key of the own extended request

protected:
    // An extended object makes its own request.
    bool UsesBatchTransfer() const override { return !m_extended; }

private:
    static constexpr std::chrono::seconds UpdateInterval{3600};
    // The position as request text, "latitude,longitude"; false when there
    // is no usable position.
    bool PositionText(std::string& latitude, std::string& longitude) const;
};

CEREAL_CLASS_VERSION(WeatherForecast, 1);
CEREAL_CLASS_VERSION(WeatherForecast::ForecastInfo, 0);
CEREAL_CLASS_VERSION(WeatherForecast::ForecastInfoNode, 0);
CEREAL_CLASS_VERSION(WeatherForecast::ForecastPacket, 0);
