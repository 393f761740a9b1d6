// The cut to the warning flavor: while a warning crawl runs early in a
// presentation, the broadcast keeps its first two segments and then shows
// the local radar, looping, for the time the rest would have taken.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>

class Segment;

using SegmentList = std::list<std::shared_ptr<Segment>>;

// The summed duration in seconds of the segments from index start to the
// end: a Local Update counts its pages, any other text screen three pages,
// every other segment its whole duration. A start at or past the end gives 0.
double SumSegmentDurations(const SegmentList& segments, uint32_t start);

// Seconds the second segment is stretched to when the first one plays and
// the second is not a text screen.
inline constexpr double WarningSecondSegmentSeconds = 22.0;
// A shorter presentation, or fewer segments, is not cut.
inline constexpr double WarningCutMinimumSeconds = 60.0;
inline constexpr size_t WarningCutMinimumSegments = 3;

// Rebuilds segments into [first, second, local radar] while the segment at
// currentIndex (0 or 1) plays, and returns the index of that segment in the
// new list; nothing changes (and nothing is returned) when the list is too
// short or too brief, when the current segment is past the second, or when
// no local radar follows the second segment. The radar takes the rest's
// duration (less what the second segment was stretched by, never below
// zero) and loops.
std::optional<size_t> CutToWarningLayout(SegmentList& segments, size_t currentIndex);
