// The regional and radar map previews of the configuration window: the
// segments that the map windows draw under their controls, made again
// whenever what they show changed. The regional preview is not part of this
// build yet: the map options window shows its controls over an empty map,
// and every regional city counts as on the map.
#include "MapPreviews.h"

#include "app/Simulator.h"
#include "foundation/Log.h"
#include "segments/RadarPreview.h"

double RegionalMapDistance(GraphicalRegionalSegment& /*view*/, const glm::vec2& /*longLat*/)
{
    return 0.0;
}

void Simulator::InitRegionalPreview()
{
}

void Simulator::InitRadarPreview()
{
    m_radarPreview->Init(m_renderer, false);
}

GraphicalRegionalSegment* Simulator::RegionalMapView()
{
    return nullptr;
}

bool Simulator::RegionalCityOnMap(const CityRegional& /*city*/)
{
    return true;
}

void Simulator::OpenMapOptions()
{
    m_state = AppState::MapOptions;
    LogLine("Init preview seg");
    InitRegionalPreview();
    m_mapPreview = nullptr;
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
