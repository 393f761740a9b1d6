// One observing station: the record of the station database ("DB/Stations")
// that the station finder lists and that every observation city carries.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <glm/vec2.hpp>

#include "feeds/ArchiveReading.h"

class ASOSInfo
{
public:
    // Every text empty, type 0, position (0, 0).
    ASOSInfo() = default;
    ~ASOSInfo() = default;
    ASOSInfo(const ASOSInfo&) = default;
    ASOSInfo(ASOSInfo&&) = default;
    ASOSInfo& operator=(const ASOSInfo&) = default;
    ASOSInfo& operator=(ASOSInfo&&) = default;

    // (longitude, latitude): x the longitude, negative west.
    glm::vec2 GetLongLat() const { return {m_longitude, m_latitude}; }

    // Degrees from a degree text and a minute text, each an optional minus
    // sign and one to four digits: D - M / 60 for a negative D, otherwise
    // D + M / 60 (so "-0" adds its minutes). Either text empty gives 0; any
    // other form throws ZephraException.
    static float DegMinStrToFloat(const std::string& degrees, const std::string& minutes);

    // Convert first, then store the float and both texts; a text that does
    // not convert throws and leaves the record as it was.
    void SetLongitude(const std::string& degrees, const std::string& minutes);
    void SetLatitude(const std::string& degrees, const std::string& minutes);

    // Order by identifier alone (byte-wise).
    bool operator<(const ASOSInfo& other) const { return m_id < other.m_id; }
    // Identifier, state, the four position texts, type and name; the derived
    // floats play no part.
    bool operator==(const ASOSInfo& other) const;
    bool operator!=(const ASOSInfo& other) const { return !(*this == other); }

    // Saved form: identifier, state, type (1 byte), longitude degrees and
    // minutes, latitude degrees and minutes, and the name last. The floats
    // are not saved; loading computes them from the texts just read (a text
    // that does not convert makes the load throw ZephraException).
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(m_id, m_state, m_type, m_lonDeg, m_lonMin, m_latDeg, m_latMin, m_name);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive_reading::LoadText(archive, m_id);
        archive_reading::LoadText(archive, m_state);
        archive(m_type);
        archive_reading::LoadText(archive, m_lonDeg);
        archive_reading::LoadText(archive, m_lonMin);
        archive_reading::LoadText(archive, m_latDeg);
        archive_reading::LoadText(archive, m_latMin);
        archive_reading::LoadText(archive, m_name);
        m_longitude = DegMinStrToFloat(m_lonDeg, m_lonMin);
        m_latitude = DegMinStrToFloat(m_latDeg, m_latMin);
    }

    // The smallest saved record: seven empty texts (a 64-bit length each)
    // and the type byte.
    static constexpr uint64_t MinSavedSize = 7 * 8 + 1;

    std::string m_id;     // identifier by which observations are asked for ("KDSM")
    std::string m_state;  // state code ("IA")
    char m_type = 0;      // 'W' for a station of Iowa's AWOS network, else 0
    std::string m_name;   // display name
    std::string m_lonDeg; // stored form of the position
    std::string m_lonMin;
    std::string m_latDeg;
    std::string m_latMin;
    float m_longitude = 0.0f; // always DegMinStrToFloat(m_lonDeg, m_lonMin)
    float m_latitude = 0.0f;  // always DegMinStrToFloat(m_latDeg, m_latMin)
};

CEREAL_CLASS_VERSION(ASOSInfo, 1);
