// Fuzz target: the data server's bulletin reply ("cwa=" request) as the
// bulletin poll reads it, after the reply's digest has passed: the "after"
// stamp and the bulletins, then the choice of the bulletin to present; the
// set never holds more bulletins than it keeps.
//
// Input: the reply body (without its digest, which the target appends).
#include <cstdint>
#include <mutex>
#include <vector>

#include "FuzzSupport.h"
#include "feeds/NWSBulletinData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> body = fuzzing::InputReader(data, size).RestBytes();

    // Each input starts from no bulletins, as after the first start.
    NWSBulletinData::ClearAll();
    fuzzing::SetFixedKey(NWSBulletinData::Key());
    fuzzing::InjectSignedReply(NWSBulletinData::Transfer(), body, NWSBulletinData::Key());
    {
        std::lock_guard<std::mutex> lock(NWSBulletinData::Mutex());
        NWSBulletinData::ProcessReply();
    }
    if (NWSBulletinData::GetBulletins().size() > NWSBulletinData::MaxBulletins)
        fuzzing::Broken("the bulletin set holds more bulletins than it keeps");
    (void)NWSBulletinData::FormatTimestamp(NWSBulletinData::GetAfterTime());
    (void)NWSBulletinData::GetTopBulletin();
    NWSBulletinData::PurgeInactive();
    return 0;
}
