// The local radar loop's frame choice.
#include "segments/RadarAnimation.h"

#include <cmath>

void RadarAnimation::Step(double dt, const std::vector<double>& stepEnds, size_t frameCount, double duration,
                          bool loop)
{
    stepElapsed += dt;
    totalElapsed += dt;

    const uint64_t count = stepEnds.size();
    if (stepIndex < count && totalElapsed > stepEnds[stepIndex])
    {
        // The step that ends here began at the end of the one before: its
        // length runs from this end time to the next one (or to the end of
        // the segment after the last).
        const double begun = stepEnds[stepIndex];
        ++stepIndex;
        stepElapsed = 0.0;
        stepEnd = stepIndex < count ? stepEnds[stepIndex] : duration;
        stepLength = stepEnd - begun;
    }

    if (frameCount == 0)
        frameIndex = 0;
    else if (stepIndex % 2 == 0)
        frameIndex = frameCount - 1;
    else
        frameIndex = SweepFrame(stepElapsed, stepLength, frameCount);

    if (loop && count != 0 && stepIndex == count)
    {
        stepElapsed = 0.0;
        totalElapsed = stepEnds[0] - restartOffset;
        stepIndex = 0;
    }
}

double RadarAnimation::RestartOffsetFor(const std::vector<double>& stepEnds)
{
    if (stepEnds.size() >= 3)
        return stepEnds[2] - stepEnds[1];
    if (!stepEnds.empty())
        return stepEnds[0];
    return 0.0;
}

uint64_t RadarAnimation::SweepFrame(double stepElapsed, double stepLength, size_t frameCount)
{
    if (frameCount == 0)
        return 0;
    const uint64_t newest = frameCount - 1;
    if (!(stepLength > 0.0))
        return newest;
    double share = stepElapsed / stepLength;
    // Also catches a share that is not a number: the cast below would not
    // be defined for it.
    if (!(share > 0.0))
        share = 0.0;
    if (share > 1.0)
        share = 1.0;
    const uint64_t index = static_cast<uint64_t>(std::trunc(share * static_cast<double>(newest)));
    return index < newest ? index : newest;
}
