// RegionalPreview: the regional map of the configuration windows.
#include "segments/RegionalPreview.h"

RegionalPreview::RegionalPreview()
    : GraphicalRegionalSegment("9209", RegionalViewHeight, "Regional Cities", "Press ESC when done")
{
    // Only the second entry of m_titleColor is changed; the other title colours keep the base
    // class's values.
    m_titleColor[1] = DefaultTextColor;
    // The lower display line and the clock are hidden, and tile caching is switched on.
    m_hideLDL = true;
    m_hideClock = true;
    m_cacheTiles = true;
}

void RegionalPreview::Init(Quorin::RenderManager& renderer, bool preview)
{
    // The base is set up first, then the icon prototypes are built, and only then is the preview
    // filled, asking for observations and forecasts together by OR-ing the two flags.
    GraphicalRegionalSegment::Init(renderer, preview);
    BuildIconPrototypes();
    FillPreview(renderer, CityRegional::FlagObservations | CityRegional::FlagForecast);
}

std::string RegionalPreview::GetName()
{
    return "Regional Preview";
}

std::shared_ptr<Segment> RegionalPreview::CreateNewDerived()
{
    return std::make_shared<RegionalPreview>();
}

// Nothing is added to the collection.
void RegionalPreview::CollectData(DataSetCollection& /*data*/)
{
}
