// The local radar loop's frame choice as tables: the holds and sweeps of a
// flavor's step end times, the strict step rule, one step per call, looping,
// and frame indices that stay inside the frames for edited lists with equal,
// falling or overrunning end times.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "segments/RadarAnimation.h"

namespace
{

constexpr double Tick = 1.0 / 32.0;
constexpr size_t Frames = 6;
constexpr uint64_t Newest = Frames - 1;
const std::vector<double> Timings{2.0, 6.0, 8.0, 12.0};
constexpr double Duration = 16.0;

struct Sample
{
    double at;      // seconds into the showing, a whole number of ticks
    uint64_t frame; // the frame shown then
    uint64_t step;  // the step index then
};

// Runs the loop in ticks and checks each sample when its moment is reached.
void Play(const std::vector<double>& timings, size_t frames, double duration, bool loop,
          const std::vector<Sample>& samples)
{
    RadarAnimation animation;
    animation.restartOffset = RadarAnimation::RestartOffsetFor(timings);
    int64_t ticks = 0;
    for (const Sample& sample : samples)
    {
        const int64_t until = std::llround(sample.at / Tick);
        while (ticks < until)
        {
            animation.Step(Tick, timings, frames, duration, loop);
            ++ticks;
        }
        EXPECT_EQ(animation.frameIndex, sample.frame) << "at " << sample.at;
        EXPECT_EQ(animation.stepIndex, sample.step) << "at " << sample.at;
        EXPECT_LT(animation.frameIndex, std::max<size_t>(frames, 1)) << "at " << sample.at;
    }
}

} // namespace

TEST(RadarAnimation, HoldsTheNewestAndSweepsBetweenTheEndTimes)
{
    // Newest until 2 s, oldest to newest until 6 s, newest until 8 s, sweep
    // until 12 s, newest to the end. A step is taken only once the total
    // exceeds its end time: at exactly 2 s and 6 s the old step continues.
    Play(Timings, Frames, Duration, false,
         {
             {1.0, Newest, 0},
             {2.0, Newest, 0},
             {2.0 + Tick, 0, 1},
             {4.0, 2, 1},              // 1.96875 s of 4: share 0.49
             {6.0, 4, 1},              // 3.96875 s of 4: share 0.99
             {6.0 + Tick, Newest, 2},
             {8.0, Newest, 2},
             {8.0 + Tick, 0, 3},
             {10.0 + Tick, 2, 3},
             {12.0 + Tick, Newest, 4},
             {15.0, Newest, 4},
             {17.0, Newest, 4},        // past the duration: stays in the final step
         });
}

TEST(RadarAnimation, LoopingHoldsAsLongAsTheSecondHoldThenSweepsAgain)
{
    // After 12 s the loop starts over at T[0] - (T[2] - T[1]) = 0: the newest
    // frame for 2 s (as from 6 to 8 s), then the sweep resumes.
    Play(Timings, Frames, Duration, true,
         {
             {12.0, 4, 3},
             {12.0 + Tick, Newest, 0},
             {14.0 + Tick, Newest, 0},
             {14.0 + 2 * Tick, 0, 1},
             {18.0 + Tick, 4, 1},
             {18.0 + 2 * Tick, Newest, 2},
         });

    // With fewer than three end times the restart offset is T[0]: the first
    // hold after a restart lasts T[0] again.
    const std::vector<double> two{3.0, 5.0};
    EXPECT_EQ(RadarAnimation::RestartOffsetFor(two), 3.0);
    Play(two, Frames, 10.0, true,
         {
             {3.0 + Tick, 0, 1},
             {5.0 + Tick, Newest, 0}, // 5 s passed T[1]: restart at total 0
             {8.0 + Tick, Newest, 0},
             {8.0 + 2 * Tick, 0, 1},
         });
}

