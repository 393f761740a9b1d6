// RadarPreview: the radar map under the configuration's "Map Center" window.
#include "segments/RadarPreview.h"

#include "feeds/RadarData.h"
#include "foundation/Exceptions.h"
#include "locations/ConfigData.h"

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
    xLimits = x;
    yLimits = y;
}
