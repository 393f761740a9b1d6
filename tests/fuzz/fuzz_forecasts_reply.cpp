// Fuzz target: the data server's point-forecast reply ("listLatLon="
// request) as a batched forecast object takes its own period from it, after
// the reply's digest has passed.
//
// Input: one byte for the object's position in the batch (0-3), then the
// reply body (without its digest, which the target appends).
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "feeds/Auth.h"
#include "feeds/WeatherForecast.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    // The feed insists on the application's login object being published.
    static Auth auth;
    PublishAuth(&auth);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    const uint8_t position = input.Byte() % 4;
    const std::vector<uint8_t> body = input.RestBytes();

    static const glm::vec2 place(-71.06f, 42.36f);
    WeatherForecast forecast(&place, false);
    forecast.m_batchIndex = position;
    fuzzing::SetFixedKey(WeatherForecast::BatchKey());
    fuzzing::InjectSignedReply(WeatherForecast::BatchTransfer(), body, WeatherForecast::BatchKey());
    forecast.ProcessDownload();
    (void)forecast.IsExpired();
    (void)forecast.NeedsUpdate();
    return 0;
}
