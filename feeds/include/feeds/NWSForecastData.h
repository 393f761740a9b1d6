// The common base of the two plain-text products of the National Weather
// Service that the home city fetches for its forecast zone: the zone forecast
// and the nowcast. It holds the pointers to the zone's codes, the headlines of
// the last product, and the two text steps both products need: reading the
// "Expires:" stamp and taking the headlines out of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/DownloadableData.h"

class NWSForecastData : public CityVars
{
public:
    // The byte limit of a product's transfer. Zone forecasts and nowcasts are
    // a few kilobytes; anything far larger is not such a product.
    static constexpr size_t MaxProductSize = 1024 * 1024;

    // The pointers are the home city's state code (two letters) and NWS zone
    // number (three digits); the city owns them and they are read anew at
    // every update. Either may be null, which reads as an empty code.
    NWSForecastData(const std::string* state, const std::string* zone);
    ~NWSForecastData() override = default;

    // A copy of the headline list of the last product handled.
    std::vector<std::string> GetHeadlines() const;
    // Reads the "Expires:" stamp anywhere in the text into m_expiresAt (UTC,
    // whole minutes; fields beyond their ranges roll over). False, with
    // m_expiresAt unchanged, when there is no stamp or its time lies outside
    // the clock's range.
    bool ParseExpires(const std::string& text);
    // The state code in lower case.
    std::string GetStateLower() const;
    // The zone number text as the city holds it.
    std::string GetZone() const;
    // Replaces the headline list with the headlines of the text (lines set
    // between three dots, line feeds inside turned into spaces) and removes
    // them from the text; the line breaks around each stay.
    void ExtractHeadlines(std::string& text);

    // True when the state code is two letters and the zone number three
    // digits, the only shapes that may go into a product's address. Otherwise
    // false, with the reason in errorText.
    bool CheckCodes(std::string& errorText) const;

    // The codes as they are now (empty for a null pointer).
    const std::string& StateCode() const;
    const std::string& ZoneCode() const;

    // Saved form: the DownloadableData part, then the headlines. Loading
    // trusts no stored length further than the bytes that are there.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive(m_headlines);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive_reading::LoadList(archive, m_headlines,
                                  [](Archive& in, std::string& text) { archive_reading::LoadText(in, text); });
    }

    // Upper case, in text order.
    std::vector<std::string> m_headlines;
};

CEREAL_CLASS_VERSION(NWSForecastData, 1);
