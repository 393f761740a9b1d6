// Calendar date and time of day beside the system-clock time point they are
// read from; the current time in UTC, in the local zone or in a named zone;
// month and weekday names; the saved form of every time point in archives;
// and the hook through which the time-zone database gets its rules.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <type_traits>

#include <cereal/cereal.hpp>

// A broken-down date and time. The six fields are the UTC calendar reading of
// the time point (proleptic Gregorian calendar). A DateTime made for the local
// or a named zone holds the instant moved forward by that zone's UTC offset,
// so its fields show that zone's wall clock; compare and subtract only values
// of the same zone. Nothing converts a wall-clock value back to UTC.
class DateTime
{
public:
    // System-clock time point, nanoseconds since 1970-01-01 00:00:00 UTC.
    using TimePoint = std::chrono::system_clock::time_point;
    static_assert(std::is_same_v<TimePoint::duration, std::chrono::nanoseconds>,
                  "the system clock must count nanoseconds");

    uint8_t day = 0;     // 1 to 31 when normalised
    uint8_t month = 0;   // 1 = January to 12 = December
    int16_t year = 0;    // full year, e.g. 2017
    uint8_t hour = 0;    // 0 to 23
    uint8_t minute = 0;  // 0 to 59
    uint8_t second = 0;  // 0 to 59
    TimePoint timePoint{};

    // Every field 0 and the epoch (day and month 0 are not a valid date).
    DateTime() = default;

    // The time point plus the given hours, minutes and seconds; the fields are
    // computed from it (always normalised). No zone conversion.
    explicit DateTime(TimePoint tp, uint8_t hours = 0, uint8_t minutes = 0, uint8_t seconds = 0);

    // The fields exactly as passed; the time point is computed from them, so an
    // out-of-range field stays in the fields while the time point rolls over.
    DateTime(int16_t year, uint8_t month, uint8_t day,
             uint8_t hour = 0, uint8_t minute = 0, uint8_t second = 0);

    // The time point of that civil date and time with the fields recomputed
    // from it: month 0 is December of the year before, day 0 the last day of
    // the month before, 31 April is 1 May, month 13 January of the next year.
    static DateTime FromCivil(int16_t year, uint8_t month, uint8_t day,
                              uint8_t hour = 0, uint8_t minute = 0, uint8_t second = 0);

    // Now, in UTC.
    static DateTime NowUTC();
    // Now in the local zone, its offset looked up for this instant.
    static DateTime Now();
    // Now in the named zone; an empty name gives Now(). An unknown name throws
    // the date library's std::runtime_error.
    static DateTime NowInZone(const std::string& zoneName);

    // This UTC instant in the local zone. A local zone that the time-zone
    // database does not hold (or no database at all) falls back to the
    // operating system's own UTC offset for the instant, logged once.
    DateTime ToLocal() const;
    // This UTC instant in the named zone; an empty name gives ToLocal(). An
    // unknown name throws the date library's std::runtime_error.
    DateTime ToZone(const std::string& zoneName) const;

    // Whole seconds of the time point, truncated towards zero.
    int64_t SecondsSinceEpoch() const;
    static int64_t SecondsSinceEpoch(const DateTime& dateTime) { return dateTime.SecondsSinceEpoch(); }
    // Whole days of the time point, rounded towards minus infinity.
    int32_t DaysSinceEpoch() const;
    // 0 = Sunday to 6 = Saturday.
    uint8_t GetWeekday() const;
    // "Sunday" to "Saturday" ("BAD" for a weekday outside 0 to 6).
    std::string GetWeekdayName() const;
    static std::string GetWeekdayName(const DateTime& dateTime) { return dateTime.GetWeekdayName(); }
    // "SUN" to "SAT" ("BAD" otherwise).
    std::string GetWeekdayAbbrev() const;
    // LookupMonthName of the month field.
    std::string GetMonthName() const;
    static std::string GetMonthName(const DateTime& dateTime) { return dateTime.GetMonthName(); }

