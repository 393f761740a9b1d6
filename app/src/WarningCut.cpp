#include "app/WarningCut.h"

#include <algorithm>
#include <iterator>

#include "presentation/NWS_Segment.h"
#include "presentation/Segment.h"
#include "segments/LocalUpdate.h"
#include "segments/RadarSegment.h"

namespace
{

// Whole duration of a segment that is not a text screen.
constexpr int WholeDuration = -1;
constexpr int TextScreenPages = 3;

int CountedPages(Segment& segment)
{
    if (const auto* update = dynamic_cast<const LocalUpdate*>(&segment))
        return static_cast<int>(update->m_pageCount);
    if (dynamic_cast<const NWS_Segment*>(&segment) != nullptr)
        return TextScreenPages;
    return WholeDuration;
}

} // namespace

double SumSegmentDurations(const SegmentList& segments, uint32_t start)
{
    double total = 0.0;
    if (start >= segments.size())
        return total;
    for (auto it = std::next(segments.begin(), start); it != segments.end(); ++it)
        total += (*it)->GetDuration(CountedPages(**it));
    return total;
}

std::optional<size_t> CutToWarningLayout(SegmentList& segments, size_t currentIndex)
{
    if (segments.size() < WarningCutMinimumSegments || SumSegmentDurations(segments, 0) < WarningCutMinimumSeconds)
        return std::nullopt;
    if (currentIndex > 1)
        return std::nullopt;

    // The radar is looked for after the two kept segments only: the first or
    // the second one would otherwise appear twice in the new list.
    std::shared_ptr<RadarSegment> radar;
    for (auto it = std::next(segments.begin(), 2); it != segments.end() && radar == nullptr; ++it)
    {
        auto candidate = std::dynamic_pointer_cast<RadarSegment>(*it);
        if (candidate != nullptr && !candidate->m_curRadar)
            radar = candidate;
    }
    if (radar == nullptr)
        return std::nullopt;

    const std::shared_ptr<Segment> first = segments.front();
    const std::shared_ptr<Segment> second = *std::next(segments.begin());
    const double rest = SumSegmentDurations(segments, 2);
    if (currentIndex == 0 && dynamic_cast<const NWS_Segment*>(second.get()) == nullptr)
    {
        // The second segment grows to 22 s and the radar gives that time
        // back; a rest too short for it leaves the radar no time, not less.
        // A screen of a fixed time of its own (the travel forecast) keeps
        // it, and the radar then gives back nothing.
        const double secondDuration = second->GetDuration(WholeDuration);
        second->m_duration = WarningSecondSegmentSeconds;
        const double gained = second->GetDuration(WholeDuration) - secondDuration;
        radar->m_duration = std::max(0.0, rest - gained);
    }
    else
    {
        radar->m_duration = rest;
    }
    radar->SetLoop(true);

    segments = {first, second, radar};
    return currentIndex;
}
