// The Flavors section's cached segment previews. The locale sections drop
// the previews of a segment kind whenever they change what that kind shows;
// the stale flag tells the Flavors section to forget its selected catalogue
// entry, so that a preview is rendered anew only when one is chosen again.
// A dropped preview's texture lives until the next frame begins: the frame
// that dropped it may have shown it in its GUI already.
#include "app/Simulator.h"

#include "presentation/SegmentFactory.h"

void Simulator::DropSegmentPreviews(int32_t kind)
{
    m_previewsStale = true;
    const SegmentPrototypeMap& prototypes = SegmentPrototypes();
    const auto found = prototypes.find(kind);
    if (found == prototypes.end())
        return;
    const auto preview = m_segmentPreviews.find(found->second.get());
    if (preview == m_segmentPreviews.end())
        return;
    m_droppedPreviews.push_back(std::move(preview->second));
    m_segmentPreviews.erase(preview);
}

void Simulator::DropAllSegmentPreviews()
{
    m_previewsStale = true;
    for (auto& [prototype, preview] : m_segmentPreviews)
        m_droppedPreviews.push_back(std::move(preview));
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
