// The program's side of the window: the callbacks the window library calls
// during event processing (on the main thread, so they touch the Simulator
// without locks), the keys the program handles itself, and the monitor and
// video-mode choices behind full screen.
#include "app/Simulator.h"

#include <algorithm>
#include <cstring>

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>

#include "foundation/Log.h"

namespace
{

// Where a window lost off screen is put back, and the least position that a
// saved window position is raised to.
constexpr int SafeWindowCorner = 30;

Simulator* SimulatorOf(GLFWwindow* window)
{
    return static_cast<Simulator*>(glfwGetWindowUserPointer(window));
}

void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers)
{
    if (Simulator* simulator = SimulatorOf(window))
        simulator->OnKey(key, scancode, action, modifiers);
}

void DropCallback(GLFWwindow* window, int count, const char** paths)
{
    Simulator* simulator = SimulatorOf(window);
    if (simulator != nullptr && simulator->m_dropHandler != nullptr)
        (simulator->*(simulator->m_dropHandler))(count, paths);
}

void FramebufferSizeCallback(GLFWwindow* window, int width, int height)
{
    if (Simulator* simulator = SimulatorOf(window))
        simulator->FollowFramebufferSize(width, height);
}

void RefreshCallback(GLFWwindow* window)
{
    // Uncovered, restored or otherwise damaged: the kept picture is gone.
    if (Simulator* simulator = SimulatorOf(window))
        simulator->RequestRedraw();
}

void MonitorCallback(GLFWmonitor* /*monitor*/, int /*event*/)
{
    Monitors().monitors = glfwGetMonitors(&Monitors().count);
}

} // namespace

MonitorList& Monitors()
{
    static MonitorList list;
    return list;
}

GLFWmonitor* FindMonitor(const ProfileData::MonitorConfig& config)
{
    const MonitorList& list = Monitors();
    if (config.index >= 0 && config.index < list.count && list.monitors != nullptr)
    {
        GLFWmonitor* monitor = list.monitors[config.index];
        const char* name = glfwGetMonitorName(monitor);
        if (name != nullptr && config.name == name)
            return monitor;
    }
    return glfwGetPrimaryMonitor();
}

std::vector<ScreenArea> MonitorWorkAreas()
{
    std::vector<ScreenArea> areas;
    const MonitorList& list = Monitors();
    for (int i = 0; i < list.count && list.monitors != nullptr; ++i)
    {
        ScreenArea area;
        glfwGetMonitorWorkarea(list.monitors[i], &area.x, &area.y, &area.width, &area.height);
        if (area.width > 0 && area.height > 0)
            areas.push_back(area);
    }
    return areas;
}

glm::ivec2 PositionOnAMonitor(glm::ivec2 position, const std::vector<ScreenArea>& areas)
{
    const ScreenArea* nearest = nullptr;
    int64_t nearestDistance = 0;
    for (const ScreenArea& area : areas)
    {
        const int64_t dx = std::max<int64_t>({int64_t{area.x} - position.x, 0,
                                              int64_t{position.x} - (int64_t{area.x} + area.width - 1)});
        const int64_t dy = std::max<int64_t>({int64_t{area.y} - position.y, 0,
                                              int64_t{position.y} - (int64_t{area.y} + area.height - 1)});
        if (dx == 0 && dy == 0)
            return position;
        const int64_t distance = dx * dx + dy * dy;
        if (nearest == nullptr || distance < nearestDistance)
        {
            nearest = &area;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr)
        return position;
    return glm::ivec2(nearest->x + SafeWindowCorner, nearest->y + SafeWindowCorner);
}

int32_t GetMonitorIndex(GLFWmonitor* monitor)
{
    const MonitorList& list = Monitors();
    for (int i = 0; i < list.count && list.monitors != nullptr; ++i)
    {
        if (list.monitors[i] == monitor)
            return i;
    }
    return -1;
}

const GLFWvidmode* FindVideoMode(const ProfileData::MonitorConfig& config, int32_t& index)
{
    index = -1;
    GLFWmonitor* monitor = FindMonitor(config);
    if (monitor == nullptr)
        return nullptr;
    int count = 0;
    const GLFWvidmode* modes = glfwGetVideoModes(monitor, &count);
    if (modes == nullptr || count < 1)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        if (modes[i].width == config.width && modes[i].height == config.height &&
            modes[i].refreshRate == config.refreshRate)
        {
            index = i;
            return &modes[i];
        }
    }
    index = 0;
    return &modes[0];
}

