// The wall clock of the broadcast: the present moment in the locale's time
// zone, as the clock shows it and the ad crawl schedule reads it. Tests put
// a source of their own in its place.
#pragma once

#include <functional>

#include "foundation/DateTime.h"

// Now in the time zone of Segment::Config (the system's zone when there is
// no locale or it names none); fields read as the local wall clock.
DateTime LocaleNow();

// Makes LocaleNow return what the source returns; an empty source restores
// the real clock.
void SetLocaleNowSource(std::function<DateTime()> source);
