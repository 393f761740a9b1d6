// The window on a desktop whose panels take its top-left corner: a virtual X
// server of this test's own (the shared one has no window manager, and its
// desktop is the whole screen), on whose root window the properties that a
// window manager sets say which part of the screen windows have.
#include <memory>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/Simulator.h"
#include "foundation/Log.h"
#include "support/ProgramRun.h"

// Last: the X headers' macros (None, Bool, Status) are not for the headers
// above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{

// A panel 64 pixels high along the top of the 1280 x 1024 screen and one 96
// pixels wide down its left.
const ScreenArea WorkArea{96, 64, 1184, 960};

// What a window manager tells of the desktop: a window that names itself as
// the manager's (the root window serves), the properties it keeps, the
// current desktop and the work area of each desktop.
bool SetWorkArea(const std::string& display)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return false;
    const Window root = DefaultRootWindow(connection);
    const auto atom = [&](const char* name) { return XInternAtom(connection, name, False); };
    const auto set = [&](const char* name, Atom type, const long* values, int count) {
        XChangeProperty(connection, root, atom(name), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values), count);
    };
    const long manager[] = {static_cast<long>(root)};
    const long supported[] = {static_cast<long>(atom("_NET_WORKAREA")),
                              static_cast<long>(atom("_NET_CURRENT_DESKTOP"))};
    const long desktop[] = {0};
    const long area[] = {WorkArea.x, WorkArea.y, WorkArea.width, WorkArea.height};
    set("_NET_SUPPORTING_WM_CHECK", XA_WINDOW, manager, 1);
    set("_NET_SUPPORTED", XA_ATOM, supported, 2);
    set("_NET_CURRENT_DESKTOP", XA_CARDINAL, desktop, 1);
    set("_NET_WORKAREA", XA_CARDINAL, area, 4);
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}

// An X server whose desktop has the work area above, for the whole run of
// this program; DISPLAY names it.
apptest::OwnXServerEnvironment* const Server = apptest::AddOwnXServer(SetWorkArea);

class DesktopWorkAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Server->Ready())
            GTEST_SKIP() << "no X server of its own";
        LogMuted() = true;
        simulator = std::make_unique<Simulator>(directory.Path(), directory.Executable(), directory.Path(),
                                                directory.Path(), Quorin::Audio::OutputMode::Manual);
        simulator->Init();
        ASSERT_NE(simulator->m_state, AppState::InitFailure) << simulator->m_archiveError;
    }

    void TearDown() override
    {
        simulator.reset();
        LogMuted() = false;
    }

    glm::ivec2 WindowPosition() const
    {
        glfwPollEvents();
        int x = 0;
        int y = 0;
        glfwGetWindowPos(simulator->WindowHandle(), &x, &y);
        return glm::ivec2(x, y);
    }

    apptest::ProgramDirectory directory;
    std::unique_ptr<Simulator> simulator;
};

} // namespace

// F9 brings a lost window back where its user can take hold of it: 30
// pixels into the work area, not under the panels at (30, 30); and stores
// that position.
TEST_F(DesktopWorkAreaTest, F9BringsTheWindowIntoTheWorkArea)
{
    const glm::ivec2 corner(WorkArea.x + 30, WorkArea.y + 30);
    ASSERT_EQ(MonitorWorkAreas().size(), 1u);
    ASSERT_EQ(MonitorWorkAreas()[0].x, WorkArea.x);
    // The saved position, (30, 30) in a new profile, is brought there at the start.
    EXPECT_EQ(WindowPosition(), corner);

    glfwSetWindowPos(simulator->WindowHandle(), 700, 600);
    ASSERT_EQ(WindowPosition(), glm::ivec2(700, 600));
    simulator->OnKey(GLFW_KEY_F9, 0, GLFW_PRESS, 0);
    EXPECT_EQ(WindowPosition(), corner);
    EXPECT_EQ(simulator->m_profile.m_windowPosition, corner);
}
