// The regional icons' placement and culling arithmetic.
#include "segments/RegionalIconLayout.h"

#include <algorithm>
#include <cmath>

namespace regional_layout
{

namespace
{

// The anchor lies this far above the projected map pixel, so that the name
// sits over the place and the picture and temperature below it.
constexpr int AnchorLift = 40;

} // namespace

glm::ivec2 IconAnchor(const glm::vec2& mapLayerPosition, const glm::ivec2& cityMapPixel,
                      const glm::ivec2& viewOrigin, const glm::ivec2& cityOffset)
{
    // In 64 bits and clamped back: a city far off the map projects to the
    // smallest int, which must not wrap round onto the screen.
    auto clampInt = [](int64_t value) {
        return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    };
    const int64_t x = int64_t(std::trunc(mapLayerPosition.x)) + cityMapPixel.x - viewOrigin.x + cityOffset.x;
    const int64_t y =
        int64_t(std::trunc(mapLayerPosition.y)) + cityMapPixel.y - viewOrigin.y - AnchorLift + cityOffset.y;
    return {clampInt(x), clampInt(y)};
}

IconTexts LayOutTexts(const glm::vec2& anchor, const glm::vec2& iconOffset, const glm::vec2& citySize,
                      const glm::vec2& temperatureSize, const glm::vec2& pictureSize)
{
    const float halfWidth = std::trunc(citySize.x * 0.5f);
    const float halfHeight = std::trunc(citySize.y * 0.5f);

    IconTexts texts;
    texts.cityPosition = glm::vec2(anchor.x - halfWidth, anchor.y - halfHeight);
    texts.temperaturePosition =
        glm::vec2(texts.cityPosition.x + halfWidth - temperatureSize.x + TemperatureShiftX,
                  texts.cityPosition.y + halfHeight + TemperatureShiftY);

    Box& box = texts.box;
    box.x = std::min(texts.cityPosition.x, texts.temperaturePosition.x);
    box.y = texts.cityPosition.y;
    box.width = std::max(anchor.x + iconOffset.x - box.x + AssumedIconWidth,
                         texts.cityPosition.x - box.x + citySize.x + CityTextRightMargin);
    box.height = texts.temperaturePosition.y - texts.cityPosition.y + temperatureSize.y;

    // The picture itself may reach below the temperature or beyond the
    // assumed width: the box covers it whole, so that a kept icon is never
    // cut by the window's edge or drawn over the lower display line.
    if (pictureSize.x > 0.0f && pictureSize.y > 0.0f)
    {
        const glm::vec2 picture = anchor + iconOffset;
        const float right = std::max(box.x + box.width, picture.x + pictureSize.x);
        const float bottom = std::max(box.y + box.height, picture.y + pictureSize.y);
        box.x = std::min(box.x, picture.x);
        box.y = std::min(box.y, picture.y);
        box.width = right - box.x;
        box.height = bottom - box.y;
    }
    return texts;
}

bool BoxInsideRect(const Box& box, const IntRect& rect)
{
    // Truncated in floats first: a box far off the screen must fail the test,
    // not overflow into it.
    auto toInt = [](float value) {
        const float t = std::trunc(value);
        if (!(t >= float(INT32_MIN) && t < float(INT32_MAX)))
            return t > 0.0f ? INT32_MAX : INT32_MIN;
        return static_cast<int32_t>(t);
    };
    const int32_t x0 = toInt(box.x);
    const int32_t y0 = toInt(box.y);
    const int32_t x1 = toInt(box.x + box.width);
    const int32_t y1 = toInt(box.y + box.height);
    for (const glm::ivec2& corner : {glm::ivec2(x0, y0), glm::ivec2(x1, y0), glm::ivec2(x0, y1), glm::ivec2(x1, y1)})
    {
        if (!PointInRect(corner, rect))
            return false;
    }
    return true;
}

} // namespace regional_layout
