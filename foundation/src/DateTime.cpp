#include "foundation/DateTime.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <stdexcept>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <date/tz.h>
#include <zephra_tz_source.h>

#include "foundation/Log.h"
#include "foundation/Text.h"

namespace
{

using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr int64_t NanosPerSecond = 1000000000;
constexpr int64_t SecondsPerDay = 86400;
// The whole seconds whose nanosecond count the clock can hold.
constexpr int64_t FirstClockSecond = std::numeric_limits<int64_t>::min() / NanosPerSecond;
constexpr int64_t LastClockSecond = std::numeric_limits<int64_t>::max() / NanosPerSecond;

const std::array<const char*, 12> MonthNames = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};

// Lower-case full names and three-letter abbreviations with their numbers.
const std::array<std::pair<const char*, uint8_t>, 24> MonthNumbers = {{
    {"january", 1}, {"february", 2}, {"march", 3}, {"april", 4}, {"may", 5}, {"june", 6},
    {"july", 7}, {"august", 8}, {"september", 9}, {"october", 10}, {"november", 11},
    {"december", 12},
    {"jan", 1}, {"feb", 2}, {"mar", 3}, {"apr", 4}, {"may", 5}, {"jun", 6}, {"jul", 7},
    {"aug", 8}, {"sep", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12},
}};

const std::array<const char*, 7> WeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const std::array<const char*, 7> WeekdayAbbrevs = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// Day number (0 = 1970-01-01) of a civil date. Month and day count on from
// 1 January and from the first of the month, so month 0 and day 0 step back
// into the month before and month 13 runs into the next year.
int64_t DaysFromCivil(int year, int month, int day)
{
    const date::year_month yearMonth = date::year{year} / date::January + date::months{month - 1};
    return (date::sys_days{yearMonth / 1} + date::days{day - 1}).time_since_epoch().count();
}

// Seconds to a time point; far-out values wrap instead of overflowing.
DateTime::TimePoint FromSeconds(int64_t totalSeconds)
{
    const uint64_t nanos = static_cast<uint64_t>(totalSeconds) * static_cast<uint64_t>(NanosPerSecond);
    return DateTime::TimePoint(nanoseconds(static_cast<int64_t>(nanos)));
}

void FillFields(DateTime& dt)
{
    // Whole seconds first: every time point's second and day fit, also at the
    // far ends of the clock's range.
    const date::sys_seconds second = date::floor<seconds>(dt.timePoint);
    const date::sys_days day = date::floor<date::days>(second);
    const int64_t inDay = (second - day).count(); // [0, 86399]
    const date::year_month_day civil{day};
    dt.year = static_cast<int16_t>(static_cast<int>(civil.year()));
    dt.month = static_cast<uint8_t>(static_cast<unsigned>(civil.month()));
    dt.day = static_cast<uint8_t>(static_cast<unsigned>(civil.day()));
    dt.hour = static_cast<uint8_t>(inDay / 3600);
    dt.minute = static_cast<uint8_t>((inDay / 60) % 60);
    dt.second = static_cast<uint8_t>(inDay % 60);
}

// ---- Local zone -----------------------------------------------------------

std::mutex& LocalZoneMutex()
{
    static std::mutex m;
    return m;
}

std::string& LocalZoneOverride()
{
    static std::string name;
    return name;
}

// "America/Chicago" from ".../zoneinfo/America/Chicago", also through the
// posix/ and right/ trees; empty when the text holds no zoneinfo path.
std::string ZoneNameFromZoneinfoPath(const std::string& path)
{
    static const std::string marker = "zoneinfo/";
    const size_t at = path.rfind(marker);
    if (at == std::string::npos)
        return {};
    std::string name = path.substr(at + marker.size());
    for (const char* tree : {"posix/", "right/"})
    {
        const std::string prefix = tree;
        if (name.compare(0, prefix.size(), prefix) == 0)
            name.erase(0, prefix.size());
    }
    return name;
}

// The zone that a path names: the target of a symbolic link, else the path's
// own text.
std::string ZoneNameFromFile(const std::string& path)
{
    struct stat status{};
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
    {
        std::array<char, PATH_MAX> text{};
        const ssize_t length = readlink(path.c_str(), text.data(), text.size() - 1);
        if (length <= 0)
            return {};
        // A relative target is relative to the link's own folder, as the
        // links within a zoneinfo tree are ("US/Central" -> "../America/Chicago").
        const std::filesystem::path target(std::string(text.data(), static_cast<size_t>(length)));
        const std::filesystem::path resolved =
            target.is_absolute() ? target : std::filesystem::path(path).parent_path() / target;
        return ZoneNameFromZoneinfoPath(resolved.lexically_normal().string());
    }
    return ZoneNameFromZoneinfoPath(path);
}

