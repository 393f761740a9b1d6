// The local radar loop's timing: which of the loop's composed frames is on
// screen at a given moment of the showing. Pure arithmetic over the step end
// times of the running flavor (FrameTimings), the number of frames and the
// segment's duration; no textures are touched here, so the choice can be
// checked as a table without a window.
//
// The loop holds the newest frame during the even steps and sweeps from the
// oldest frame to the newest during the odd ones: with end times [2, 6, 8, 12]
// and 16 s it holds until 2 s, sweeps until 6 s, holds until 8 s, sweeps until
// 12 s and holds to the end. Looping restarts it after the last end time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorin
{
class GLTexture;
}

struct RadarAnimation
{
    // The frame on screen: a non-owning pointer into the segment's frames.
    const Quorin::GLTexture* currentFrame = nullptr;
    // Seconds since the current step began.
    double stepElapsed = 0.0;
    double totalElapsed = 0.0;
    double stepEnd = 0.0;
    double stepLength = 0.0;
    // Subtracted from the first end time when a looping radar starts over,
    // so that its first hold lasts as long as the second hold of a pass.
    double restartOffset = 0.0;
    // Into the frames, oldest first; meaningless without frames.
    uint64_t frameIndex = 0;
    uint64_t stepIndex = 0;

    // Advances by dt seconds over a loop of frameCount frames: takes at most
    // one step (only once the total time exceeds the step's end time
    // strictly), chooses the frame index and, with loop set, starts over
    // after the last end time. Does not touch currentFrame.
    void Step(double dt, const std::vector<double>& stepEnds, size_t frameCount, double duration, bool loop);

    // The restart offset for these end times: t2 - t1 with three or more,
    // else t0; 0 without any.
    static double RestartOffsetFor(const std::vector<double>& stepEnds);

    // The frame of a sweep stepElapsed seconds into a step of stepLength
    // seconds: trunc(share x (frameCount - 1)), always inside the frames. A
    // step without length (equal or falling end times in an edited flavor)
    // has nothing to sweep over and shows where a sweep ends, the newest
    // frame.
    static uint64_t SweepFrame(double stepElapsed, double stepLength, size_t frameCount);
};
