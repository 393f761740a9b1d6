// How long a drawn frame stays as it is. A frame is drawn at a moment t past
// the simulation's last tick; what moves between two ticks (a crawl, a
// scroll, a playing animation) says here up to which moment of the same tick
// its picture stays the same. The main loop draws and presents no new frame
// before a tick runs or that moment passes: under a software renderer an
// unchanged frame costs as much as any other. Main thread only.
#pragma once

namespace Quorin::FrameChange
{

// A new frame: nothing of it is known to change before the next tick.
void Begin();
// What was just drawn looks the same at every moment up to t past the tick.
// The earliest of the moments given since Begin counts.
void StillUntil(double t);
// That moment; infinity when nothing drawn moves between ticks.
double Until();

} // namespace Quorin::FrameChange
