// The monthly (30-day) temperature and precipitation outlooks of the Climate
// Prediction Center: two KML files whose placemarks are polygons named by the
// outlook's category. The home city owns the data set; the outlook screen
// shows the months and the two categories at the home city's position.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <glm/vec2.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/DownloadableData.h"
#include "feeds/LongLatPoly.h"

class OutlookData : public DownloadableData
{
public:
    // Categories of an outlook area.
    static constexpr int32_t EqualChances = 1;
    static constexpr int32_t AboveNormal = 2;
    static constexpr int32_t BelowNormal = 3;

    // The two files under the outlook directory.
    static constexpr const char* TemperatureFile = "lead14_temp.kml";
    static constexpr const char* PrecipitationFile = "lead14_prcp.kml";
    // The byte limit of each file: an outlook's contours take a few hundred
    // kilobytes.
    static constexpr uint64_t MaxFileSize = uint64_t(8) << 20;

    OutlookData();
    ~OutlookData() override = default;

    // "CPC Monthly outlook data"
    std::string GetName() const override;
    // Starts the two transfers, temperature first, and empties both lists.
    void InternalUpdate() override;
    // Reads both files. The data set becomes good only when both arrived and
    // both carry their outlook stamp; otherwise it stays bad with the reason
    // in m_errorText.
    void ProcessDownload() override;

    // The months an outlook covers: the first month (1-12) and, for an outlook
    // issued in the middle of a month, the second (else 0). All 0 until read.
    void GetTemperatureMonths(uint8_t& first, uint8_t& second) const;
    void GetPrecipitationMonths(uint8_t& first, uint8_t& second) const;
    // The same pairs as values (first, second).
    std::pair<uint8_t, uint8_t> GetTemperatureMonths() const;
    std::pair<uint8_t, uint8_t> GetPrecipitationMonths() const;

    // The categories at the point (x longitude, y latitude) from the first
    // polygon of each list that contains it. An output is left as the caller
    // set it when no polygon of its list contains the point or that polygon's
    // name names no category.
    void GetOutlookAt(const glm::vec2& point, int32_t& temperature, int32_t& precipitation) const;
    // The category named by the polygon's name; unchanged (and logged) when
    // the name does not follow the category pattern.
    static void GetOutlookFromName(const LongLatPoly& polygon, int32_t& category);

    // Reads one finished KML transfer into the polygon list and the month
    // pair; see the stream form below.
    bool ParseKML(WebDownload& download, std::vector<LongLatPoly>& polygons, uint8_t* months);
    // Reads KML text line by line. The Document stamp sets the month pair and
    // the expiry (m_expiresAt; a time already past "now" becomes now + 6 h).
    // Returns true when the text held a valid stamp.
    bool ParseKML(std::istream& text, std::vector<LongLatPoly>& polygons, uint8_t* months, TimePoint now);

    // The outlook server's directory, ending with "/".
    static std::string BaseAddress();

    // Saved form (class version 2): the DownloadableData part, the
    // temperature months, the precipitation months, the temperature polygons
    // and the precipitation polygons. Version 1 held two texts in place of
    // the months; they are dropped and the data set is expired.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive(m_temperatureMonths[0], m_temperatureMonths[1]);
        archive(m_precipitationMonths[0], m_precipitationMonths[1]);
        archive(m_temperaturePolygons, m_precipitationPolygons);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t version)
    {
        archive(cereal::base_class<DownloadableData>(this));
        if (version < 2)
        {
            std::string dropped;
            archive_reading::LoadText(archive, dropped);
            archive_reading::LoadText(archive, dropped);
            Expire();
        }
        else
        {
            archive(m_temperatureMonths[0], m_temperatureMonths[1]);
            archive(m_precipitationMonths[0], m_precipitationMonths[1]);
        }
        LoadPolygonList(archive, m_temperaturePolygons);
        LoadPolygonList(archive, m_precipitationPolygons);
    }

    uint8_t m_temperatureMonths[2] = {0, 0};
    uint8_t m_precipitationMonths[2] = {0, 0};
    std::vector<LongLatPoly> m_temperaturePolygons;
    std::vector<LongLatPoly> m_precipitationPolygons;
};

CEREAL_CLASS_VERSION(OutlookData, 2);
