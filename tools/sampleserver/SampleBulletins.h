// Sample warning bulletins. Without a zone the bulletin list is always
// empty. With one (or "any"), every request for that zone gets, in each
// quarter of an hour, a sample severe thunderstorm warning for its first six
// minutes and a sample special weather statement for the whole quarter: the
// program crawls the warning first and, once it has expired, scrolls the
// statement. Both texts say that they are sample data.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sampledata {

constexpr int64_t BulletinCycleSeconds = 15 * 60;
constexpr int64_t WarningSeconds = 6 * 60;

// A zone as the option names it: the state's two letters, "Z" and the zone's
// three digits ("IAZ060"); or "any" for every location.
bool IsBulletinZone(const std::string& zone);

// The body of the reply to a bulletin request with the given parameters
// ("cwa", "zone", "fips", "st", "after"): the time stamp of now, then the
// bulletins for the zone issued after "after" and not later than now.
std::vector<uint8_t> SampleBulletinReply(const std::multimap<std::string, std::string>& params,
                                         const std::optional<std::string>& zone, int64_t now);

// The pieces (testsupport::BulletinPiece) of the sample bulletins of the
// cycle that begins at cycleStart, "@" in their texts replaced by the area:
// those issued after `after` and not later than now. A cycle begun in the
// past puts its warning in force at once, for what is left of its minutes
// (benchmarks that need a crawl and a scroll now).
std::vector<std::string> SampleBulletinPieces(const std::string& area, int64_t cycleStart, int64_t after, int64_t now);

} // namespace sampledata
