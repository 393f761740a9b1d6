/*
 * Collects, between Begin and Until, the earliest moment any drawn thing reports it will next
 * change (infinity if none), and keeps a running count of texture writes.
 */
#include "engine/FrameChange.h"

#include <algorithm>
#include <limits>

namespace Quorin::FrameChange
{

namespace
{

double StillUntilMoment = std::numeric_limits<double>::infinity();
uint64_t TextureWriteCount = 0;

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

void TexturesWritten()
{
    ++TextureWriteCount;
}

uint64_t TextureWrites()
{
    return TextureWriteCount;
}

} // namespace Quorin::FrameChange
