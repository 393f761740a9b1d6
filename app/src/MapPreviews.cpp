// The regional and radar map previews of the configuration window. The
// preview segments are not part of this build yet: the map windows show
// their controls over an empty map, and every city counts as on the map.
#include "MapPreviews.h"

#include "app/Simulator.h"
#include "foundation/Log.h"

double RegionalMapDistance(GraphicalRegionalSegment& /*view*/, const glm::vec2& /*longLat*/)
{
    return 0.0;
}

void Simulator::InitRegionalPreview()
{
}

void Simulator::InitRadarPreview()
{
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
    InitRadarPreview();
    m_mapPreview = nullptr;
    m_state = AppState::RadarMapCenter;
}

void Simulator::NarrowRadarOffsetLimits(glm::ivec2& /*xLimits*/, glm::ivec2& /*yLimits*/)
{
}
