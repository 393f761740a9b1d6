/*
 * Answers bulletin requests with sample bulletins. SampleBulletinReply checks the request's "st"
 * and "zone" against the configured zone and finds the quarter-hour cycle that contains now and
 * the "after" stamp. SampleBulletinPieces then turns each table entry issued in that window into a
 * piece, with the area put in place of "@". The reply always carries now's time stamp, with no
 * pieces when no zone is configured or the request does not match it.
 */
#include "SampleBulletins.h"

#include <cctype>
#include <chrono>

#include "FeedReplies.h"
#include "SampleClimate.h"
#include "feeds/LocationCodes.h"
#include "foundation/Text.h"

namespace sampledata {

namespace {

// The first value for the key, or an empty string when the request lacks it.
std::string Param(const std::multimap<std::string, std::string>& params, const std::string& key)
{
    const auto found = params.find(key);
    return found == params.end() ? std::string() : found->second;
}

// One bulletin of each cycle; "@" in the text stands for the area.
struct SampleBulletin
{
    const char* code;
    // Seconds after the cycle start at which the bulletin is issued.
    int64_t issuedInCycle;
    // Expiry, also counted from the cycle start: the warning ends six minutes in and the statement
    // at the cycle's end.
    int64_t expiresInCycle;
    const char* text;
};

// One second apart: two bulletins of one issue second and one rank would
// count as one in the program's bulletin set.
const SampleBulletin SampleBulletins[] = {
    {"SVR", 0, WarningSeconds,
     "SAMPLE SEVERE THUNDERSTORM WARNING FOR @. THIS IS A DEMONSTRATION OF THE WARNING CRAWL BY THE ZEPHRA SAMPLE "
     "DATA SERVER. IT IS NOT A REAL WARNING."},
    {"SPS", 1, BulletinCycleSeconds,
     "SPECIAL WEATHER STATEMENT\nSAMPLE STATEMENT FOR @\n\nTHIS IS A DEMONSTRATION OF THE BULLETIN SCROLL\nBY THE "
     "ZEPHRA SAMPLE DATA SERVER.\nIT IS NOT A REAL STATEMENT."},
};

// The 14 digits of a request's "after" as seconds since 1970; 0 for
// anything else, as the program reads such a stamp too.
int64_t ParseAfter(const std::string& text)
{
    // A stamp is YYYYMMDDHHMMSS. Anything else reads as 0, which holds back no bulletin of a
    // current cycle.
    if (text.size() != 14)
        return 0;
    for (const char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
    }
    const auto number = [&text](size_t at, size_t length) { return std::stoi(text.substr(at, length)); };
    const std::chrono::year_month_day date{std::chrono::year{number(0, 4)},
                                           std::chrono::month{static_cast<unsigned>(number(4, 2))},
                                           std::chrono::day{static_cast<unsigned>(number(6, 2))}};
    // Only the calendar date is checked, so a month of 13 or a February 30 gives 0.
    if (!date.ok())
        return 0;
    const std::chrono::sys_days day{date};
    // The day's start in seconds plus the time of day, e.g. hour 1, minute 2, second 3 add 3600 +
    // 120 + 3 = 3723.
    return day.time_since_epoch().count() * SecondsPerDay + number(8, 2) * SecondsPerHour + number(10, 2) * 60 +
           number(12, 2);
}

} // namespace

bool IsBulletinZone(const std::string& zone)
{
    // Only the lower-case option "any" is taken here; a zone code accepts Z in either case.
    if (zone == "any")
        return true;
    // Six characters: a state code, Z, then a three-digit zone number, e.g. "IAZ060".
    return zone.size() == 6 && location_codes::IsStateCode(zone.substr(0, 2)) && (zone[2] == 'Z' || zone[2] == 'z') &&
           location_codes::IsZoneNumber(zone.substr(3));
}

std::vector<uint8_t> SampleBulletinReply(const std::multimap<std::string, std::string>& params,
                                         const std::optional<std::string>& zone, int64_t now)
{
    std::vector<std::string> pieces;
    const std::string state = Param(params, "st");
    const std::string number = Param(params, "zone");
    // The codes go into the bulletin text only when they have their shape.
    const bool located = location_codes::IsStateCode(state) && location_codes::IsZoneNumber(number);
    std::string requested = state + "Z" + number;
    ToUpper(requested);
    // Both sides are upper-cased, so "any" becomes "ANY" and a lower-case request can match the
    // option.
    std::string wanted = zone.value_or(std::string());
    ToUpper(wanted);
    // With "any", every request gets bulletins, naming its zone when its codes are well formed and
    // "YOUR AREA" otherwise; with a zone, only that exact zone matches.
    if (zone && (wanted == "ANY" || (located && requested == wanted)))
    {
        const std::string area = located ? "ZONE " + requested : "YOUR AREA";
        const int64_t after = ParseAfter(Param(params, "after"));
        // Start of the quarter hour that contains now, e.g. now = 2000 gives 2 * 900 = 1800.
        // FloorDivide keeps this right for times before 1970.
        const int64_t cycle = FloorDivide(now, BulletinCycleSeconds) * BulletinCycleSeconds;
        pieces = SampleBulletinPieces(area, cycle, after, now);
    }
    // The time stamp is sent even when pieces is empty.
    return testsupport::BulletinReply(testsupport::Timestamp14(now), pieces);
}

std::vector<std::string> SampleBulletinPieces(const std::string& area, int64_t cycleStart, int64_t after, int64_t now)
{
    std::vector<std::string> pieces;
    for (const SampleBulletin& bulletin : SampleBulletins)
    {
        // Example: with cycle 1800 and after = 1800, the warning issued at 1800 counts as already
        // seen and is skipped. The statement at 1801 appears only once now reaches 1801.
        const int64_t issued = cycleStart + bulletin.issuedInCycle;
        if (issued <= after || issued > now)
            continue;
        std::string text = bulletin.text;
        ReplaceAll(text, "@", area);
        // Expiry counts from the cycle start, not from issue, so a warning first served late still
        // ends at the sixth minute.
        pieces.push_back(testsupport::BulletinPiece(bulletin.code, issued, cycleStart + bulletin.expiresInCycle, text));
    }
    return pieces;
}

} // namespace sampledata
