// Fuzz target: the payload of "profile.dat" (after its digest has passed),
// read into a profile as the program reads it at start-up, then the season
// and the crawl message in force at a few dates and times, as the simulation
// asks for them.
//
// Input: the payload, from the endianness flag on.
#include <cstdint>

#include "FuzzSupport.h"
#include "app/ProfileFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProfileData profile;
    if (!ReadProfilePayload(data, size, profile).success)
        return 0;

    (void)profile.GetSeasonStartDates();
    for (const auto& [month, day] : {std::pair<uint8_t, uint8_t>{1, 1}, {3, 21}, {12, 31}})
        (void)profile.GetCurrentSeason(month, day);
    for (const auto& [hour, minute] : {std::pair<uint8_t, uint8_t>{0, 0}, {9, 47}, {23, 59}})
        (void)profile.GetScheduledCrawlText(hour, minute);
    return 0;
}
