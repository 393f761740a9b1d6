// RadarPreview: the radar map under the configuration's "Map Center" window.
#include "segments/RadarPreview.h"

#include "feeds/RadarData.h"
#include "foundation/Exceptions.h"
#include "locations/ConfigData.h"

namespace
{

// A home so near the map's edge, or off it (a home in Hawaii is in a forecast
// zone but not on the radar map), that no allowed offset keeps the view on the
// map narrows the limits past each other, and an offset clamped into them
// would be undefined. They then close on the allowed offset nearest to the
// map.
glm::ivec2 NonEmpty(glm::ivec2 narrowed, glm::ivec2 allowed)
{
    if (narrowed.y <= narrowed.x)
        return narrowed;
    const int nearest = narrowed.y > allowed.y ? narrowed.x : narrowed.y;
    return glm::ivec2(nearest, nearest);
}

} // namespace

RadarPreview::RadarPreview() : RadarSegment(true)
{
    // After ResetState, which clears it.
    m_radarPreview = true;
}

void RadarPreview::ClampOffsetLimits(glm::ivec2& xLimits, glm::ivec2& yLimits) const
{
    const RadarData* radar = m_radar.get();
    if (radar == nullptr && Config != nullptr)
        radar = Config->m_currentRadar.get();
    if (radar == nullptr)
        throw ZephraException("RadarPreview::ClampOffsetLimits: no radar data set (no locale)");
    const auto [x, y] = radar->ClampOffset(xLimits, yLimits);
    xLimits = NonEmpty(x, xLimits);
    yLimits = NonEmpty(y, yLimits);
}
