// The regional maps' icon table.
#include "segments/RegionalIconTable.h"

namespace regional_icons
{

namespace
{

constexpr glm::vec2 Usual(-5.0f, 6.0f);
// Fog's picture is a row shorter and Windy's smaller (73 x 54) than the
// others' 75 x 60 frames: their offsets keep them centred where the others sit.
constexpr glm::vec2 FogOffset(-5.0f, 7.0f);
constexpr glm::vec2 WindyOffset(-3.0f, 12.0f);

constexpr Row Table[] = {
    {"", false, Usual},
    {"BlowSnow", false, Usual},
    {"Clear0", false, Usual},
    {"Clear1", true, Usual},
    {"Cloudy", false, Usual},
    {"Fog", false, FogOffset},
    {"FreezingRain", true, Usual},
    {"Haze0", false, Usual},
    {"Haze1", false, Usual},
    {"IsolatedTStorms", true, Usual},
    {"Mix", true, Usual},
    {"MostlyCloudy0", false, Usual},
    {"MostlyCloudy1", true, Usual},
    {"PartlyCloudy0", false, Usual},
    {"PartlyCloudy1", true, Usual},
    {"Rain", true, Usual},
    {"RainSnow", true, Usual},
    {"ScatShowers", true, Usual},
    {"ScatSnowShowers", true, Usual},
    {"ScatTStorms", true, Usual},
    {"Showers", true, Usual},
    {"Sleet", true, Usual},
    {"SleetIce", true, Usual},
    {"SleetRain", true, Usual},
    {"SleetSnow", true, Usual},
    {"Snow", false, Usual},
    {"SnowIce", true, Usual},
    {"SnowShowers", false, Usual},
    {"SnowToRain", true, Usual},
    {"Thunder", false, Usual},
    {"ThunderSnow", false, Usual},
    {"TStorm", true, Usual},
    {"Windy", false, WindyOffset},
    {"WindySnow", false, Usual},
    {"WindySunny", true, Usual},
};

} // namespace

std::span<const Row> Rows()
{
    return Table;
}

} // namespace regional_icons