    // "January" to "December" for 1 to 12, "BAD MONTH" otherwise.
    static std::string LookupMonthName(uint8_t month);
    // "January" to "December" for 1 to 12, "Bad number" otherwise.
    static std::string MonthNumberToName(int month);
    // Lower-cases the caller's text in place, then gives 1 to 12 for a full
    // month name or its three-letter abbreviation, 0 for anything else.
    static uint8_t MonthFromName(std::string& text);
    // 31, 30 or 28; February always 28, and every value outside 1 to 12 30.
    static uint8_t DaysInMonth(uint8_t month);

    // "PM" for hours 12 to 23, else "AM"; lower case when the flag is false.
    std::string GetAmPm(bool upperCase) const;
    // 0 gives 12, 13 to 23 give hour - 12, others unchanged.
    uint8_t GetHour12() const;
    // The value in decimal, zero-filled to 2 characters when twoDigits is set.
    static std::string FormatField(uint8_t value, bool twoDigits);
    std::string GetHour12Text(bool twoDigits) const { return FormatField(GetHour12(), twoDigits); }
    std::string GetMinuteText(bool twoDigits) const { return FormatField(minute, twoDigits); }
    std::string GetMonthText(bool twoDigits) const { return FormatField(month, twoDigits); }
    std::string GetDayText(bool twoDigits) const { return FormatField(day, twoDigits); }
    std::string GetSecondText(bool twoDigits) const { return FormatField(second, twoDigits); }

    // "2017-03-04 05:06:07": the year unpadded, the rest two digits each.
    std::string ToString() const;

    // Recomputes the time point from the six fields, as they are. Outside the
    // clock's range (IsInClockRange) the result wraps round.
    void ComputeTimePoint();
    // True when the six fields, read as ComputeTimePoint reads them, name an
    // instant that the time point can hold: from 1677-09-21 00:12:44 to
    // 2262-04-11 23:47:16 UTC.
    bool IsInClockRange() const;

    // Equality and order are those of the time points.
    bool operator==(const DateTime& other) const { return timePoint == other.timePoint; }
    std::strong_ordering operator<=>(const DateTime& other) const { return timePoint <=> other.timePoint; }

private:
    friend class cereal::access;

    int64_t FieldSeconds() const;

    // Saved form: day, month, year (2 bytes), hour, minute, second; the class
    // version (1) once per archive before the first DateTime.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        archive(day, month, year, hour, minute, second);
    }

    // Reads the seven values into a zeroed DateTime and computes the time point
    // from them; fields outside their ranges roll over. A date beyond the
    // clock's range is refused: its time point would wrap to an unrelated
    // instant (a cache entry would change its key when saved again).
    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        *this = DateTime();
        archive(day, month, year, hour, minute, second);
        if (!IsInClockRange())
            throw cereal::Exception("stored date " + ToString() + " lies outside the representable range");
        ComputeTimePoint();
    }
};

// hours x 3600 + minutes x 60 + seconds.
uint32_t HMSToSeconds(uint32_t hours, uint32_t minutes, uint32_t seconds);

// ---------------------------------------------------------------------------
// Saved form of time points (cereal archives, the portable binary ones above
// all). A time point is saved as the DateTime of its UTC fields, so it comes
// back truncated to the whole second.
//
// Inside a save or load function call the functions directly:
//     SaveTimePoint(archive, m_expiresAt);          LoadTimePoint(archive, m_expiresAt);
// or, in one serialize function for both directions, the wrappers:
//     archive(SavedTimePoint(m_expiresAt), SavedTimePointAsDateTime(m_issued));
//
// SaveTimePoint / SavedTimePoint: before the first time point of an archive,
// the time-point class version (32-bit 0); then the DateTime form.
// SaveTimePointAsDateTime / SavedTimePointAsDateTime: the DateTime form only:
// before the first DateTime of an archive its class version (32-bit 1), then
// the seven bytes. Both class versions are written once per archive.
// ---------------------------------------------------------------------------

