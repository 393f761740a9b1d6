// Sample observations: a plausible report for any station identifier, the
// same for one station all hour long, different from station to station, and
// changing from hour to hour with the made-up weather of SampleClimate.
//
// The server does not know where a station lies: every station is treated as
// one of the central United States (about 41 degrees north, six hours behind
// UTC), each a little warmer or colder than the others. Icon names are those
// of the current-conditions screen and the regional map, in their day form
// (the screens turn them into night pictures themselves).
#pragma once

#include <cstdint>
#include <string>

#include "FeedReplies.h"

namespace sampledata {

// The latest routine observation of the station at the time now (seconds
// since 1970, UTC): taken at 53 minutes past the hour, valid for two hours.
testsupport::ReportRecord SampleReport(const std::string& station, int64_t now);

// The station's flag word of a metrics reply: everything reported; some
// stations have no high-resolution temperature.
uint16_t SampleStationFlags(const std::string& station);

} // namespace sampledata
