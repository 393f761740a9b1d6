// The zone forecast product of the National Weather Service for the home
// city's forecast zone, split into forecast periods (a header such as TODAY,
// TONIGHT, MONDAY NIGHT or SATURDAY THROUGH MONDAY, and its text). The local
// forecast screen asks for the periods one at a time with GetPeriod, which
// counts in half days and expands spans into the half days they cover.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/NWSForecastData.h"
#include "foundation/DateTime.h"
#include "foundation/Exceptions.h"

class ZoneForecastData : public NWSForecastData
{
public:
    // DayOfPeriodHeader's answer for a header that names no day.
    static constexpr uint8_t NoDay = 255;

    ZoneForecastData(const std::string* state, const std::string* zone);
    ~ZoneForecastData() override = default;

    // True when no period is held, otherwise m_badData.
    bool IsBadData() const override;
    // "Zone forecast " + state + "Z" + zone, e.g. "Zone forecast MAZ005".
    std::string GetName() const override;
    // Starts the GET of the product (download thread).
    void InternalUpdate() override;
    // Reads the product when the transfer succeeded (download thread).
    void ProcessDownload() override;

    // Reads a product text (carriage returns already removed): keeps it in
    // m_rawData, reads the "Expires:" stamp, the headlines and the periods,
    // and sets downloadAt. False when the stamp or the periods are missing,
    // with the reason logged and in m_errorText.
    bool ReadProduct(const std::string& text);

    // Period n (counted from 1, in half days, spans expanded): its header,
    // "..." and its text. Throws NWSForecastException when n is 0, no product
    // is held, the product has no day header, a span cannot be read, or the
    // period lies beyond the product. Holidays are placed in the current UTC
    // year; the second form takes today's UTC date from the caller.
    std::string GetPeriod(uint8_t n) const;
    std::string GetPeriod(uint8_t n, const DateTime& todayUTC) const;

    // MONDAY 1, MONDAY NIGHT 2, ... SUNDAY NIGHT 14; holidays give the day
    // number of their weekday; NoDay for anything else.
    static uint8_t DayOfPeriodHeader(const std::string& header);
    static uint8_t DayOfPeriodHeader(const std::string& header, const DateTime& todayUTC);
    static bool IsDayHeader(const std::string& header);
    static bool IsDayHeader(const std::string& header, const DateTime& todayUTC);
    // "SUNDAY" to "SATURDAY" for 0 to 6, empty otherwise.
    static std::string DayName(uint8_t weekday);
    // Every header preceded by one space, for error texts.
    std::string JoinHeaders() const;

    // Saved form: the NWSForecastData part, the period texts, the headers.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::base_class<NWSForecastData>(this));
        archive(m_periodTexts);
        archive(m_periodHeaders);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::base_class<NWSForecastData>(this));
        auto loadText = [](Archive& in, std::string& text) { archive_reading::LoadText(in, text); };
        archive_reading::LoadList(archive, m_periodTexts, loadText);
        archive_reading::LoadList(archive, m_periodHeaders, loadText);
        // The two lists go together; a saved form that disagrees holds no
        // usable forecast.
        if (m_periodTexts.size() != m_periodHeaders.size())
        {
            m_periodTexts.clear();
            m_periodHeaders.clear();
        }
    }

    // One entry per period in product order, upper case: the text with its
    // line breaks turned into spaces, and the header as it stands.
    std::vector<std::string> m_periodTexts;
    std::vector<std::string> m_periodHeaders;
};

CEREAL_CLASS_VERSION(ZoneForecastData, 1);
