// The regional observations screen: the current weather icon and temperature
// of every regional city flagged for observations, on the regional map.
#pragma once

#include <memory>
#include <string>

#include "segments/GraphicalRegionalSegment.h"

class RegionalObs92 : public GraphicalRegionalSegment
{
public:
    RegionalObs92();

    // The map, then the cities' observations (the preview's sample icons in
    // preview).
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    std::string GetName() override;
    std::shared_ptr<Segment> CreateNewDerived() override;
    // The lower display line's data sets and the report of every city on
    // this map.
    void CollectData(DataSetCollection& data) override;
};