std::string SystemLocalZoneName()
{
    if (const char* tz = std::getenv("TZ"); tz != nullptr)
    {
        // The C library reads a TZ that is set but empty as UTC, not as the
        // default zone of /etc/localtime.
        if (*tz == '\0')
            return "UTC";
        std::string value = tz;
        if (value[0] == ':')
            value.erase(0, 1);
        if (!value.empty() && value[0] != '/')
            return value;
        if (!value.empty())
        {
            std::string name = ZoneNameFromFile(value);
            if (!name.empty())
                return name;
        }
    }
    std::string name = ZoneNameFromFile("/etc/localtime");
    if (!name.empty())
        return name;
    std::ifstream file("/etc/timezone");
    std::string line;
    if (file && std::getline(file, line))
    {
        Trim(line, " \t\r\n");
        return line;
    }
    return {};
}

// The operating system's own UTC offset at the instant (the C library reads
// the compiled zone files and TZ).
seconds SystemOffsetAt(DateTime::TimePoint tp)
{
    const std::time_t when =
        static_cast<std::time_t>(date::floor<seconds>(tp).time_since_epoch().count());
    tzset();
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        return seconds(0);
    return seconds(local.tm_gmtoff);
}

// The database's zone for the local zone name, or null when the name is not in
// the database or the database cannot be built; each case is logged once.
const date::time_zone* FindLocalZone(const std::string& name)
{
    static std::atomic<bool> loggedMissingZone{false};
    static std::atomic<bool> loggedNoDatabase{false};
    // The last name looked up and its result, so that a name outside the
    // database does not cost a failed search on every call.
    static std::string lastName;
    static const date::time_zone* lastZone = nullptr;
    static bool haveLast = false;

    const date::tzdb* db = nullptr;
    try
    {
        db = &date::get_tzdb();
    }
    catch (const std::exception& e)
    {
        if (!loggedNoDatabase.exchange(true))
            LogLine("DateTime: time-zone database unavailable (%s), using system offset for local time",
                    e.what());
        return nullptr;
    }

    {
        std::lock_guard<std::mutex> lock(LocalZoneMutex());
        if (haveLast && lastName == name)
            return lastZone;
    }
    const date::time_zone* zone = nullptr;
    try
    {
        zone = db->locate_zone(name);
    }
    catch (const std::exception&)
    {
        if (!loggedMissingZone.exchange(true))
            LogLine("DateTime: local zone '%s' not in time-zone database, using system offset",
                    name.c_str());
    }
    std::lock_guard<std::mutex> lock(LocalZoneMutex());
    lastName = name;
    lastZone = zone;
    haveLast = true;
    return zone;
}

// Total UTC offset (standard plus daylight saving) of a zone at an instant, to
// the whole second.
seconds ZoneOffsetAt(const date::time_zone& zone, DateTime::TimePoint tp)
{
    return zone.get_info(date::floor<seconds>(tp)).offset;
}

seconds LocalOffsetAt(DateTime::TimePoint tp)
{
    if (const date::time_zone* zone = FindLocalZone(GetLocalZoneName()))
        return ZoneOffsetAt(*zone, tp);
    return SystemOffsetAt(tp);
}

} // namespace

// ---- Construction ---------------------------------------------------------

DateTime::DateTime(TimePoint tp, uint8_t hours, uint8_t minutes, uint8_t seconds)
    : timePoint(tp + std::chrono::hours(hours) + std::chrono::minutes(minutes) +
                std::chrono::seconds(seconds))
{
    FillFields(*this);
}

DateTime::DateTime(int16_t year_, uint8_t month_, uint8_t day_, uint8_t hour_, uint8_t minute_,
                   uint8_t second_)
    : day(day_), month(month_), year(year_), hour(hour_), minute(minute_), second(second_)
{
    ComputeTimePoint();
}

DateTime DateTime::FromCivil(int16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                             uint8_t second)
{
    DateTime result(year, month, day, hour, minute, second);
    FillFields(result);
    return result;
}

// Seconds since the epoch of the fields; a 16-bit year keeps this far inside
// 64 bits.
int64_t DateTime::FieldSeconds() const
{
    return DaysFromCivil(year, month, day) * SecondsPerDay + hour * 3600 + minute * 60 + second;
}

void DateTime::ComputeTimePoint()
{
    timePoint = FromSeconds(FieldSeconds());
}

bool DateTime::IsInClockRange() const
{
    const int64_t seconds = FieldSeconds();
    return seconds >= FirstClockSecond && seconds <= LastClockSecond;
}

// ---- Current time and zones -----------------------------------------------

DateTime DateTime::NowUTC()
{
    return DateTime(std::chrono::system_clock::now());
}

