// Fuzz target: the "Expires:" stamp of the NWS text products and the
// headline extraction that both products share; a stamp that is taken must
// name a time that reads back as the same stamp.
//
// Input: the text around the stamp.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "feeds/ZoneForecastData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = fuzzing::InputReader(data, size).RestText();
    static const std::string state = "MA";
    static const std::string zone = "005";
    ZoneForecastData forecast(&state, &zone);
    if (forecast.ParseExpires(text))
    {
        const DateTime expires(forecast.m_expiresAt);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "Expires:%04d%02d%02d%02d%02d;", expires.year, expires.month,
                      expires.day, expires.hour, expires.minute);
        ZoneForecastData again(&state, &zone);
        if (!again.ParseExpires(stamp) || again.m_expiresAt != forecast.m_expiresAt)
            fuzzing::Broken("the expiry taken from a stamp does not read back as a stamp");
    }
    forecast.ExtractHeadlines(text);
    return 0;
}
