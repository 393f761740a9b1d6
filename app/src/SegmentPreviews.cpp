// The Flavors section's cached segment previews. The locale sections drop
// the previews of a segment kind whenever they change what that kind shows;
// the stale flag tells the Flavors section to render its selected preview
// anew. No preview is cached in this version, so only the flag is kept.
#include "app/Simulator.h"

void Simulator::DropSegmentPreviews(int32_t /*kind*/)
{
    m_previewsStale = true;
}

void Simulator::DropAllSegmentPreviews()
{
    m_previewsStale = true;
}
