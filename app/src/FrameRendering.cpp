// One frame: the passes into textures, the 640 x 480 picture (straight into
// the window when that is its size, else into the frame target, which is
// then scaled over the window), the GUI over it, and the swap; and whether
// a pass would only show again what the window shows.
#include "app/Simulator.h"

#include <chrono>
#include <cstring>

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
    return SameSceneAsShown() && shown.second == WallSecond();
}

bool Simulator::SameSceneAsShown() const
{
    const ShownFrame& shown = m_shown;
    return shown.state == m_state && shown.segment == m_currentSegment.get() && shown.crawl == m_activeCrawl.get() &&
           shown.crawlShowing == CrawlShowing() && shown.scroll == m_activeScroll.get() &&
           shown.scrollRunning == ScrollRunning() && shown.width == m_renderWidth &&
           shown.height == m_renderHeight && shown.straight == DrawsStraightToWindow();
}

bool Simulator::KeepsShownPicture(bool mayKeep, uint64_t textureWrites, size_t flushes, bool guiDraws)
{
    ShownFrame& shown = m_shown;
    const Quorin::SpriteBatch& batch = *m_renderer.m_currentBatch;
    const size_t count = batch.GetGlyphCount();
    // A pass that drew part of its quads early (a full batch) is not known
    // whole, and only the running broadcast is ever kept.
    const bool known = batch.GetFlushCount() == flushes && m_state == AppState::SimulationRunning;
    bool same = mayKeep && known && shown.glyphsKnown && !guiDraws && textureWrites == shown.textureWrites &&
                count == shown.glyphs.size();
    // Byte for byte: the same bytes in give the same pixels out.
    for (size_t i = 0; same && i < count; ++i)
        same = std::memcmp(&batch.GetGlyph(i), &shown.glyphs[i], sizeof(Quorin::Glyph)) == 0;
    if (same)
        return true;
    shown.glyphsKnown = known;
    shown.glyphs.clear();
    if (known)
    {
        shown.glyphs.reserve(count);
        for (size_t i = 0; i < count; ++i)
            shown.glyphs.push_back(batch.GetGlyph(i));
    }
    return false;
}

void Simulator::Render(double t)
{
    // Before anything is drawn: a second that begins while the clock is
    // drawn is drawn again by the next pass.
    const int64_t second = WallSecond();
    const bool mayKeep = m_shown.valid && !m_redrawRequested && !m_shown.gui &&
                         m_state == AppState::SimulationRunning && SameSceneAsShown();
    m_redrawRequested = false;
    Quorin::FrameChange::Begin();
    if (m_state == AppState::SimulationRunning)
        PreRenderSimulation(t);
    else if (m_state == AppState::MapOptions || m_state == AppState::RadarMapCenter)
        PreRenderMapPreview(t);
    // The passes into textures above count; the frame target's below does
    // not, as it is drawn again whenever the picture is.
    const uint64_t textureWrites = Quorin::FrameChange::TextureWrites();
    const size_t flushes = m_renderer.m_currentBatch->GetFlushCount();

    bool kept = false;
    bool guiDraws = false;
    if (m_state == AppState::LoadingSimulation)
    {
        m_renderer.ClearScreen();
        guiDraws = ComposeGui();
    }
    else if (DrawsStraightToWindow())
    {
        // Cleared to the clear colour, as the frame target's transparent
        // clear shows it through the scaled copy; a picture that may be the
        // one on show leaves the window's buffer as it is until that is known.
        m_renderer.Begin(nullptr, nullptr, !mayKeep);
        DrawPicture(t);
        guiDraws = ComposeGui();
        kept = KeepsShownPicture(mayKeep, textureWrites, flushes, guiDraws);
        if (kept)
        {
            m_renderer.Discard();
        }
        else
        {
            if (mayKeep && m_renderer.m_currentBatch->GetFlushCount() != flushes)
            {
                // A full batch drew part of the picture before the clear:
                // drawn again, cleared first.
                m_renderer.Discard();
                m_renderer.Begin();
                DrawPicture(t);
            }
            else if (mayKeep)
            {
                m_renderer.ClearScreen();
            }
            m_renderer.End();
        }
    }
    else
    {
        if (m_frameTarget.m_id == 0)
            m_frameTarget.InitEmpty(glm::ivec2(MinRenderWidth, MinRenderHeight), false);
        m_renderer.BeginFrameBuffer(FrameTargetRect, m_frameTarget, nullptr, FrameTargetClear);
        DrawPicture(t);
        guiDraws = ComposeGui();
        kept = KeepsShownPicture(mayKeep, textureWrites, flushes, guiDraws);
        if (kept)
        {
            m_renderer.DiscardFrameBuffer();
        }
        else
        {
            m_renderer.EndFrameBuffer();
            m_renderer.Begin();
            m_renderer.m_currentBatch->DrawTextureStretched(
                m_frameTarget.m_id, Opaque, glm::vec2(0.0f, 0.0f),
                glm::vec2(static_cast<float>(m_renderWidth), static_cast<float>(m_renderHeight)), 0.0f, 1.0f);
            m_renderer.End();
        }
    }

    if (!kept)
    {
        DrawGui();
        m_renderer.m_window.SwapBuffers();
    }

    // A kept picture is the one this frame would have shown: from here on it
    // stands for this frame.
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
    m_shown.gui = guiDraws;
    m_shown.textureWrites = Quorin::FrameChange::TextureWrites();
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
