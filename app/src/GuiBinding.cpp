// Dear ImGui over the window: its context, its GLFW and OpenGL 3 backends,
// one GUI frame per pass, and the red-titled error window of the dialogs.
#include "app/Simulator.h"

#include <cstdio>
#include <string>

#include <epoxy/gl.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "foundation/Exceptions.h"

namespace
{

constexpr const char* GuiShaderVersion = "#version 150";
// An implementation may keep several error flags, each read once.
constexpr int MaxPendingGLErrors = 16;

const ImVec4 ErrorTitleColor{0.8f, 0.0f, 0.0f, 1.0f};
const ImVec4 ErrorBackgroundColor{0.23f, 0.23f, 0.23f, 1.0f};

constexpr ImGuiWindowFlags FixedWindowFlags =
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings;

} // namespace

void Simulator::SetUpGuiBinding()
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The program keeps no text configuration: the GUI writes no settings or log file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();

    // The binding's own callbacks are installed first; the program's key
    // callback then replaces the key callback and hands every key on.
    const bool windowBound = ImGui_ImplGlfw_InitForOpenGL(WindowHandle(), true);
    const bool rendererBound = windowBound && ImGui_ImplOpenGL3_Init(GuiShaderVersion);
    if (windowBound && !rendererBound)
        ImGui_ImplGlfw_Shutdown();
    m_guiBound = rendererBound;
    if (!m_guiBound)
    {
        ImGui::DestroyContext();
        // Every window after the intro is the GUI's: the program would go on
        // to draw the configuration window into no GUI at all.
        throw ZephraException("The GUI could not be set up over the window: its OpenGL renderer did not start "
                              "(it loads the OpenGL library libGL.so.1)");
    }

    // The renderer would make its shaders and font texture at its first
    // frame, and where the driver refuses its shaders it says so only on the
    // standard error and draws nothing from then on: the configuration
    // window would be an empty window. They are made here, and a refusal
    // ends the program with the reason: a shader program that did not link
    // leaves an error when the renderer asks it for its uniforms, as a font
    // texture that gets no storage does. Errors left by earlier work are not
    // the GUI's.
    for (int i = 0; i < MaxPendingGLErrors && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        ShutDownGuiBinding();
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(error));
        throw ZephraException(std::string("The GUI could not be set up over the window: the OpenGL driver did not "
                                          "take its shaders or its font texture (OpenGL error ") +
                              code + ")");
    }
}

void Simulator::ShutDownGuiBinding()
{
    if (!m_guiBound)
        return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    m_guiBound = false;
}

void Simulator::BeginGuiFrame()
{
    // The last frame's GUI has been drawn: what it showed of them is done.
    m_droppedPreviews.clear();
    if (!m_guiBound)
        return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

void Simulator::RenderGui()
{
    ComposeGui();
    DrawGui();
}

bool Simulator::ComposeGui()
{
    if (!m_guiBound)
        return false;
    ImGui::Render();
    const ImDrawData* gui = ImGui::GetDrawData();
    return gui != nullptr && gui->TotalVtxCount > 0;
}

void Simulator::DrawGui()
{
    if (!m_guiBound)
        return;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Simulator::BeginErrorModal(const char* title, const glm::vec2& position, const glm::vec2& size)
{
    ImGui::SetNextWindowPos(ImVec2(position.x, position.y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(size.x, size.y), ImGuiCond_Always);
    ImGui::PushStyleColor(ImGuiCol_TitleBg, ErrorTitleColor);
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, ErrorTitleColor);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ErrorBackgroundColor);
    ImGui::Begin(title, nullptr, FixedWindowFlags);
}

void EndErrorModal()
{
    ImGui::End();
    ImGui::PopStyleColor(3);
}
