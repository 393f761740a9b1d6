// The Flavors section's cached segment previews. The locale sections drop
// the previews of a segment kind whenever they change what that kind shows;
// the stale flag tells the Flavors section to forget its selected catalogue
// entry, so that a preview is rendered anew only when one is chosen again.
#include "app/Simulator.h"

#include "presentation/SegmentFactory.h"

void Simulator::DropSegmentPreviews(int32_t kind)
{
    m_previewsStale = true;
    const SegmentPrototypeMap& prototypes = SegmentPrototypes();
    const auto found = prototypes.find(kind);
    if (found != prototypes.end())
        m_segmentPreviews.erase(found->second.get());
}

void Simulator::DropAllSegmentPreviews()
{
    m_previewsStale = true;
    m_segmentPreviews.clear();
}

void Simulator::DropRegionalPreviews()
{
    DropSegmentPreviews(segment_key::RegionalForecast);
    DropSegmentPreviews(segment_key::RegionalObservations);
}

void Simulator::DropRadarPreviews()
{
    DropSegmentPreviews(segment_key::CurrentRadar);
    DropSegmentPreviews(segment_key::LocalRadar);
}
