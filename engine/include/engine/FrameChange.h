// How long a drawn frame stays as it is. A frame is drawn at a moment t past
// the simulation's last tick; what moves between two ticks (a crawl, a
// scroll, a playing animation) says here up to which moment of the same tick
// its picture stays the same. The main loop draws and presents no new frame
// before a tick runs or that moment passes: under a software renderer an
// unchanged frame costs as much as any other. Main thread only.
//
// A frame drawn after a tick may also look exactly like the frame on show:
// the same quads of the same textures. That holds only while no texture's
// pixels were written in between, which the count of writes tells.
#pragma once

#include <cstdint>

namespace Quorin::FrameChange
{

// A new frame: nothing of it is known to change before the next tick.
void Begin();
// What was just drawn looks the same at every moment up to t past the tick.
// The earliest of the moments given since Begin counts.
void StillUntil(double t);
// That moment; infinity when nothing drawn moves between ticks.
double Until();

// A texture's pixels were written: made, replaced or drawn into.
void TexturesWritten();
// How many times that happened so far.
uint64_t TextureWrites();

} // namespace Quorin::FrameChange
