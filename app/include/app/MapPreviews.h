// The configuration window's use of the regional map: how far a place lies
// from the part of the map that the regional screens show.
#pragma once

#include <glm/vec2.hpp>

class GraphicalRegionalSegment;

// The Euclidean distance in map pixels from the place's map pixel (raised by
// the icons' 40 pixels) to the map's inset view; 0 inside it.
double RegionalMapDistance(GraphicalRegionalSegment& view, const glm::vec2& longLat);
