/*
 * Records named start-up steps with their times from any thread under one mutex; Steps returns a
 * copy with the names as strings, so callers never hold the lock.
 */
#include "app/StartUpTimeline.h"

#include <mutex>

namespace startup_timeline
{

namespace
{

std::mutex g_mutex;
std::vector<std::pair<const char*, Clock::time_point>> g_steps;

} // namespace

void Mark(const char* step)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_steps.emplace_back(step, now);
}

std::vector<std::pair<std::string, Clock::time_point>> Steps()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return {g_steps.begin(), g_steps.end()};
}

} // namespace startup_timeline
