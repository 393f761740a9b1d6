// The short-term forecast (nowcast) product of the National Weather Service
// for the home city's forecast zone. The program keeps the part after the
// product's NOW header as one line of upper-case text, with its headlines
// taken out; the local update screen wraps it into its pages.
#pragma once

#include <cstdint>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/NWSForecastData.h"

class NowcastData : public NWSForecastData
{
public:
    NowcastData(const std::string* state, const std::string* zone);
    ~NowcastData() override = default;

    // "Nowcast " + state + zone, e.g. "Nowcast MA005".
    std::string GetName() const override;
    // Starts the GET of the product (download thread).
    void InternalUpdate() override;
    // Reads the product when the transfer succeeded (download thread).
    void ProcessDownload() override;

    // Reads a product text (carriage returns already removed) into
    // m_nowcastText, m_rawData, the headlines and the expiry. True when the
    // NOW section and the "Expires:" stamp were read and the set is good.
    bool ReadProduct(const std::string& text);

    // Saved form: the NWSForecastData part, then the nowcast text.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::base_class<NWSForecastData>(this));
        archive(m_nowcastText);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::base_class<NWSForecastData>(this));
        archive_reading::LoadText(archive, m_nowcastText);
    }

    // After a good download: the nowcast in upper case on one line, trimmed
    // of spaces and tabs at both ends. The screen reads it directly.
    std::string m_nowcastText;
};

CEREAL_CLASS_VERSION(NowcastData, 1);
