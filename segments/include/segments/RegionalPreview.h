// The regional map as the configuration windows show it: every regional city
// with a sample icon and temperature, so that the user sees where the icons
// fall while placing the cities. Never part of a flavor; the application
// keeps one, initialises it again after every change of the home city, the
// map offset or the regional cities, and asks it where each city's icon lies
// (FindCityIcon, GetIconPosition, RepositionCityIcon and the map window's
// rectangles of GraphicalRegionalSegment).
//
// Without the lower display line and the clock; the map tiles stay cached
// between initialisations, so dragging the map does not decode them again.
#pragma once

#include <memory>
#include <string>

#include "segments/GraphicalRegionalSegment.h"

class RegionalPreview : public GraphicalRegionalSegment
{
public:
    RegionalPreview();

    // The map and the sample icons, whatever the preview flag.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    std::string GetName() override;
    std::shared_ptr<Segment> CreateNewDerived() override;
    // Nothing: the preview downloads nothing.
    void CollectData(DataSetCollection& data) override;
};
