// Month-to-date precipitation at a current-conditions city's observing
// station: the daily summaries of a public mesonet service (comma-separated
// values) from the first of the current month to today, summed.
//
// The feed reads three fields of the city's station record anew at every
// request: the identifier, the state code and the station type. The city
// owns the record and passes pointers to those three fields.
//
// Process-wide set-up, before the first update: LocaleClock (the wall clock
// of the locale whose cities these are).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/DownloadableData.h"
#include "foundation/DateTime.h"

class PrecipData : public CityVars
{
public:
    // The pointers are the station record's identifier (such as "KDSM"),
    // state code ("IA") and type character ('W' for an AWOS station); any
    // may be null, which reads as empty (type 0).
    PrecipData(const std::string* stationId = nullptr, const std::string* stationState = nullptr,
               const char* stationType = nullptr);
    ~PrecipData() override = default;

    // "Monthly precip data for " + the station identifier.
    std::string GetName() const override;
    // The byte limit of a reply: a month of daily rows is a few kilobytes.
    static constexpr uint64_t MaxReplySize = uint64_t(1) << 20;

    // Sets the month name and starts the request for today's date on the
    // locale's wall clock (LocaleClock).
    void InternalUpdate() override;
    // Sums the seventh field of every line of an accepted reply.
    void ProcessDownload() override;

    // The network the mesonet files a station under: "AWOS" for a station of
    // type W in Iowa, otherwise the state code + "_ASOS".
    static std::string GetNetwork(const std::string& state, char type);
    // True when the identifier is four letters or digits and the state two
    // letters: the only shapes that may go into the request. Otherwise false,
    // with the reason in errorText. An empty identifier is not checked here.
    bool CheckCodes(std::string& errorText) const;
    // The request for the given local date: the month from its first day to
    // the date itself. The codes must have passed CheckCodes.
    std::string BuildRequestURL(const DateTime& today) const;
    // Sums a reply: every line whose seventh comma-separated field is a
    // decimal number with a point (one to three digits before it). False when
    // the text is not a daily-summary table: its first line is not at least
    // seven column names (words of letters, digits and underscores, after a
    // UTF-8 byte-order mark if any), as no page, message or UTF-16 text is.
    static bool SumReply(const std::string& text, double& total);

    // The locale's wall clock, whose date the request asks for and whose
    // month names the total: the date the clock on screen shows, which the
    // machine's own zone may have passed or not reached yet. Empty: the
    // machine's zone (DateTime::Now). Called on the download thread.
    static std::function<DateTime()> LocaleClock;

    // The station fields as they are now.
    const std::string& StationId() const;
    const std::string& StationState() const;
    char StationType() const;

    // Saved form (class version 1): the DownloadableData part, the total
    // (8 bytes) and the month name.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive(m_total, m_monthName);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        archive(cereal::base_class<DownloadableData>(this));
        archive(m_total);
        archive_reading::LoadText(archive, m_monthName);
    }

    // Inches since the first of the month, of the last accepted reply.
    double m_total = 0.0;
    // "January" to "December": the local month of the last request.
    std::string m_monthName;

    const std::string* m_stationState = nullptr;
    const char* m_stationType = nullptr;
};

CEREAL_CLASS_VERSION(PrecipData, 1);
