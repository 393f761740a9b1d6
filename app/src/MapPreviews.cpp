// The regional and radar map previews of the configuration window: the
// segments that the map windows draw under their controls, made again
// whenever what they show changed.
#include "app/MapPreviews.h"

#include <cmath>

#include "app/Simulator.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "segments/RadarPreview.h"
#include "segments/RegionalPreview.h"

namespace
{

// A city's name and picture stand above its map point: the finder measures
// from where the icon would be seen.
constexpr int IconRise = 40;

} // namespace

double RegionalMapDistance(GraphicalRegionalSegment& view, const glm::vec2& longLat)
{
    glm::ivec2 point = view.ProjectToMap(longLat);
    point.y -= IconRise;
    const glm::dvec2 d(RectDistance(point, view.GetInsetViewRect()));
    return std::sqrt(d.x * d.x + d.y * d.y);
}

void Simulator::InitRegionalPreview()
{
    m_regionalPreview->Init(m_renderer, false);
    m_regionalPreviewReady = true;
}

void Simulator::InitRadarPreview()
{
    m_radarPreview->Init(m_renderer, false);
}

GraphicalRegionalSegment* Simulator::RegionalMapView()
{
    return m_regionalPreviewReady ? m_regionalPreview.get() : nullptr;
}

bool Simulator::RegionalCityOnMap(const CityRegional& city)
{
    return m_regionalPreviewReady && m_regionalPreview->FindCityIcon(&city) != nullptr;
}

void Simulator::OpenMapOptions()
{
    m_state = AppState::MapOptions;
    LogLine("Init preview seg");
    InitRegionalPreview();
    m_mapPreview = m_regionalPreview.get();
}

void Simulator::OpenRadarMapCenter()
{
    // A logo that fails is reported again at every visit.
    m_radarPreview->m_logoErrorReported = false;
    InitRadarPreview();
    m_mapPreview = m_radarPreview.get();
    m_state = AppState::RadarMapCenter;
}

void Simulator::NarrowRadarOffsetLimits(glm::ivec2& xLimits, glm::ivec2& yLimits)
{
    m_radarPreview->ClampOffsetLimits(xLimits, yLimits);
}
