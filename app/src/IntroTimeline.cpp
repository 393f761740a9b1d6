#include "app/IntroTimeline.h"

#include <algorithm>

namespace
{

// The overlay starts to cover the screen this far into a phase, at this rate.
constexpr double CoverFrom = 3.0;
constexpr float CoverRate = 4.0f;
// Before this the overlay does not change.
constexpr double FadeFrom = 0.5;
// The credits begin covered and clear at this rate.
constexpr float RevealRate = -2.0f;

} // namespace

IntroTimeline::Step IntroTimeline::Tick(double dt, Phase phase, bool clicked)
{
    if (m_timer >= CoverFrom)
        m_fadeRate.a = CoverRate;
    if (m_timer > FadeFrom)
    {
        m_fade += m_fadeRate * static_cast<float>(dt);
        m_fade.a = std::clamp(m_fade.a, 0.0f, 1.0f);
    }
    m_timer += dt;

    if (clicked && Skip())
        return Step::Skipped;
    if (m_timer <= PhaseLength)
        return Step::Continue;
    if (phase == Phase::Logo)
    {
        m_timer = 0.0;
        m_fade.a = 1.0f;
        m_fadeRate.a = RevealRate;
        return Step::BeginCredits;
    }
    return Step::EndIntro;
}

bool IntroTimeline::Skip()
{
    if (m_timer >= SkipTo)
        return false;
    m_timer = SkipTo;
    return true;
}
