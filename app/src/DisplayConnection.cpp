// The end of the connection to the X server: the server gone (the session
// ended, Xvfb killed) or the program's client killed by the window manager.
// Xlib then calls its I/O error handler and ends the process with exit()
// there and then, without unwinding: the Simulator is never destroyed, and
// its download thread runs on while the process's static objects are
// destroyed. The feeds' static transfers wait in their destructors for the
// batch the thread is pumping, up to a transfer's eighteen-second limit, with
// the window gone, the sound playing on and the single-instance lock held,
// and are then destroyed under the thread. The handler here stops the thread
// first, as a close stops it, and leaves the rest to Xlib's own handler: the
// same message on the standard error stream and the same exit status 1.
#include "app/Simulator.h"

#include "foundation/Log.h"

// Last: the X headers' macros (None, Bool, Status) are not for the headers
// above.
#include <X11/Xlib.h>

namespace
{

// The Simulator whose thread is stopped, and the handler that was there
// before it was watched (Xlib's default, which ends the process).
Simulator* g_watched = nullptr;
XIOErrorHandler g_previousHandler = nullptr;

int OnConnectionLost(Display* display)
{
    if (g_watched != nullptr)
    {
        LogLine("The connection to the X server was lost; stopping the downloads");
        g_watched->StopDownloadThread();
    }
    return g_previousHandler != nullptr ? g_previousHandler(display) : 0;
}

} // namespace

void Simulator::WatchDisplayConnection()
{
    if (g_watched == nullptr)
        g_previousHandler = XSetIOErrorHandler(&OnConnectionLost);
    g_watched = this;
}

void Simulator::StopWatchingDisplayConnection()
{
    if (g_watched != this)
        return;
    XSetIOErrorHandler(g_previousHandler);
    g_watched = nullptr;
    g_previousHandler = nullptr;
}
