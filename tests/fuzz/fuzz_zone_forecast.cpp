// Fuzz target: a zone forecast product as the feed reads it after download
// (carriage returns dropped, size checked), then every period the local
// forecast screen may ask for, on a fixed date so that a replay is exact.
//
// Input: the product text.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "feeds/ZoneForecastData.h"
#include "foundation/Exceptions.h"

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
    ZoneForecastData forecast(&state, &zone);
    if (!forecast.ReadProduct(text))
        return 0;
    (void)forecast.JoinHeaders();
    (void)forecast.GetHeadlines();
    const DateTime today(2024, 2, 29, 12, 0, 0);
    for (uint8_t n = 0; n <= 16; ++n)
    {
        try
        {
            (void)forecast.GetPeriod(n, today);
        }
        catch (const NWSForecastException&)
        {
            // A period the product cannot give is the screen's to skip.
        }
    }
    return 0;
}
