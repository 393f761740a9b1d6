// The "Render Options" section: vertical sync, full screen on a chosen
// monitor and video mode, or a windowed size from the presets. Each change is
// applied to the window at once and kept in the profile.
#include "app/Simulator.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "foundation/Log.h"

namespace
{

struct WindowSizePreset
{
    const char* label;
    int width;
    int height;
};

constexpr std::array<WindowSizePreset, 7> WindowSizePresets{{
    {"640 x 480", 640, 480},
    {"800 x 600", 800, 600},
    {"1024 x 768", 1024, 768},
    {"1152 x 864", 1152, 864},
    {"1280 x 960", 1280, 960},
    {"1400 x 1050", 1400, 1050},
    {"1600 x 1200", 1600, 1200},
}};

constexpr float SectionIndent = 24.0f;
constexpr float OptionsHeight = 115.0f;
constexpr float OptionsRounding = 3.0f;
constexpr float MonitorComboWidth = 200.0f;
constexpr float ModeComboWidth = 200.0f;
constexpr float WindowSizeComboWidth = 120.0f;

bool WindowSizeGetter(void* /*data*/, int index, const char** text)
{
    *text = index >= 0 && static_cast<size_t>(index) < WindowSizePresets.size() ? WindowSizePresets[index].label
                                                                                : "";
    return true;
}

bool VideoModeGetter(void* data, int index, const char** text)
{
    const auto* modes = static_cast<const std::vector<std::string>*>(data);
    *text = index >= 0 && static_cast<size_t>(index) < modes->size() ? (*modes)[index].c_str() : "";
    return true;
}

bool MonitorNameGetter(void* /*data*/, int index, const char** text)
{
    const MonitorList& list = Monitors();
    const char* name = index >= 0 && index < list.count && list.monitors != nullptr
                           ? glfwGetMonitorName(list.monitors[index])
                           : nullptr;
    *text = name != nullptr ? name : "";
    return true;
}

} // namespace

std::string VideoModeText(const GLFWvidmode& mode)
{
    // The blue depth stands before the green one, as saved texts show it.
    return std::to_string(mode.width) + " x " + std::to_string(mode.height) + " @ " +
           std::to_string(mode.refreshRate) + " hz " + std::to_string(mode.redBits) + " " +
           std::to_string(mode.blueBits) + " " + std::to_string(mode.greenBits);
}

std::vector<std::string> GetVideoModeStrings(GLFWmonitor* monitor)
{
    std::vector<std::string> texts;
    int count = 0;
    const GLFWvidmode* modes = monitor != nullptr ? glfwGetVideoModes(monitor, &count) : nullptr;
    for (int i = 0; modes != nullptr && i < count; ++i)
        texts.push_back(VideoModeText(modes[i]));
    return texts;
}

int FindWindowSizePreset(int width, int height)
{
    for (size_t i = 0; i < WindowSizePresets.size(); ++i)
        if (WindowSizePresets[i].width == width && WindowSizePresets[i].height == height)
            return static_cast<int>(i);
    return -1;
}

void Simulator::EnterConfiguredFullScreen()
{
    GLFWwindow* window = WindowHandle();
    if (window == nullptr)
        return;
    // Switching to the mode the monitor already shows must not iconify the
    // window when it loses focus to the same screen.
    if (IsFullScreenModeCurrent())
    {
        LogLine("Turned off auto iconify");
        glfwSetWindowAttrib(window, GLFW_AUTO_ICONIFY, GLFW_FALSE);
    }
    else
    {
        glfwSetWindowAttrib(window, GLFW_AUTO_ICONIFY, GLFW_TRUE);
    }
    EnterFullScreen(m_profile.m_monitor);
}

void Simulator::DumpMonitorInfo()
{
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    if (primary == nullptr)
        return;
    const char* name = glfwGetMonitorName(primary);
    LogLine("Monitor is %s", name != nullptr ? name : "");
    int count = 0;
    const GLFWvidmode* modes = glfwGetVideoModes(primary, &count);
    for (int i = 0; modes != nullptr && i < count; ++i)
        LogLine("%dx%d @ %d", modes[i].width, modes[i].height, modes[i].refreshRate);
}

