// The "Render Options" section on a monitor of more than one video mode: a
// virtual X server of this test's own (the shared one offers a single mode,
// and switching modes there would change the screen under other tests),
// given a second mode before the program's window is made.
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "support/ConfigurationFixture.h"
#include "support/ProgramRun.h"

// Last: the X headers' macros (None, Bool, Status) are not for the headers
// above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

using apptest::ConfigurationWindowTest;

namespace
{

// Gives the X server a second mode, 800 x 600, beside its 1280 x 1024.
bool AddMode(const std::string& display)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return false;
    const Window root = DefaultRootWindow(connection);
    XRRScreenResources* resources = XRRGetScreenResources(connection, root);
    bool added = false;
    if (resources != nullptr && resources->noutput > 0)
    {
        // 800 x 600 at 60 Hz.
        char name[] = "800x600";
        XRRModeInfo mode{};
        mode.width = 800;
        mode.height = 600;
        mode.dotClock = 40000000;
        mode.hSyncStart = 840;
        mode.hSyncEnd = 968;
        mode.hTotal = 1056;
        mode.vSyncStart = 601;
        mode.vSyncEnd = 605;
        mode.vTotal = 628;
        mode.name = name;
        mode.nameLength = sizeof name - 1;
        const RRMode id = XRRCreateMode(connection, root, &mode);
        XRRAddOutputMode(connection, resources->outputs[0], id);
        XSync(connection, False);
        added = true;
    }
    if (resources != nullptr)
        XRRFreeScreenResources(resources);
    XCloseDisplay(connection);
    return added;
}

// An X server that also offers 800 x 600, for the whole run of this program;
// DISPLAY names it.
apptest::OwnXServerEnvironment* const Server = apptest::AddOwnXServer(AddMode);

class RenderOptionsModesTest : public ConfigurationWindowTest
{
protected:
    void SetUp() override
    {
        if (!Server->Ready())
            GTEST_SKIP() << "no X server of two modes";
        ConfigurationWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OnlySection("");
        for (const char* section : {"Ad Crawl Messages", "Simulation Customization"})
            gui->SetSectionOpen(section, false);
        gui->SetSectionOpen("Render Options", true);
        gui->Frames(2);
    }

    static glm::ivec2 MonitorMode()
    {
        const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
        return mode != nullptr ? glm::ivec2(mode->width, mode->height) : glm::ivec2(0, 0);
    }
};

// A window size chosen in full screen is the size of the window to come back
// to: the monitor stays in the mode that "Resolution" shows, and the window
// takes the size when full screen is left.
TEST_F(RenderOptionsModesTest, AWindowSizeChosenInFullScreenKeepsTheFullScreenMode)
{
    ProfileData& profile = simulator->m_profile;
    GLFWwindow* window = simulator->WindowHandle();
    int count = 0;
    const GLFWvidmode* modes = glfwGetVideoModes(glfwGetPrimaryMonitor(), &count);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(glm::ivec2(modes[1].width, modes[1].height), glm::ivec2(1280, 1024));
    ASSERT_EQ(MonitorMode(), glm::ivec2(1280, 1024));
    ASSERT_TRUE(gui->ChooseCombo("fullscreenoptions", "Resolution", 1, VideoModeText(modes[1])));
    ASSERT_EQ(glm::ivec2(profile.m_monitor.width, profile.m_monitor.height), glm::ivec2(1280, 1024));

    // In full screen "Window size" shows the size to come back to, not the
    // monitor's mode (nor the size before, 900 x 1000, of no preset).
    using Texts = std::vector<std::string>;
    profile.m_windowSize = glm::ivec2(1024, 768);
    ASSERT_TRUE(gui->Click("fullscreenoptions", {"Use Full Screen"}));
    ASSERT_EQ(glfwGetWindowMonitor(window), glfwGetPrimaryMonitor());
    gui->Frame();
    EXPECT_EQ(gui->DrawnTexts("windowedoptions"), (Texts{"Windowed mode options", "1024 x 768", "Window size"}));
    ASSERT_TRUE(gui->ChooseCombo("windowedoptions", "Window size", 1, "800 x 600"));
    for (int i = 0; i < 5; ++i)
    {
        glfwPollEvents();
        gui->Frame();
    }
    EXPECT_EQ(profile.m_windowSize, glm::ivec2(800, 600));
    EXPECT_EQ(gui->DrawnTexts("windowedoptions"), (Texts{"Windowed mode options", "800 x 600", "Window size"}));
    EXPECT_EQ(glfwGetWindowMonitor(window), glfwGetPrimaryMonitor());
    EXPECT_EQ(MonitorMode(), glm::ivec2(1280, 1024));
    EXPECT_EQ(glm::ivec2(simulator->m_renderWidth, simulator->m_renderHeight), glm::ivec2(1280, 1024));
    Screenshot("modes_window_size_in_full_screen");

    ASSERT_TRUE(gui->Click("fullscreenoptions", {"Use Full Screen"}));
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
    ASSERT_TRUE(apptest::WaitFor(
        [&] {
            glfwPollEvents();
            return simulator->m_renderWidth == 800 && simulator->m_renderHeight == 600;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(MonitorMode(), glm::ivec2(1280, 1024));
    gui->Frame();
    EXPECT_EQ(gui->DrawnTexts("windowedoptions"), (Texts{"Windowed mode options", "800 x 600", "Window size"}));
}

} // namespace