// A time point passed through the archive in its time-point form.
class SavedTimePoint
{
public:
    explicit SavedTimePoint(const DateTime::TimePoint& timePoint)
        : m_timePoint(const_cast<DateTime::TimePoint*>(&timePoint)) {}  // written only when loading

    template <class Archive>
    void save(Archive& archive, const std::uint32_t version) const;
    template <class Archive>
    void load(Archive& archive, const std::uint32_t version);

private:
    DateTime::TimePoint* m_timePoint;
};

// A time point passed through the archive as a DateTime (no version of its own).
class SavedTimePointAsDateTime
{
public:
    explicit SavedTimePointAsDateTime(const DateTime::TimePoint& timePoint)
        : m_timePoint(const_cast<DateTime::TimePoint*>(&timePoint)) {}  // written only when loading

    template <class Archive>
    void save(Archive& archive) const
    {
        archive(DateTime(*m_timePoint));
    }

    template <class Archive>
    void load(Archive& archive)
    {
        DateTime dateTime;
        archive(dateTime);
        *m_timePoint = dateTime.timePoint;
    }

private:
    DateTime::TimePoint* m_timePoint;
};

template <class Archive>
void SaveTimePointAsDateTime(Archive& archive, const DateTime::TimePoint& timePoint)
{
    archive(SavedTimePointAsDateTime(timePoint));
}

template <class Archive>
void LoadDateTimeAsTimePoint(Archive& archive, DateTime::TimePoint& timePoint)
{
    archive(SavedTimePointAsDateTime(timePoint));
}

template <class Archive>
void SaveTimePoint(Archive& archive, const DateTime::TimePoint& timePoint)
{
    archive(SavedTimePoint(timePoint));
}

template <class Archive>
void LoadTimePoint(Archive& archive, DateTime::TimePoint& timePoint)
{
    archive(SavedTimePoint(timePoint));
}

template <class Archive>
void SavedTimePoint::save(Archive& archive, const std::uint32_t /*version*/) const
{
    SaveTimePointAsDateTime(archive, *m_timePoint);
}

template <class Archive>
void SavedTimePoint::load(Archive& archive, const std::uint32_t /*version*/)
{
    LoadDateTimeAsTimePoint(archive, *m_timePoint);
}

CEREAL_CLASS_VERSION(DateTime, 1);
CEREAL_CLASS_VERSION(SavedTimePoint, 0);

// ---------------------------------------------------------------------------
// Time-zone database hook. The database holds only the "northamerica" tz
// source text (version "2017a"); it is built once, at the first zone lookup,
// from the stream that the provider returns for that name. Set the provider
// before the first local or named-zone operation; the asset archive's
// DataManager::GetDBStream is the program's provider.
// ---------------------------------------------------------------------------

// Returns a stream over the named tz source text; the database reads it to its
// end during its one load and then releases the pointer.
using TZDBStreamProvider = std::function<std::shared_ptr<std::istream>(const std::string& name)>;
void SetTZDBStreamProvider(TZDBStreamProvider provider);

// The same with a provider that keeps ownership of its stream (such as
// DataManager::GetDBStream): the stream must stay readable until the load ends.
void SetTZDBStreamProvider(std::function<std::istream*(const std::string& name)> provider);

// The zone that the operating system names as current: the TZ variable when
// set to a zone name ("UTC" when set but empty, as the C library reads it),
// else the zone that /etc/localtime links to, else the first line of
// /etc/timezone; empty when none of them names one.
std::string GetLocalZoneName();

// Makes GetLocalZoneName (and so every local-time operation) use the given
// zone name instead of the operating system's; an empty name undoes it. For
// tests, which must not depend on the machine's zone.
void SetLocalZoneNameForTesting(const std::string& zoneName);
