// The timing of the intro: the logo animation (first phase) and the credit
// logos (second phase), each with a white overlay that fades on a fixed
// schedule, and the skip that a key or click makes early in a phase.
//
// With the rates below the overlay is transparent until 3.0 s into a phase,
// turns opaque within 0.25 s, and the phase ends after 3.5 s. The second
// phase begins opaque and clears between 0.5 s and 1.0 s. A skip in the
// first 2.5 s of a phase jumps to 2.5 s.
#pragma once

#include <glm/vec4.hpp>

class IntroTimeline
{
public:
    enum class Phase
    {
        Logo,
        Credits,
    };

    // What a tick asks of its caller.
    enum class Step
    {
        Continue,
        Skipped,           // a click skipped: move the animation to its end
        BeginCredits,      // the logo phase ended
        EndIntro,          // the credits ended
    };

    static constexpr double SkipTo = 2.5;
    static constexpr double PhaseLength = 3.5;

    // One tick of dt seconds in the given phase; clicked tells whether the
    // left mouse button was clicked in this frame. A click that skips (see
    // Skip) ends the tick there.
    Step Tick(double dt, Phase phase, bool clicked);
    // A key press or click: before 2.5 s into the phase the timer jumps to
    // 2.5 s and the caller moves the animation to its end. False when too late.
    bool Skip();

    // The overlay colour (red, green, blue, alpha from 0 to 1).
    glm::vec4 m_fade{1.0f, 1.0f, 1.0f, 0.0f};
    // Seconds into the current phase.
    double m_timer = 0.0;
    // Change of each overlay channel per second.
    glm::vec4 m_fadeRate{0.0f, 0.0f, 0.0f, -4.0f};
};
