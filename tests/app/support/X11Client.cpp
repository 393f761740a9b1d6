#include "X11Client.h"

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
    return 0;
}

int ShiftOf(unsigned long mask)
{
    int shift = 0;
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
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(m_display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && count == 1 && format == 32)
    {
        pid = *reinterpret_cast<long*>(data);
    }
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
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) == 0)
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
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
    XSync(m_display, False);
}

bool X11Client::Capture(unsigned long window, int& width, int& height, std::vector<uint8_t>& rgba)
{
    XWindowAttributes attributes;
    if (m_display == nullptr || XGetWindowAttributes(m_display, window, &attributes) == 0)
        return false;
    XImage* image = XGetImage(m_display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    width = attributes.width;
    height = attributes.height;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const int redShift = ShiftOf(image->red_mask);
    const int greenShift = ShiftOf(image->green_mask);
    const int blueShift = ShiftOf(image->blue_mask);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> redShift);
            out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> greenShift);
            out[2] = static_cast<uint8_t>((pixel & image->blue_mask) >> blueShift);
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
    event.xkey.keycode = XKeysymToKeycode(m_display, keySymbol);
    event.xkey.type = KeyPress;
    XSendEvent(m_display, window, True, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    XSendEvent(m_display, window, True, KeyReleaseMask, &event);
    XFlush(m_display);
}

} // namespace apptest
