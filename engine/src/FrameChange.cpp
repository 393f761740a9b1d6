#include "engine/FrameChange.h"

#include <algorithm>
#include <limits>

namespace Quorin::FrameChange
{

namespace
{

double StillUntilMoment = std::numeric_limits<double>::infinity();

} // namespace

void Begin()
{
    StillUntilMoment = std::numeric_limits<double>::infinity();
}

void StillUntil(double t)
{
    StillUntilMoment = std::min(StillUntilMoment, t);
}

double Until()
{
    return StillUntilMoment;
}

} // namespace Quorin::FrameChange
