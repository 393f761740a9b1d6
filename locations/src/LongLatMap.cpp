/*
 * Converts longitude/latitude to pixel positions on a map picture. A position is first mapped
 * linearly between the top-left and bottom-right corners, then each axis is scaled by a correction
 * factor. The factor is interpolated from tables that BuildCorrectionTables derives from
 * calibration points. Calibrations must all be added before BuildCorrectionTables runs, because
 * the tables are only rebuilt there.
 */
#include "locations/LongLatMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <re2/re2.h>

#include "foundation/Exceptions.h"
#include "foundation/Text.h"

namespace {

// Nearest integer, halves away from zero; the smallest int when the value
// does not fit.
int RoundToInt(float value)
{
    const double rounded = std::round(static_cast<double>(value));
    if (!(rounded >= static_cast<double>(std::numeric_limits<int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

} // namespace

LongLatMap::LongLatMap(const glm::ivec2& size, const glm::vec2& topLeft, const glm::vec2& bottomRight)
    : m_width(size.x), m_height(size.y), m_topLeft(topLeft), m_bottomRight(bottomRight)
{
}

void LongLatMap::AddLongitudeCalibration(const Pair& point)
{
    m_lonCalibration.push_back(point);
}

void LongLatMap::AddLatitudeCalibration(const Pair& point)
{
    m_latCalibration.push_back(point);
}

// Rebuilds both tables from scratch out of every calibration point added so far. Each entry stores
// the known pixel divided by the linear pixel for the same coordinate. Entries keep the order the
// points were added in, and CorrectionFactor's binary search needs that order to be ascending in
// the coordinate.
void LongLatMap::BuildCorrectionTables()
{
    m_latCorrection.clear();
    for (const Pair& point : m_latCalibration)
    {
        const float linear = LinearPixel(glm::vec2(0.0f, point.first)).y;
        m_latCorrection.emplace_back(point.first, point.second / linear);
    }
    m_lonCorrection.clear();
    for (const Pair& point : m_lonCalibration)
    {
        const float linear = LinearPixel(glm::vec2(point.first, 0.0f)).x;
        m_lonCorrection.emplace_back(point.first, point.second / linear);
    }
}

glm::vec2 LongLatMap::LinearPixel(const glm::vec2& longLat) const
{
    // Each step in float, in this order: the maps' pictures were drawn with
    // exactly this arithmetic.
    const float dx = longLat.x - m_topLeft.x;
    // Example with topLeft (-130, 50), bottomRight (-60, 20) and width 7000: longitude -95 gives
    // dx 35, span 70, fraction 0.5 and x 3500. The latitude span is -30, so a higher latitude
    // gives a smaller y.
    const float spanX = m_bottomRight.x - m_topLeft.x;
    const float fractionX = dx / spanX;
    const float x = fractionX * static_cast<float>(m_width);
    const float dy = longLat.y - m_topLeft.y;
    const float spanY = m_bottomRight.y - m_topLeft.y;
    const float fractionY = dy / spanY;
    const float y = fractionY * static_cast<float>(m_height);
    return {x, y};
}

float LongLatMap::CorrectionFactor(const std::vector<Pair>& table, float v)
{
    if (table.empty())
        return 1.0f;
    // Finds the first entry whose coordinate is above v. When v equals an entry exactly, that
    // entry becomes `previous`, the step is 0 and its own factor is returned.
    const auto next = std::upper_bound(table.begin(), table.end(), v,
                                       [](float value, const Pair& entry) { return value < entry.first; });
    // Outside the table the nearest end factor is held constant rather than extrapolated.
    if (next == table.begin())
        return table.front().second;
    if (next == table.end())
        return table.back().second;
    const Pair& previous = *(next - 1);
    const float step = (next->second - previous.second) * (v - previous.first);
    // Example with entries (10, 1.0) and (20, 1.2): v 15 gives 1.0 + (0.2 × 5) / 10 = 1.1.
    return previous.second + step / (next->first - previous.first);
}

glm::vec2 LongLatMap::CorrectedPixel(const glm::vec2& longLat) const
{
    glm::vec2 pixel = LinearPixel(longLat);
    if (!m_lonCorrection.empty())
        pixel.x = pixel.x * CorrectionFactor(m_lonCorrection, longLat.x);
    if (!m_latCorrection.empty())
        pixel.y = pixel.y * CorrectionFactor(m_latCorrection, longLat.y);
    return pixel;
}

glm::ivec2 LongLatMap::LongLatToPixel(const glm::vec2& longLat) const
{
    const glm::vec2 pixel = CorrectedPixel(longLat);
    return {RoundToInt(pixel.x), RoundToInt(pixel.y)};
}

glm::vec2 LongLatMap::StringToVec(const std::string& longitude, const std::string& latitude)
{
    // Accepts only an optional minus, one to three digits, a dot and one to thirty digits. The
    // whole string must match, so "45" and "+45.0" are both rejected.
    static const RE2 pattern("(-?\\d{1,3}\\.\\d{1,30})");
    glm::vec2 result(0.0f);
    if (!RE2::FullMatch(longitude, pattern) || !StringToFloat(longitude, result.x))
        throw ZephraException("LongLatMap::StringToVec: Invalid longitude value: " + longitude);
    if (!RE2::FullMatch(latitude, pattern) || !StringToFloat(latitude, result.y))
        throw ZephraException("LongLatMap::StringToVec: Invalid latitude value: " + latitude);
    return result;
}
