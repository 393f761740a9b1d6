// One frame: the passes into textures, the 640 x 480 picture (straight into
// the window when that is its size, else into the frame target, which is
// then scaled over the window), the GUI over it, and the swap.
#include "app/Simulator.h"

#include <imgui.h>

namespace
{

const glm::vec4 FrameTargetRect{0.0f, 0.0f, 640.0f, 480.0f};
constexpr RGBAColor FrameTargetClear{0, 0, 0, 0};
constexpr RGBAColor Opaque{255, 255, 255, 255};

} // namespace

bool Simulator::DrawsStraightToWindow() const
{
    // A window of the picture's own size would only get a copy of the frame
    // target, pixel for pixel: a second full-screen pass for nothing.
    return !m_throughFrameTarget && m_renderWidth == MinRenderWidth && m_renderHeight == MinRenderHeight &&
           m_renderer.m_width == MinRenderWidth && m_renderer.m_height == MinRenderHeight;
}

void Simulator::Render(double t)
{
    if (m_state == AppState::SimulationRunning)
        PreRenderSimulation(t);
    else if (m_state == AppState::MapOptions || m_state == AppState::RadarMapCenter)
        PreRenderMapPreview(t);

    if (m_state == AppState::LoadingSimulation)
    {
        m_renderer.ClearScreen();
    }
    else if (DrawsStraightToWindow())
    {
        // Cleared to the clear colour, as the frame target's transparent
        // clear shows it through the scaled copy.
        m_renderer.Begin();
        DrawPicture(t);
        m_renderer.End();
    }
    else
    {
        if (m_frameTarget.m_id == 0)
            m_frameTarget.InitEmpty(glm::ivec2(MinRenderWidth, MinRenderHeight), false);
        m_renderer.BeginFrameBuffer(FrameTargetRect, m_frameTarget, nullptr, FrameTargetClear);
        DrawPicture(t);
        m_renderer.EndFrameBuffer();

        m_renderer.Begin();
        m_renderer.m_currentBatch->DrawTextureStretched(
            m_frameTarget.m_id, Opaque, glm::vec2(0.0f, 0.0f),
            glm::vec2(static_cast<float>(m_renderWidth), static_cast<float>(m_renderHeight)), 0.0f, 1.0f);
        m_renderer.End();
    }

    RenderGui();
    m_renderer.m_window.SwapBuffers();
}

void Simulator::DrawPicture(double t)
{
    switch (m_state)
    {
    case AppState::IntroLogo:
    case AppState::IntroCredits:
        DrawIntro(t);
        break;
    case AppState::SimulationRunning:
        DrawSimulation(t);
        break;
    case AppState::MapOptions:
    case AppState::RadarMapCenter:
        DrawMapPreview(t);
        break;
    case AppState::InitFailure:
        if (m_guiBound)
        {
            BeginErrorModal("Initialization Failure", glm::vec2(0.0f, 0.0f), glm::vec2(640.0f, 480.0f));
            ImGui::TextWrapped("%s", m_archiveError.c_str());
            EndErrorModal();
        }
        break;
    default:
        // Nothing: the window shows the clear colour under the GUI.
        break;
    }
}
