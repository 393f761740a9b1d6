// Moments of the start-up's steps, for finding where the time to the first
// intro frame goes. Each step is marked once by whichever thread does it;
// marking costs a clock read and a short lock, so it is always on.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace startup_timeline
{

using Clock = std::chrono::steady_clock;

// Records that the step ended now. A step marked again keeps both moments.
void Mark(const char* step);

// The steps in the order they were marked, with their moments.
std::vector<std::pair<std::string, Clock::time_point>> Steps();

} // namespace startup_timeline
