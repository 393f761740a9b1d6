// The wall clock of the broadcast: the present moment in the locale's time
// zone, as the clock shows it and the ad crawl schedule reads it, and the
// instant behind it. Tests put a source of their own in its place.
#pragma once

#include <functional>
#include <string>

#include "foundation/DateTime.h"

// Now in the time zone of Segment::Config (the system's zone when there is
// no locale or it names none); fields read as the local wall clock.
DateTime LocaleNow();

// The present instant (UTC) whose wall clock LocaleNow gives: the system
// clock's now. Under a wall-clock source, the instant at which the locale's
// zone reads that wall clock (the earlier one in the hour the clocks go back).
DateTime::TimePoint LocaleNowInstant();

// Makes LocaleNow return what the source returns; an empty source restores
// the real clock.
void SetLocaleNowSource(std::function<DateTime()> source);

// Makes the clock stand at the instants that the source returns: LocaleNow
// gives them in the locale's zone. An empty source restores the real clock.
void SetLocaleInstantSource(std::function<DateTime::TimePoint()> source);

// The UTC instant at which the named zone's clock (the system's zone when the
// name is empty) reads wallClock; in the hour the clocks go back, which reads
// twice, the earlier one.
DateTime::TimePoint ZoneWallClockToInstant(DateTime::TimePoint wallClock, const std::string& zoneName);
