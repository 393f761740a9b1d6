// The radar map preview of the configuration's "Map Center" window: a current
// radar screen that shows only the map around the home city (no echoes, never
// unavailable), with the banner and the radar logo, so that the user can move
// the map under them. It keeps the radar map's tiles in the data set's tile
// cache, because the window initialises it again at every drag of the offset.
//
// Use: construct once; before each visit of the window clear
// m_logoErrorReported (a logo failure is then reported once more), then
// Init(renderer, false) (with preview true a logo failure is never reported);
// after each edit of the locale's radar map offset narrow the limits with
// ClampOffsetLimits, clamp the offset into them and Init again.
#pragma once

#include <glm/ext/vector_int2.hpp>

#include "segments/RadarSegment.h"

class RadarPreview : public RadarSegment
{
public:
    RadarPreview();

    // xLimits and yLimits are (maximum, minimum) offsets along one axis,
    // narrowed in place so that an offset within them keeps the 640 x 480
    // view inside the radar map around the home city; where no allowed
    // offset can, both close on the allowed offset nearest to the map (never
    // maximum < minimum). Uses the data set bound by Init (the locale's
    // current radar data set before any Init).
    void ClampOffsetLimits(glm::ivec2& xLimits, glm::ivec2& yLimits) const;
};
