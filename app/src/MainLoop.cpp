// The main thread's loop: one pass per displayed frame, a fixed simulation
// tick of 1/32 s, the application state that decides what a pass does, and
// the hand-over of worker failures to the main thread.
#include "app/Simulator.h"

#include <iostream>
#include <stdexcept>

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
    // The pass never sleeps: the swap interval chosen in the profile paces it.
    while (RunPass())
    {
    }
}

bool Simulator::RunPass()
{
    if (m_state == AppState::Quit)
        return false;
    CheckThreadException();
    AdvanceTime();

    BeginGuiFrame();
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
    Render(m_clock.RemainderSeconds());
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

void Simulator::SetTimer(TimerReader reader, uint64_t frequency)
{
    m_timerReader = std::move(reader);
    m_timerFrequency = frequency;
    m_clock = FixedTickClock();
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
