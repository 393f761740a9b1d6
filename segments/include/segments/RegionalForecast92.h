// The regional forecast screen: the icon and forecast high of the next
// forecast period of every regional city flagged for forecasts, on the
// regional map, with the period's name as the second title line.
#pragma once

#include <memory>
#include <string>

#include "segments/GraphicalRegionalSegment.h"

class RegionalForecast92 : public GraphicalRegionalSegment
{
public:
    RegionalForecast92();

    // The map, then the cities' forecasts (in preview the sample icons under
    // today's weekday name).
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    std::string GetName() override;
    std::shared_ptr<Segment> CreateNewDerived() override;
    // The lower display line's data sets, which this screen shows too, and
    // the forecast of every city on this map.
    void CollectData(DataSetCollection& data) override;
};
