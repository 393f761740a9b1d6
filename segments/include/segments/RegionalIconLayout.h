// Where a regional map icon and its two texts go, and whether it fits on the
// map: the arithmetic of the regional screens' icon placement and culling,
// kept apart from fonts and textures so that it can be checked as a table.
//
// An icon is placed by its anchor, a screen pixel derived from the city's map
// pixel: the city name is centred on the anchor, the temperature ends 8
// pixels left of it and begins 12 pixels below it, and the picture sits at
// the anchor plus the icon's offset. The box around all of it (texts and the
// whole picture) decides
// culling: an icon is shown only when the whole box lies inside the map
// window, so no icon is ever cut off at the window's edge.
#pragma once

#include <glm/vec2.hpp>

#include "foundation/Text.h"

namespace regional_layout
{

// Width that the box assumes for the picture, right of the anchor plus the
// icon offset, whatever the picture's own width.
inline constexpr float AssumedIconWidth = 75.0f;
// Room kept right of the city name inside the box.
inline constexpr float CityTextRightMargin = 4.0f;
// The temperature's end left of the anchor, and its top below the name's middle.
inline constexpr float TemperatureShiftX = -8.0f;
inline constexpr float TemperatureShiftY = 12.0f;

// Float box: x, y, width, height.
struct Box
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct IconTexts
{
    glm::vec2 cityPosition{0.0f};
    glm::vec2 temperaturePosition{0.0f};
    Box box;
};

// The screen anchor of a city's icon: the city's map pixel relative to the
// view origin, moved onto the screen by the map layer's position, lifted by
// 40 pixels and nudged by the city's own pixel offset. Integer arithmetic.
glm::ivec2 IconAnchor(const glm::vec2& mapLayerPosition, const glm::ivec2& cityMapPixel,
                      const glm::ivec2& viewOrigin, const glm::ivec2& cityOffset);

// Text places and box of an icon at the anchor, from the measured sizes
// (width, height) of the city name and of the temperature; the box also
// covers the picture (one frame of pictureSize at anchor + iconOffset) when
// there is one.
IconTexts LayOutTexts(const glm::vec2& anchor, const glm::vec2& iconOffset, const glm::vec2& citySize,
                      const glm::vec2& temperatureSize, const glm::vec2& pictureSize = glm::vec2(0.0f));

// True when all four corners of the box, truncated to whole pixels, lie in
// the rectangle, both edges included.
bool BoxInsideRect(const Box& box, const IntRect& rect);

} // namespace regional_layout
