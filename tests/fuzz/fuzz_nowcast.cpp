// Fuzz target: a nowcast product as the feed reads it after download
// (carriage returns dropped, size checked).
//
// Input: the product text.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "feeds/NowcastData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzzing::DownloadedText(data, size);
    if (text.size() > NWSForecastData::MaxProductSize)
        return 0;

    static const std::string state = "MA";
    static const std::string zone = "005";
    NowcastData nowcast(&state, &zone);
    nowcast.ReadProduct(text);
    return 0;
}
