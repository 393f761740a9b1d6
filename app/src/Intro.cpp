// The intro: the logo animation and the four credit logos under a white
// overlay, played once before the configuration window.
#include "app/Simulator.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/ProgramTables.h"
#include "foundation/Log.h"

namespace
{

// Moving the animation on by this much ends it whatever its frame.
constexpr double AnimationEnd = 12.0;

const glm::vec4 FullScreenRect{0.0f, 0.0f, 640.0f, 480.0f};
constexpr RGBAColor LogoTint{255, 255, 255, 255};

// Where each credit logo sits on the 640 x 480 screen.
struct CreditLogo
{
    std::shared_ptr<Quorin::GLTexture> GuiTextures::*texture;
    glm::vec2 position;
};

const CreditLogo CreditLogos[] = {
    {&GuiTextures::logoFmod, {10.0f, 10.0f}},
    {&GuiTextures::logoCpp, {400.0f, 10.0f}},
    {&GuiTextures::logoCurl, {10.0f, 300.0f}},
    {&GuiTextures::logoOpenGL, {340.0f, 300.0f}},
};

RGBAColor ToBytes(const glm::vec4& color)
{
    return RGBAColor(static_cast<uint8_t>(color.r * 255.0f), static_cast<uint8_t>(color.g * 255.0f),
                     static_cast<uint8_t>(color.b * 255.0f), static_cast<uint8_t>(color.a * 255.0f));
}

} // namespace

void Simulator::UpdateIntro(double dt)
{
    m_introSprite.Update(dt);
    // The first tick after the click's frame takes it.
    const bool clicked = m_introClick;
    m_introClick = false;
    const IntroTimeline::Phase phase =
        m_state == AppState::IntroLogo ? IntroTimeline::Phase::Logo : IntroTimeline::Phase::Credits;
    switch (m_intro.Tick(dt, phase, clicked))
    {
    case IntroTimeline::Step::Skipped:
        MoveIntroAnimationToItsEnd();
        break;
    case IntroTimeline::Step::BeginCredits:
        m_state = AppState::IntroCredits;
        ReleaseIntroAnimation();
        break;
    case IntroTimeline::Step::EndIntro:
        FinishIntro();
        break;
    case IntroTimeline::Step::Continue:
        break;
    }
}

void Simulator::KeepIntroClick(AppState shown)
{
    if (m_state != AppState::IntroLogo && m_state != AppState::IntroCredits)
        return;
    // A click on the last frames of the logo reaches the GUI after the tick
    // that began the credits: too late for the logo, and not the credits'.
    if (shown != m_state)
        return;
    // The GUI knows of a click only in the frame after it arrived; ticks run
    // before that frame begins, and at 60 frames a second many passes run
    // none. Kept until a tick takes it, a click of the phase is never lost.
    if (m_guiBound && ImGui::IsMouseClicked(ImGuiMouseButton_Left, false))
        m_introClick = true;
}

void Simulator::SkipIntro()
{
    if (m_state != AppState::IntroLogo && m_state != AppState::IntroCredits)
        return;
    if (m_intro.Skip())
        MoveIntroAnimationToItsEnd();
}

void Simulator::MoveIntroAnimationToItsEnd()
{
    m_introSprite.Update(AnimationEnd);
}

void Simulator::ReleaseIntroAnimation()
{
    // The two sheets are the largest pictures of the program (24 MB of
    // texture storage) and nothing draws them after the logo animation.
    m_introSheetUpload.Release();
    m_introSheetUpload = IntroSheetUpload();
    m_introSprite = Quorin::Sprite();
}

void Simulator::FinishIntro()
{
    ReleaseIntroAnimation();
    m_renderer.m_clearColor = ConfigBackgroundClearColor();
    m_state = AppState::Configuration;
    LogLine("Intro done, showing the configuration window");
    if (WindowHandle() == nullptr)
        return;
    if (m_profile.m_fullScreen != 0)
    {
        EnterFullScreen(m_profile.m_monitor);
        glfwFocusWindow(WindowHandle());
    }
    else
    {
        SetRenderSize(m_profile.m_windowSize.x, m_profile.m_windowSize.y);
        glfwSetWindowSize(WindowHandle(), m_renderWidth, m_renderHeight);
    }
    // The size the window has now, not the one asked for: a window already
    // of the size it gets reports none (a saved mode that the monitor does
    // not offer gives the mode the intro took), and a size still to come is
    // reported when it comes.
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(WindowHandle(), &width, &height);
    FollowFramebufferSize(width, height);
}

void Simulator::DrawIntro(double t)
{
    Quorin::SpriteBatch& batch = *m_renderer.m_currentBatch;
    if (m_state == AppState::IntroLogo)
    {
        // The frame drawn is the one the sprite reaches t seconds on.
        Quorin::SpriteAnimState shown = m_introSprite.m_anim;
        m_introSprite.Step(shown, t);
        // A blank frame (the animation's first) would change nothing drawn,
        // and its band is not needed yet; nor is there anything to draw
        // before the sprite has its sheets (the first frame, presented
        // while the archive is checked).
        if (!m_introSprite.m_sheets.empty() && !m_introSheetUpload.FrameIsBlank(shown.frame))
        {
            // The sprite's sheets are the bands of the two pictures, in order.
            const unsigned bands = m_introSheetUpload.BandsPerSheet();
            m_introSheetUpload.Advance(shown.sheet / bands, shown.sheet % bands);
            m_introSprite.Draw(batch, t, glm::vec2(0.0f, 0.0f));
        }
    }
    else
    {
        for (const CreditLogo& logo : CreditLogos)
            batch.DrawTexture(m_textures.*logo.texture, LogoTint, logo.position, 0.0f, 1.0f);
    }
    // A clear overlay changes nothing (blended by its alpha).
    const RGBAColor fade = ToBytes(m_intro.m_fade);
    if (fade.a != 0)
        batch.DrawRect(FullScreenRect, fade, 1.0f);
}