TEST(RadarAnimation, RestartOffsets)
{
    EXPECT_EQ(RadarAnimation::RestartOffsetFor({}), 0.0);
    EXPECT_EQ(RadarAnimation::RestartOffsetFor({4.0}), 4.0);
    EXPECT_EQ(RadarAnimation::RestartOffsetFor({4.0, 9.0}), 4.0);
    EXPECT_EQ(RadarAnimation::RestartOffsetFor({2.0, 6.0, 8.0, 12.0}), 2.0);
}

TEST(RadarAnimation, OneFrameNoTimesAndOneStepPerCall)
{
    // A single frame is shown throughout, sweeps included.
    Play(Timings, 1, Duration, false, {{1.0, 0, 0}, {3.0, 0, 1}, {9.0, 0, 3}, {15.0, 0, 4}});
    // Without end times the newest frame is shown throughout.
    Play({}, Frames, Duration, true, {{0.5, Newest, 0}, {15.0, Newest, 0}});

    // A long stall takes one step, not all that it passed.
    RadarAnimation animation;
    animation.Step(10.0, Timings, Frames, Duration, false);
    EXPECT_EQ(animation.stepIndex, 1u);
    EXPECT_EQ(animation.frameIndex, 0u);
    EXPECT_EQ(animation.stepLength, 4.0);
    animation.Step(Tick, Timings, Frames, Duration, false);
    EXPECT_EQ(animation.stepIndex, 2u);
}

TEST(RadarAnimation, EditedTimesKeepTheFrameInsideTheList)
{
    struct Case
    {
        const char* what;
        std::vector<double> timings;
        double duration;
    };
    const Case cases[] = {
        {"equal end times (a step of zero length)", {2.0, 2.0, 8.0}, 16.0},
        {"falling end times (a negative step)", {6.0, 2.0, 9.0, 3.0}, 16.0},
        {"a last end time past the duration", {2.0, 6.0, 8.0, 20.0}, 16.0},
        {"a final sweep that the showing overruns", {2.0}, 4.0},
        {"negative and zero times", {-3.0, 0.0, 0.0}, 5.0},
    };
    for (const Case& c : cases)
    {
        for (const bool loop : {false, true})
        {
            RadarAnimation animation;
            animation.restartOffset = RadarAnimation::RestartOffsetFor(c.timings);
            for (int tick = 0; tick < 32 * 25; ++tick)
            {
                animation.Step(Tick, c.timings, Frames, c.duration, loop);
                ASSERT_LE(animation.frameIndex, Newest) << c.what << (loop ? ", looping" : "") << ", tick " << tick;
            }
        }
    }

    // The zero-length step shows where a sweep would end.
    RadarAnimation animation;
    for (int tick = 0; tick < 65; ++tick)
        animation.Step(Tick, {2.0, 2.0, 8.0}, Frames, 16.0, false);
    EXPECT_EQ(animation.stepIndex, 1u);
    EXPECT_EQ(animation.stepLength, 0.0);
    EXPECT_EQ(animation.frameIndex, Newest);
}

TEST(RadarAnimation, SweepFrames)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double elapsed;
        double length;
        size_t frames;
        uint64_t frame;
    };
    const Case cases[] = {
        {0.0, 4.0, 6, 0},     {0.79, 4.0, 6, 0},  {0.8, 4.0, 6, 1},   {3.99, 4.0, 6, 4},
        {4.0, 4.0, 6, 5},     {9.0, 4.0, 6, 5},   {-1.0, 4.0, 6, 0},  {1.0, 0.0, 6, 5},
        {1.0, -4.0, 6, 5},    {nan, 4.0, 6, 0},   {1.0, nan, 6, 5},   {inf, 4.0, 6, 5},
        {2.0, 4.0, 1, 0},     {2.0, 4.0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RadarAnimation::SweepFrame(c.elapsed, c.length, c.frames), c.frame)
            << c.elapsed << " of " << c.length << " over " << c.frames;
}
