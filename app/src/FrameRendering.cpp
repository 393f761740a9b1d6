// One frame: the passes into textures, the 640 x 480 picture (straight into
// the window when that is its size, else into the frame target, which is
// then scaled over the window), the GUI over it, and the swap; and whether
// a pass would only show again what the window shows.
#include "app/Simulator.h"

#include <chrono>

#include <imgui.h>

#include "engine/FrameChange.h"

namespace
{

const glm::vec4 FrameTargetRect{0.0f, 0.0f, 640.0f, 480.0f};
constexpr RGBAColor FrameTargetClear{0, 0, 0, 0};
constexpr RGBAColor Opaque{255, 255, 255, 255};

int64_t WallSecond()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool Simulator::DrawsStraightToWindow() const
{
    // A window of the picture's own size would only get a copy of the frame
    // target, pixel for pixel: a second full-screen pass for nothing.
    return !m_throughFrameTarget && m_renderWidth == MinRenderWidth && m_renderHeight == MinRenderHeight &&
           m_renderer.m_width == MinRenderWidth && m_renderer.m_height == MinRenderHeight;
}

bool Simulator::ShowsFrameAlready(int ticks, double t) const
{
    // Only the running broadcast is kept: the intro animates all along and
    // the other states show the GUI, which follows the pointer.
    const ShownFrame& shown = m_shown;
    if (!shown.valid || ticks > 0 || m_redrawRequested || shown.gui || m_state != AppState::SimulationRunning)
        return false;
    if (t > shown.stillUntil)
        return false;
    return shown.state == m_state && shown.segment == m_currentSegment.get() && shown.crawl == m_activeCrawl.get() &&
           shown.crawlShowing == CrawlShowing() && shown.scroll == m_activeScroll.get() &&
           shown.scrollRunning == ScrollRunning() && shown.width == m_renderWidth &&
           shown.height == m_renderHeight && shown.straight == DrawsStraightToWindow() &&
           shown.second == WallSecond();
}

void Simulator::Render(double t)
{
    // Before anything is drawn: a second that begins while the clock is
    // drawn is drawn again by the next pass.
    const int64_t second = WallSecond();
    m_redrawRequested = false;
    Quorin::FrameChange::Begin();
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

    m_shown.valid = true;
    m_shown.state = m_state;
    m_shown.segment = m_currentSegment.get();
    m_shown.crawl = m_activeCrawl.get();
    m_shown.crawlShowing = CrawlShowing();
    m_shown.scroll = m_activeScroll.get();
    m_shown.scrollRunning = ScrollRunning();
    m_shown.width = m_renderWidth;
    m_shown.height = m_renderHeight;
    m_shown.straight = DrawsStraightToWindow();
    m_shown.second = second;
    m_shown.stillUntil = Quorin::FrameChange::Until();
    const ImDrawData* gui = m_guiBound ? ImGui::GetDrawData() : nullptr;
    m_shown.gui = gui != nullptr && gui->TotalVtxCount > 0;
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