void Simulator::InstallWindowCallbacks()
{
    GLFWwindow* window = WindowHandle();
    glfwSetKeyCallback(window, KeyCallback);
    glfwSetDropCallback(window, DropCallback);
    glfwSetFramebufferSizeCallback(window, FramebufferSizeCallback);
    glfwSetWindowRefreshCallback(window, RefreshCallback);
    glfwSetMonitorCallback(MonitorCallback);
}

void Simulator::OnKey(int key, int scancode, int action, int modifiers)
{
    RequestRedraw();
    if (m_guiBound)
        ImGui_ImplGlfw_KeyCallback(WindowHandle(), key, scancode, action, modifiers);
    if (action != GLFW_PRESS)
        return;

    if (key == GLFW_KEY_ESCAPE)
    {
        if (m_state == AppState::SimulationRunning)
        {
            EndSimulation();
        }
        else if (m_state == AppState::LoadingSimulation)
        {
            // Servers that never answer must not keep the window from the
            // user until their transfers time out.
            AbandonStart();
        }
        else if (m_state == AppState::MapOptions || m_state == AppState::RadarMapCenter)
        {
            // Map Options composes the map again only half a second after
            // its last change: the regional list's marks and the city
            // finder measure against the map as it is left.
            if (m_state == AppState::MapOptions && m_regionalPreviewReady)
                InitRegionalPreview();
            m_state = AppState::Configuration;
            return;
        }
        else
        {
            LeaveFullScreen();
        }
    }
    else if (key == GLFW_KEY_F9)
    {
        // The key that brings a lost window back: where no monitor shows
        // the desktop's corner (a panel over it, monitors of unlike heights
        // aligned at their feet) the window goes into the nearest one.
        m_profile.m_windowPosition =
            PositionOnAMonitor(glm::ivec2(SafeWindowCorner, SafeWindowCorner), MonitorWorkAreas());
        if (WindowHandle() != nullptr)
            glfwSetWindowPos(WindowHandle(), m_profile.m_windowPosition.x, m_profile.m_windowPosition.y);
    }
    SkipIntro();
}

void Simulator::EnterFullScreen(const ProfileData::MonitorConfig& config)
{
    GLFWmonitor* monitor = FindMonitor(config);
    int32_t modeIndex = -1;
    const GLFWvidmode* mode = FindVideoMode(config, modeIndex);
    if (monitor == nullptr || mode == nullptr)
    {
        // A monitor without video modes gives nothing to switch to.
        LogLine("Simulator::EnterFullScreen: no video mode to use, staying in a window");
        return;
    }
    glfwSetWindowMonitor(WindowHandle(), monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

void Simulator::SetRenderSize(int width, int height)
{
    m_renderWidth = std::max(width, MinRenderWidth);
    m_renderHeight = std::max(height, MinRenderHeight);
}

void Simulator::FollowFramebufferSize(int width, int height)
{
    // As reported: a window made smaller by the system is drawn at its size.
    m_renderWidth = width;
    m_renderHeight = height;
    m_renderer.m_width = width;
    m_renderer.m_height = height;
    m_renderer.m_window.m_width = width;
    m_renderer.m_window.m_height = height;
    RequestRedraw();
}

bool Simulator::IsFullScreenModeCurrent() const
{
    GLFWmonitor* monitor = FindMonitor(m_profile.m_monitor);
    if (monitor == nullptr)
        return false;
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    return mode != nullptr && mode->width == m_profile.m_monitor.width &&
           mode->height == m_profile.m_monitor.height && mode->refreshRate == m_profile.m_monitor.refreshRate;
}

void Simulator::LeaveFullScreen()
{
    if (WindowHandle() == nullptr || glfwGetWindowMonitor(WindowHandle()) == nullptr)
        return;
    m_profile.m_fullScreen = 0;
    m_renderer.m_window.SetFullscreen(false);
    glfwSetWindowSize(WindowHandle(), m_profile.m_windowSize.x, m_profile.m_windowSize.y);
    PlaceWindowAtSavedPosition();
}

void Simulator::PlaceWindowAtSavedPosition()
{
    glm::ivec2& position = m_profile.m_windowPosition;
    position.x = std::max(position.x, SafeWindowCorner);
    position.y = std::max(position.y, SafeWindowCorner);
    position = PositionOnAMonitor(position, MonitorWorkAreas());
    if (WindowHandle() != nullptr)
        glfwSetWindowPos(WindowHandle(), position.x, position.y);
}
