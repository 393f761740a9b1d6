/*
 * Uses Xlib to find the program's top-level window by title prefix and _NET_WM_PID, to read its
 * pixels as 8-bit RGBA, and to send it synthetic events. The constructor opens the display named
 * by DISPLAY and installs an error handler for the whole process that ignores every X error, so
 * calls on vanished windows fail quietly. FindWindow walks the root's children through WindowTitle
 * and WindowProcess; Capture sizes the window and hands over to CaptureRect.
 */
#include "X11Client.h"

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace apptest
{

namespace
{

// A window that goes away while it is looked at is no failure of the test.
int IgnoreErrors(Display*, XErrorEvent*)
{
    // Returning 0 lets Xlib carry on instead of exiting; the failing request returns its failure
    // value to its caller.
    return 0;
}

int ShiftOf(unsigned long mask)
{
    int shift = 0;
    // Counts trailing zero bits: mask 0xF800 gives 11 and 0xFF0000 gives 16, while 0 gives 0.
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

X11Client::X11Client()
{
    m_display = XOpenDisplay(nullptr);
    if (m_display != nullptr)
        XSetErrorHandler(IgnoreErrors);
}

X11Client::~X11Client()
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

std::string X11Client::WindowTitle(unsigned long window)
{
    char* name = nullptr;
    std::string title;
    if (XFetchName(m_display, window, &name) != 0 && name != nullptr)
    {
        title = name;
        XFree(name);
    }
    return title;
}

long X11Client::WindowProcess(unsigned long window)
{
    // With only_if_exists set to True, None comes back when no client has interned the atom, in
    // which case no window can carry it.
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Asks for one 32-bit CARDINAL; Xlib hands format-32 data back as an array of long even where
    // long is 64 bits, hence the read as long.
    if (XGetWindowProperty(m_display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && count == 1 && format == 32)
    {
        pid = *reinterpret_cast<long*>(data);
    }
    // Freed whatever the checks found, since XGetWindowProperty may allocate data even when the
    // property is of another type.
    if (data != nullptr)
        XFree(data);
    return pid;
}

unsigned long X11Client::FindWindow(const std::string& titlePrefix, long processId)
{
    if (m_display == nullptr)
        return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the root's direct children are examined, so only top-level windows as the server stacks
    // them can match.
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) == 0)
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        // A window that vanished fails here, its error ignored by the handler, and is skipped like
        // an unmapped one.
        if (XGetWindowAttributes(m_display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        // rfind(prefix, 0) == 0 is a prefix test, so an empty prefix matches any title; the loop
        // stops at the first window that also has the process id.
        if (WindowTitle(children[i]).rfind(titlePrefix, 0) == 0 && WindowProcess(children[i]) == processId)
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

void X11Client::Raise(unsigned long window)
{
    if (m_display == nullptr)
        return;
    XRaiseWindow(m_display, window);
    // XSync waits until the server has applied the raise, so a capture that follows sees the
    // window on top.
    XSync(m_display, False);
}

bool X11Client::Capture(unsigned long window, int& width, int& height, std::vector<uint8_t>& rgba)
{
    XWindowAttributes attributes;
    if (m_display == nullptr || XGetWindowAttributes(m_display, window, &attributes) == 0)
        return false;
    if (!CaptureRect(window, 0, 0, attributes.width, attributes.height, rgba))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool X11Client::CaptureRect(unsigned long window, int x, int y, int width, int height, std::vector<uint8_t>& rgba)
{
    if (m_display == nullptr || width <= 0 || height <= 0)
        return false;
    XImage* image = XGetImage(m_display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Each channel scaled to 8 bits, whatever the screen's depth gives it.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        // The channel's bits are shifted down and scaled to 0..255: a 16-bit red mask of 0xF800
        // gives shift 11 and full 31, so 31 becomes 255 and 16 becomes 131; an 8-bit mask passes
        // through unchanged.
        const int shift = ShiftOf(mask);
        const unsigned long full = mask >> shift;
        return static_cast<uint8_t>(full == 0 ? 0 : ((pixel & mask) >> shift) * 255u / full);
    };
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            const unsigned long pixel = XGetPixel(image, column, row);
            uint8_t* out =
                &rgba[(static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
            // Alpha is always 255, since X pixels carry none.
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return true;
}

void X11Client::RequestClose(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // A ClientMessage of type WM_PROTOCOLS with WM_DELETE_WINDOW in l[0] is the close request that
    // ICCCM defines.
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

void X11Client::PressKey(unsigned long window, unsigned long keySymbol)
{
    XEvent event{};
    event.xkey.display = m_display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(m_display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    // The key symbol is mapped through the server's current keymap; a symbol with no key gives
    // keycode 0.
    event.xkey.keycode = XKeysymToKeycode(m_display, keySymbol);
    event.xkey.type = KeyPress;
    XSendEvent(m_display, window, True, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    XSendEvent(m_display, window, True, KeyReleaseMask, &event);
    XFlush(m_display);
}

void X11Client::Click(unsigned long window, int x, int y)
{
    // The GUI asks the server where the pointer is: it goes there first.
    XWarpPointer(m_display, None, window, 0, 0, 0, 0, x, y);
    XSync(m_display, False);
    // The pauses give the program frames in which to see the pointer move before the press, and
    // the press before the release.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XEvent event{};
    event.xbutton.display = m_display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(m_display);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
    event.xbutton.button = Button1;
    event.xbutton.type = ButtonPress;
    XSendEvent(m_display, window, True, ButtonPressMask, &event);
    XFlush(m_display);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    event.xbutton.type = ButtonRelease;
    // The release carries Button1Mask because the button was still down before it, as a real
    // release reports.
    event.xbutton.state = Button1Mask;
    XSendEvent(m_display, window, True, ButtonReleaseMask, &event);
    XFlush(m_display);
}

} // namespace apptest
