// Fuzz target: the data server's observation reply ("metarList=" request) as
// an observation object takes its own report from it, after the reply's
// digest has passed, and the values the screens compute from that report.
//
// Input: one byte for the object's position in the batch (0-3), one for the
// visibility decimals asked for, then the reply body (without its digest,
// which the target appends).
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "feeds/WeatherReport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::InputReader input(data, size);
    const uint8_t position = input.Byte() % 4;
    const int32_t decimals = static_cast<int8_t>(input.Byte());
    const std::vector<uint8_t> body = input.RestBytes();

    static const std::string station = "KBOS";
    WeatherReport report(&station);
    report.m_batchIndex = position;
    fuzzing::SetFixedKey(WeatherReport::BatchKey());
    fuzzing::InjectSignedReply(WeatherReport::BatchTransfer(), body, WeatherReport::BatchKey());
    report.ProcessDownload();

    (void)report.HasCurrentData();
    (void)report.HasBasicData();
    (void)report.ShowHeatIndex();
    (void)report.GetWindChill();
    (void)report.GetHeatIndex();
    (void)report.GetRelativeHumidity();
    (void)report.GetWindGust();
    (void)report.GetWindDirectionText8();
    (void)report.GetVisibilityText(decimals);
    return 0;
}
