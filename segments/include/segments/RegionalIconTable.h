// The regional maps' icon table: one row per icon name that the data server
// may send for a regional city, with whether its picture is an animated strip
// and where the picture sits relative to the icon's anchor. The row with the
// empty name is the icon of a city without data: a name without a picture.
//
// A name ending in "1" is a day picture and "0" its night twin; the picture
// of a row is the icon set's folder plus the name ("RegionalIcons/9209/Clear1").
#pragma once

#include <span>
#include <string_view>

#include <glm/vec2.hpp>

namespace regional_icons
{

struct Row
{
    std::string_view name;
    bool animated;
    glm::vec2 offset;
};

// The fonts of every regional icon: the city name and the temperature.
inline constexpr std::string_view CityFont = "tarnixp";
inline constexpr std::string_view TemperatureFont = "tarnixlargecompressednumbersa";

// Every row, the empty name first.
std::span<const Row> Rows();

} // namespace regional_icons