DateTime DateTime::Now()
{
    // The offset is looked up for every call, so a run that spans a
    // daylight-saving change shows the new wall clock after it.
    return NowUTC().ToLocal();
}

DateTime DateTime::NowInZone(const std::string& zoneName)
{
    if (zoneName.empty())
        return Now();
    return NowUTC().ToZone(zoneName);
}

DateTime DateTime::ToLocal() const
{
    return DateTime(timePoint + LocalOffsetAt(timePoint));
}

DateTime DateTime::ToZone(const std::string& zoneName) const
{
    if (zoneName.empty())
        return ToLocal();
    const date::time_zone* zone = date::locate_zone(zoneName);
    return DateTime(timePoint + ZoneOffsetAt(*zone, timePoint));
}

// ---- Queries and texts ----------------------------------------------------

int64_t DateTime::SecondsSinceEpoch() const
{
    return timePoint.time_since_epoch().count() / NanosPerSecond;
}

int32_t DateTime::DaysSinceEpoch() const
{
    return date::floor<date::days>(timePoint).time_since_epoch().count();
}

uint8_t DateTime::GetWeekday() const
{
    return static_cast<uint8_t>(date::weekday{date::floor<date::days>(timePoint)}.c_encoding());
}

std::string DateTime::GetWeekdayName() const
{
    const uint8_t weekday = GetWeekday();
    return weekday < WeekdayNames.size() ? WeekdayNames[weekday] : "BAD";
}

std::string DateTime::GetWeekdayAbbrev() const
{
    const uint8_t weekday = GetWeekday();
    return weekday < WeekdayAbbrevs.size() ? WeekdayAbbrevs[weekday] : "BAD";
}

std::string DateTime::GetMonthName() const
{
    return LookupMonthName(month);
}

std::string DateTime::LookupMonthName(uint8_t month)
{
    if (month < 1 || month > 12)
        return "BAD MONTH";
    return MonthNames[month - 1];
}

std::string DateTime::MonthNumberToName(int month)
{
    if (month < 1 || month > 12)
        return "Bad number";
    return MonthNames[static_cast<size_t>(month - 1)];
}

uint8_t DateTime::MonthFromName(std::string& text)
{
    ToLower(text);
    for (const auto& [name, number] : MonthNumbers)
        if (text == name)
            return number;
    return 0;
}

uint8_t DateTime::DaysInMonth(uint8_t month)
{
    switch (month)
    {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 2:
        return 28;
    default:
        return 30;
    }
}

std::string DateTime::GetAmPm(bool upperCase) const
{
    const bool pm = hour >= 12 && hour <= 23;
    if (upperCase)
        return pm ? "PM" : "AM";
    return pm ? "pm" : "am";
}

uint8_t DateTime::GetHour12() const
{
    if (hour == 0)
        return 12;
    if (hour >= 13 && hour <= 23)
        return static_cast<uint8_t>(hour - 12);
    return hour;
}

std::string DateTime::FormatField(uint8_t value, bool twoDigits)
{
    return PadLeft(std::to_string(value), twoDigits ? 2 : 1, '0');
}

std::string DateTime::ToString() const
{
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02u-%02u %02u:%02u:%02u", static_cast<int>(year),
                  static_cast<unsigned>(month), static_cast<unsigned>(day),
                  static_cast<unsigned>(hour), static_cast<unsigned>(minute),
                  static_cast<unsigned>(second));
    return text;
}

uint32_t HMSToSeconds(uint32_t hours, uint32_t minutes, uint32_t seconds)
{
    return hours * 3600 + minutes * 60 + seconds;
}

// ---- Time-zone hooks ------------------------------------------------------

void SetTZDBStreamProvider(TZDBStreamProvider provider)
{
    date::zephra::set_source_provider(std::move(provider));
}

void SetTZDBStreamProvider(std::function<std::istream*(const std::string& name)> provider)
{
    if (!provider)
    {
        date::zephra::set_source_provider({});
        return;
    }
    date::zephra::set_source_provider(
        [provider = std::move(provider)](const std::string& name) {
            // The provider keeps its stream; hand it on without taking ownership.
            return std::shared_ptr<std::istream>(provider(name), [](std::istream*) {});
        });
}

std::string GetLocalZoneName()
{
    {
        std::lock_guard<std::mutex> lock(LocalZoneMutex());
        if (!LocalZoneOverride().empty())
            return LocalZoneOverride();
    }
    return SystemLocalZoneName();
}

void SetLocalZoneNameForTesting(const std::string& zoneName)
{
    std::lock_guard<std::mutex> lock(LocalZoneMutex());
    LocalZoneOverride() = zoneName;
}
