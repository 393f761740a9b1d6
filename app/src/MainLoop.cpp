// The main thread's loop: one pass per displayed frame, a fixed simulation
// tick of 1/32 s, the application state that decides what a pass does, and
// the hand-over of worker failures to the main thread.
#include "app/Simulator.h"

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "foundation/Log.h"

namespace
{

constexpr const char* EditingErrorTitle = "Something went wrong";
constexpr float EditingErrorWidth = 400.0f;
// The red title bar of the program's error windows.
const ImVec4 ErrorTitleColor{0.8f, 0.0f, 0.0f, 1.0f};

} // namespace

void Simulator::MainLoop()
{
    // The swap interval chosen in the profile paces the loop only where the
    // swap waits for it; the pacer holds it to the display's rate elsewhere.
    while (RunPass())
        PaceFrame();
}

void Simulator::PaceFrame()
{
    const uint64_t frequency = m_timerReader ? m_timerFrequency : glfwGetTimerFrequency();
    const uint64_t now = ReadTimer();
    // The window can move to another monitor or mode (full screen), so the
    // rate is asked again once a second; asking costs a round trip to the
    // window system, too much for every frame.
    if (!m_rateRead || now - m_rateReadAt >= frequency)
    {
        m_pacer.SetRate(DisplayRefreshRate(), frequency);
        m_rateRead = true;
        m_rateReadAt = now;
    }
    const uint64_t wake = m_pacer.NextWake(now);
    if (wake <= now)
        return;
    if (m_timerReader)
    {
        if (m_sleeper)
            m_sleeper(wake);
        return;
    }
    const double seconds = static_cast<double>(wake - now) / static_cast<double>(frequency);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double Simulator::DisplayRefreshRate() const
{
    if (WindowHandle() == nullptr)
        return 0.0;
    GLFWmonitor* monitor = glfwGetWindowMonitor(WindowHandle());
    if (monitor == nullptr)
        monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    return mode != nullptr ? static_cast<double>(mode->refreshRate) : 0.0;
}

bool Simulator::RunPass()
{
    if (m_state == AppState::Quit)
        return false;
    CheckThreadException();
    // The state of the frame on show, on which this pass's events were made.
    const AppState shown = m_state;
    const int ticks = AdvanceTime();

    BeginGuiFrame();
    KeepIntroClick(shown);
    switch (m_state)
    {
    case AppState::Configuration:
    case AppState::MapOptions:
    case AppState::RadarMapCenter:
        EditingWindows();
        break;
    case AppState::LoadingSimulation:
        LoadSimulationStep();
        // The time the step took is not simulated.
        m_clock.Rebase(ReadTimer());
        break;
    case AppState::LocaleSaveFailed:
        LocaleSaveFailedDialog();
        // Its path dialog and question are modals too: Escape leaves full
        // screen here as well.
        KeepModalsInWindow();
        break;
    case AppState::ProfileSaveFailed:
        ProfileSaveFailedDialog();
        break;
    default:
        break;
    }

    if (WindowHandle() != nullptr && glfwWindowShouldClose(WindowHandle()))
    {
        if (CloseSequence())
        {
            // No frame in this pass: close the GUI frame that was begun.
            if (m_guiBound)
                ImGui::EndFrame();
            return true;
        }
    }
    const double t = m_clock.RemainderSeconds();
    if (ShowsFrameAlready(ticks, t))
    {
        // The window keeps its picture; the GUI frame begun is closed unused.
        if (m_guiBound)
            ImGui::EndFrame();
    }
    else
    {
        Render(t);
    }
    glfwPollEvents();
    return true;
}

void Simulator::EditingWindows()
{
    try
    {
        switch (m_state)
        {
        case AppState::Configuration:
            ConfigurationWindow();
            break;
        case AppState::MapOptions:
            MapOptionsWindow();
            break;
        case AppState::RadarMapCenter:
            RadarMapCenterWindow();
            break;
        default:
            break;
        }
    }
    catch (const std::exception& error)
    {
        // Ending the program here would lose every unsaved edit of the
        // locale and the profile. The windows, children, popups and pushed
        // styles left open by the unwinding are closed, so that the frame
        // ends in order, and the user is told.
        LogLine("Error in the configuration window: %s", error.what());
        ImGuiContext& context = *ImGui::GetCurrentContext();
        while (context.DisabledStackSize > 0)
            ImGui::EndDisabled();
        ImGui::ErrorCheckEndFrameRecover(nullptr);
        m_editingError = error.what();
        ImGui::OpenPopup(EditingErrorTitle);
    }
    EditingErrorNotice();
    KeepModalsInWindow();
}

void Simulator::KeepModalsInWindow()
{
    // Dear ImGui places a modal once, when it first shows: a window made
    // smaller under it (full screen left with Escape, or the window
    // manager's doing) left its buttons outside the window, out of reach,
    // while it kept the rest of the window from the user.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // A minimised window reports no size: the modals stay where they are.
    if (display.x <= 0.0f || display.y <= 0.0f)
        return;
    const glm::vec2 size(display.x, display.y);
    if (size == m_modalDisplaySize)
        return;
    m_modalDisplaySize = size;
    for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
    {
        ImGuiWindow* window = popup.Window;
        if (window == nullptr || (window->Flags & ImGuiWindowFlags_Modal) == 0)
            continue;
        const ImRect rect = window->Rect();
        if (rect.Min.x >= 0.0f && rect.Min.y >= 0.0f && rect.Max.x <= display.x && rect.Max.y <= display.y)
            continue;
        // A modal larger than the window keeps its title bar in it.
        const ImVec2 middle = ImMax(ImVec2((display.x - window->Size.x) * 0.5f, (display.y - window->Size.y) * 0.5f),
                                    ImVec2(0.0f, 0.0f));
        ImGui::SetWindowPos(window, middle, ImGuiCond_Always);
    }
}

void Simulator::EditingErrorNotice()
{
    ImGui::PushStyleColor(ImGuiCol_TitleBg, ErrorTitleColor);
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, ErrorTitleColor);
    ImGui::SetNextWindowSize(ImVec2(EditingErrorWidth, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(m_renderWidth) / 2.0f, static_cast<float>(m_renderHeight) / 3.0f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (ImGui::BeginPopupModal(EditingErrorTitle, nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize))
    {
        ImGui::TextWrapped("The last action could not be completed:");
        ImGui::TextWrapped("%s", m_editingError.c_str());
        ImGui::NewLine();
        ImGui::TextWrapped("Your changes are kept and will be saved when the program closes.");
        ImGui::NewLine();
        if (ImGui::Button("OK##editingerror"))
        {
            m_editingError.clear();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    ImGui::PopStyleColor(2);
}

uint64_t Simulator::ReadTimer() const
{
    return m_timerReader ? m_timerReader() : glfwGetTimerValue();
}

double Simulator::TimerSeconds() const
{
    const uint64_t frequency = m_timerReader ? m_timerFrequency : glfwGetTimerFrequency();
    if (frequency == 0)
        return 0.0;
    return static_cast<double>(ReadTimer()) / static_cast<double>(frequency);
}

void Simulator::SetTimer(TimerReader reader, uint64_t frequency, Sleeper sleeper)
{
    m_timerReader = std::move(reader);
    m_timerFrequency = frequency;
    m_sleeper = std::move(sleeper);
    m_clock = FixedTickClock();
    m_pacer = FramePacer();
    m_rateRead = false;
}

int Simulator::AdvanceTime()
{
    const uint64_t now = ReadTimer();
    if (!m_clock.IsStarted())
        m_clock.Start(m_timerReader ? m_timerFrequency : glfwGetTimerFrequency(), now);
    m_clock.Accumulate(now);
    int ticks = 0;
    while (m_clock.TakeTick())
    {
        Update(FixedTickClock::TickSeconds);
        ++ticks;
    }
    return ticks;
}

void Simulator::Update(double dt)
{
    switch (m_state)
    {
    case AppState::SimulationRunning:
        UpdateSimulation(dt);
        break;
    case AppState::MapOptions:
    case AppState::RadarMapCenter:
        UpdateMapPreview(dt);
        break;
    case AppState::IntroLogo:
    case AppState::IntroCredits:
        UpdateIntro(dt);
        break;
    default:
        break;
    }
    m_sound.Update();
}

void Simulator::CheckThreadException()
{
    std::unique_lock<std::mutex> lock(m_threadExceptionMutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_threadExceptionStored)
        return;
    if (WindowHandle() != nullptr)
        m_renderer.SwitchToMainContext();
    LogLine("Thread exception occurred: %s", m_threadExceptionMessage.c_str());
    // The worker's own text, so that the fatal-error lines say what failed.
    throw std::runtime_error(m_threadExceptionMessage);
}

void Simulator::StoreThreadException(const std::exception& error, const char* threadName)
{
    std::cerr << "Exception occurred on thread " << threadName << std::endl;
    std::cerr << "exception reason: " << error.what() << std::endl;
    std::lock_guard<std::mutex> lock(m_threadExceptionMutex);
    m_threadExceptionStored = true;
    m_threadExceptionMessage = error.what();
}
