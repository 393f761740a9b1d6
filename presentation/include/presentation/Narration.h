// The narration catalogue: every recorded voice-over that a segment may play
// near its start, by id (also the sound's name in the asset archive, under
// "Audio/") with the name shown to the user. The empty id, "None", stands for
// no narration. An id reads "_" era "_" recording set "_" kind code, with an
// optional last digit; the kind code names the segment kind it was recorded
// for ("CC", "CR", "LR", "LF", "EF", "RF", "RO", "AL", "OL", "TF", "LU").
//
// The start rule and the volume are Segment's (Segment::Update,
// Segment::SetNarrationVolume); loading the sound is Segment::Init's.
#pragma once

#include <map>
#include <string>

// The catalogue in ascending byte order of the id, built on the first call
// and kept for the life of the process. Main thread only.
const std::map<std::string, std::string>& GetNarrationNames();

// The narration start window and margins of the start rule, in seconds.
namespace narration_rule
{
// A narration starts in the first tick after this much of a showing...
// (the single-precision value, widened: 0.699999988...)
inline constexpr float StartAfter = 0.7f;
// ...and no later than this after it.
inline constexpr double StartWindow = 0.2;
// It must end at least this long before the segment ends.
inline constexpr double EndMargin = 0.5;
} // namespace narration_rule
