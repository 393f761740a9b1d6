// The locale's wall clock, the instant behind it and their replaceable sources.
#include "presentation/LocaleClock.h"

#include <chrono>
#include <utility>

#include "locations/ConfigData.h"
#include "presentation/Segment.h"

namespace
{

std::function<DateTime()>& Source()
{
    static std::function<DateTime()> source;
    return source;
}

std::function<DateTime::TimePoint()>& InstantSource()
{
    static std::function<DateTime::TimePoint()> source;
    return source;
}

std::string LocaleZoneName()
{
    return Segment::Config != nullptr ? Segment::Config->GetUsableTimeZoneName() : std::string();
}

// The instant moved by the zone's offset from UTC at that instant.
DateTime::TimePoint::duration ZoneOffsetAt(DateTime::TimePoint instant, const std::string& zoneName)
{
    return DateTime(instant).ToZone(zoneName).timePoint - instant;
}

} // namespace

DateTime LocaleNow()
{
    if (Source())
        return Source()();
    if (InstantSource())
        return DateTime(InstantSource()()).ToZone(LocaleZoneName());
    if (Segment::Config != nullptr)
        return DateTime(Segment::Config->GetLocaleNow());
    return DateTime::Now();
}

DateTime::TimePoint LocaleNowInstant()
{
    if (Source())
        return ZoneWallClockToInstant(Source()().timePoint, LocaleZoneName());
    if (InstantSource())
        return InstantSource()();
    return std::chrono::system_clock::now();
}

void SetLocaleNowSource(std::function<DateTime()> source)
{
    Source() = std::move(source);
    InstantSource() = nullptr;
}

void SetLocaleInstantSource(std::function<DateTime::TimePoint()> source)
{
    InstantSource() = std::move(source);
    Source() = nullptr;
}

DateTime::TimePoint ZoneWallClockToInstant(DateTime::TimePoint wallClock, const std::string& zoneName)
{
    // The offset looked up at the wall clock read as UTC is hours away from
    // the instant; looked up again at the first guess it is the offset in
    // force then, also across a daylight-saving change.
    const DateTime::TimePoint guess = wallClock - ZoneOffsetAt(wallClock, zoneName);
    return wallClock - ZoneOffsetAt(guess, zoneName);
}
