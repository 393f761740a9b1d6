// One city of the city database ("DB/Cities") that the city finder searches.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

#include "feeds/ArchiveReading.h"

struct CityDBInfo
{
    std::string m_name;
    std::string m_country;
    std::string m_state;
    std::string m_zip;
    float m_longitude = 0.0f; // degrees, negative west
    float m_latitude = 0.0f;  // degrees

    bool operator==(const CityDBInfo&) const = default;

    // Saved form: name, country, state, zip code, longitude, latitude.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(m_name, m_country, m_state, m_zip, m_longitude, m_latitude);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive_reading::LoadText(archive, m_name);
        archive_reading::LoadText(archive, m_country);
        archive_reading::LoadText(archive, m_state);
        archive_reading::LoadText(archive, m_zip);
        archive(m_longitude, m_latitude);
    }

    // The smallest saved record: four empty texts and two floats.
    static constexpr uint64_t MinSavedSize = 4 * 8 + 2 * 4;
};

CEREAL_CLASS_VERSION(CityDBInfo, 0);
