// What a flavor's load drops.
#include "presentation/FlavorArchive.h"

#include <algorithm>

#include "foundation/Log.h"
#include "presentation/Narration.h"

namespace flavor_archive
{

void DropUnplayable(Flavor& flavor)
{
    const auto& catalogue = GetNarrationNames();
    for (size_t layout = 0; layout < Flavor::LayoutCount; ++layout)
    {
        auto& segments = flavor.m_layouts[layout];
        const size_t before = segments.size();
        std::erase(segments, nullptr);
        if (segments.size() != before)
            LogLine("Flavor \"%s\": dropped %zu empty segments from layout %zu", flavor.m_name,
                    before - segments.size(), layout);
        // Init would look the narration up in the archive and fail the
        // whole simulation; the segment plays without one instead.
        for (const std::shared_ptr<Segment>& segment : segments)
        {
            if (catalogue.count(segment->m_narration) != 0)
                continue;
            LogLine("Flavor \"%s\": dropped the unknown narration \"%s\" of a segment in layout %zu",
                    flavor.m_name, segment->m_narration.c_str(), layout);
            segment->m_narration.clear();
        }
    }
}

} // namespace flavor_archive
