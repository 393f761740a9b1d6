// A small client of the X server that the display tests (and the
// benchmarks that watch the real program) run under: finds the program's
// window by its title, reads its pixels, and sends it what a user or a
// window manager would (a key press, a click, the close request).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace apptest
{

class X11Client
{
public:
    // Connects to the display named by DISPLAY; IsConnected tells whether
    // that worked.
    X11Client();
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    bool IsConnected() const { return m_display != nullptr; }

    // A mapped top-level window of the process (its _NET_WM_PID) whose
    // title begins with the text; 0 when none. Other programs with the same
    // title may share the display (tests run side by side).
    unsigned long FindWindow(const std::string& titlePrefix, long processId);
    std::string WindowTitle(unsigned long window);
    // The window's _NET_WM_PID, -1 when it has none.
    long WindowProcess(unsigned long window);

    // The window's pixels, RGBA, top row first; false when it cannot be read.
    bool Capture(unsigned long window, int& width, int& height, std::vector<uint8_t>& rgba);
    // The same of a rectangle of the window.
    bool CaptureRect(unsigned long window, int x, int y, int width, int height, std::vector<uint8_t>& rgba);

    // Puts the window above the others (tests side by side on one display
    // open their windows at the same place, and a covered window reads back
    // what covers it).
    void Raise(unsigned long window);
    // WM_DELETE_WINDOW, as a window manager sends it for the close button.
    void RequestClose(unsigned long window);
    // A key press and release of the key symbol, sent to the window.
    void PressKey(unsigned long window, unsigned long keySymbol);
    // A left click at the window's point: the pointer moved there, then the
    // press and the release.
    void Click(unsigned long window, int x, int y);

private:
    ::_XDisplay* m_display = nullptr;
};

} // namespace apptest
