// Fuzz target: the data server's login reply as the login object reads the
// server's data version from it, after the reply's digest has passed, and the
// version check the simulation makes with it.
//
// Input: the reply body (without its digest, which the target appends).
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "feeds/Auth.h"
#include "feeds/Version.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> body = fuzzing::InputReader(data, size).RestBytes();

    Auth auth;
    fuzzing::SetFixedKey(auth.m_keyBlock);
    auto transfer = std::make_shared<WebDownload>();
    fuzzing::InjectSignedReply(*transfer, body, auth.m_keyBlock);
    auth.m_downloads.push_back(transfer);
    auth.ProcessDownload();
    (void)auth.IsVersionSupported(GetVersion());
    return 0;
}