void Simulator::RenderOptionsConfig()
{
    // Set up on the section's first frame (again for another Simulator).
    static const Simulator* owner = nullptr;
    static int monitorIndex = 0;
    static std::vector<std::string> modeTexts;
    static int modeIndex = 0;
    static int presetIndex = -1;
    static glm::ivec2 presetFrom{0, 0};
    ProfileData::MonitorConfig& config = m_profile.m_monitor;
    GLFWwindow* window = WindowHandle();
    const glm::ivec2 renderSize(m_renderWidth, m_renderHeight);
    const bool inFullScreen = window != nullptr && glfwGetWindowMonitor(window) != nullptr;
    if (owner != this)
    {
        owner = this;
        monitorIndex = std::max(GetMonitorIndex(FindMonitor(config)), 0);
        modeTexts = GetVideoModeStrings(FindMonitor(config));
        int32_t found = 0;
        FindVideoMode(config, found);
        modeIndex = std::max(found, 0);
        // No size yet: the first frame takes the window's.
        presetFrom = glm::ivec2(0, 0);
    }
    // "Window size" shows the preset of the window's size as that changes (a
    // size asked for comes some frames later, and the system may give
    // another): it kept the size of the section's first frame, so a window
    // made 1200 x 980 after it showed "640 x 480". A preset just chosen
    // stays until the size comes. In full screen the render size is the
    // monitor's mode: the window's size is then the one it goes back to,
    // which it has when the render size next changes.
    if (inFullScreen)
        presetIndex = FindWindowSizePreset(m_profile.m_windowSize.x, m_profile.m_windowSize.y);
    else if (renderSize != presetFrom)
        presetIndex = FindWindowSizePreset(renderSize.x, renderSize.y);
    presetFrom = renderSize;

    if (!SectionHeader("Render Options", m_textures.gpu, nullptr, true))
        return;
    ImGui::Indent(SectionIndent);

    bool vsync = m_profile.m_vsync != 0;
    if (ImGui::Checkbox("Vertical Sync", &vsync))
    {
        m_profile.m_vsync = vsync ? 1 : 0;
        m_renderer.m_window.SetVSync(vsync);
    }

    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, OptionsRounding);
    ImGui::BeginChild("fullscreenoptions", ImVec2(ImGui::GetContentRegionAvail().x * 0.5f, OptionsHeight), true,
                      ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::Text("Full Screen options");
    bool fullScreen = m_profile.m_fullScreen != 0;
    if (ImGui::Checkbox("Use Full Screen", &fullScreen))
    {
        if (fullScreen)
        {
            m_profile.m_fullScreen = 1;
            if (window != nullptr)
                glfwGetWindowPos(window, &m_profile.m_windowPosition.x, &m_profile.m_windowPosition.y);
            EnterConfiguredFullScreen();
        }
        else
        {
            LeaveFullScreen();
            m_profile.m_fullScreen = 0;
        }
    }

    const MonitorList& monitors = Monitors();
    if (monitorIndex >= monitors.count)
        monitorIndex = std::max(monitors.count - 1, 0);
    ImGui::SetNextItemWidth(MonitorComboWidth);
    if (ImGui::Combo("Monitor", &monitorIndex, &MonitorNameGetter, nullptr, monitors.count) &&
        monitorIndex < monitors.count)
    {
        GLFWmonitor* monitor = monitors.monitors[monitorIndex];
        const char* name = glfwGetMonitorName(monitor);
        config.index = monitorIndex;
        config.name = name != nullptr ? name : "";
        modeTexts = GetVideoModeStrings(monitor);
        int32_t found = 0;
        FindVideoMode(config, found);
        modeIndex = std::max(found, 0);
        if (m_profile.m_fullScreen)
            EnterConfiguredFullScreen();
    }

    ImGui::SetNextItemWidth(ModeComboWidth);
    if (ImGui::Combo("Resolution", &modeIndex, &VideoModeGetter, &modeTexts, static_cast<int>(modeTexts.size())))
    {
        int count = 0;
        const GLFWvidmode* modes = glfwGetVideoModes(FindMonitor(config), &count);
        if (modes != nullptr && modeIndex < count)
        {
            const GLFWvidmode& mode = modes[modeIndex];
            config.width = mode.width;
            config.height = mode.height;
            config.refreshRate = mode.refreshRate;
            config.redBits = mode.redBits;
            config.greenBits = mode.greenBits;
            config.blueBits = mode.blueBits;
            if (m_profile.m_fullScreen)
            {
                m_renderer.m_window.SetFullscreen(false);
                EnterConfiguredFullScreen();
            }
        }
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("windowedoptions", ImVec2(0.0f, OptionsHeight), true, ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::Text("Windowed mode options");
    ImGui::SetNextItemWidth(WindowSizeComboWidth);
    if (ImGui::Combo("Window size", &presetIndex, &WindowSizeGetter, nullptr,
                     static_cast<int>(WindowSizePresets.size())))
    {
        const WindowSizePreset& preset = WindowSizePresets[presetIndex];
        // A full-screen window resized would switch the monitor to the video
        // mode nearest the size, not the one "Resolution" shows: there the
        // size waits for full screen to be left.
        if (window != nullptr && glfwGetWindowMonitor(window) == nullptr)
            glfwSetWindowSize(window, preset.width, preset.height);
        m_profile.m_windowSize = glm::ivec2(preset.width, preset.height);
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();

    if (ImGui::Button("Dump monitor info"))
        DumpMonitorInfo();
    ImGui::Unindent(SectionIndent);
}
