// Time-point arithmetic that stops at the ends of the system clock's range
// instead of overflowing.
//
// Times come from settings files and server replies, and an interval from a
// data set's saved form: two of them may lie centuries apart, and their
// difference (or one moved by the interval) does not always fit the clock's
// signed 64-bit nanosecond count, where the plain operators would be
// undefined behaviour. These give the nearest value the clock can hold, so a
// comparison built on them still comes out the right way round.
#pragma once

#include <chrono>
#include <cstdint>
#include <type_traits>

using SaturatingTimePoint = std::chrono::system_clock::time_point;
using SaturatingDuration = SaturatingTimePoint::duration;
static_assert(std::is_same_v<SaturatingDuration::rep, int64_t>, "the system clock must count in 64 bits");

// time + delta, or the clock's first or last instant when that lies beyond.
inline SaturatingTimePoint SaturatingAdd(SaturatingTimePoint time, SaturatingDuration delta)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(time.time_since_epoch().count(), delta.count(), &sum))
        return delta.count() > 0 ? SaturatingTimePoint::max() : SaturatingTimePoint::min();
    return SaturatingTimePoint(SaturatingDuration(sum));
}

// time - delta, likewise.
inline SaturatingTimePoint SaturatingSubtract(SaturatingTimePoint time, SaturatingDuration delta)
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(time.time_since_epoch().count(), delta.count(), &difference))
        return delta.count() < 0 ? SaturatingTimePoint::max() : SaturatingTimePoint::min();
    return SaturatingTimePoint(SaturatingDuration(difference));
}

// later - earlier, or the longest duration of that sign when it does not fit.
inline SaturatingDuration SaturatingDifference(SaturatingTimePoint later, SaturatingTimePoint earlier)
{
    int64_t difference = 0;
    if (__builtin_sub_overflow(later.time_since_epoch().count(), earlier.time_since_epoch().count(), &difference))
        return later > earlier ? SaturatingDuration::max() : SaturatingDuration::min();
    return SaturatingDuration(difference);
}
