// Fuzz target: the mesonet's daily-summary table (comma-separated values) as
// the precipitation feed sums it; a sum that is taken is a number.
//
// Input: the reply text.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "feeds/PrecipData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzzing::DownloadedText(data, size);
    double total = 0.0;
    if (PrecipData::SumReply(text, total) && !(std::isfinite(total) && total >= 0.0))
        fuzzing::Broken("a precipitation total is not a number of inches");
    return 0;
}
