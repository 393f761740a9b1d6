// Sample point forecasts: plausible periods for any position, from the
// made-up climate of SampleClimate (normals by latitude and season, a shared
// departure from normal and wetness per region), the same for one position
// on one day. Icon names are those that both the extended forecast and the
// regional map (and the travel list) have pictures for; forecast texts wrap
// into the extended forecast's two lines of ten characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FeedReplies.h"

namespace sampledata {

// The extended forecast's days: the day after tomorrow and on.
constexpr size_t ExtendedDays = 5;
constexpr int64_t ExtendedFirstDay = 2;

// A position of a request, "latitude,longitude" in degrees; false for
// anything else, or a position off the globe.
bool ParsePosition(const std::string& text, double& latitude, double& longitude);

// The next period of a batched request: today, with the high first, until
// early afternoon (local time, from the longitude); then tonight's low and
// tomorrow's high, named for tomorrow, with the low first.
testsupport::ForecastPeriod SampleNextPeriod(double latitude, double longitude, int64_t now, bool& highFirst);

// The nodes of a batched request, one per position (a bad one for a
// position that cannot be read), and the reply's HighFirst flag. The local
// clock of the first position that can be read chooses one period for every
// position, each with its own weather.
std::vector<testsupport::ForecastPeriod> SampleBatchPeriods(const std::vector<std::string>& positions, int64_t now,
                                                            bool& highFirst);

// The periods of an extended request: ExtendedDays days from
// ExtendedFirstDay days after today (local time), each with its high, the
// following night's low and the day's name.
std::vector<testsupport::ForecastPeriod> SampleExtendedPeriods(double latitude, double longitude, int64_t now);

} // namespace sampledata
