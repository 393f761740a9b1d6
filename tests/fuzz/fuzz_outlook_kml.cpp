// Fuzz target: a monthly outlook KML file as the outlook feed reads it (line
// by line, at a fixed "now"), then the outlook categories at a few places, as
// the outlook screen asks for them.
//
// Input: the KML text.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "feeds/OutlookData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::QuietSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzzing::DownloadedText(data, size);
    std::istringstream stream(text);

    OutlookData outlook;
    const DateTime now(2024, 3, 1, 12, 0, 0);
    uint8_t months[2] = {0, 0};
    outlook.ParseKML(stream, outlook.m_temperaturePolygons, months, now.timePoint);
    outlook.m_precipitationPolygons = outlook.m_temperaturePolygons;

    static const std::vector<glm::vec2> places = {{-71.06f, 42.36f}, {-104.99f, 39.74f}, {-150.0f, 61.2f},
                                                  {0.0f, 0.0f}};
    for (const glm::vec2& place : places)
    {
        int32_t temperature = 0;
        int32_t precipitation = 0;
        outlook.GetOutlookAt(place, temperature, precipitation);
    }
    return 0;
}
