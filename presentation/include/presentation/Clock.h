// The clock of the title area: local time on the 12-hour clock with AM or PM
// and the date (weekday, month, day in capitals). One process-wide object
// (LDLSegment::Clock) shared by every screen that shows it, so it runs on
// across screens. A change of text is animated: characters that change fade
// out over 0.23 s while the new text is revealed from the left over 0.15 s;
// characters that stay the same never flicker. The date's reveal waits for
// the time's.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/SpriteFont.h"
#include "foundation/Color.h"
#include "foundation/DateTime.h"
#include "foundation/Text.h"
#include "presentation/GraphicalComponent.h"

class Clock : public GraphicalComponent
{
public:
    static constexpr double FadeTime = 0.23;
    static constexpr double RevealTime = 0.15;
    static constexpr float LetterSpacing = -0.7f;

    // Where the animation stands; Draw advances a copy of it to the moment
    // it draws.
    struct Animation
    {
        double timeFade = 0.0;   // since the time text last changed, saturates just above FadeTime
        double timeReveal = 0.0; // the same, saturates just above RevealTime
        double dateFade = 0.0;
        double dateReveal = 0.0; // advances only once the time is revealed
        std::string timeText;
        std::string dateText;
        std::string previousTimeText;
        std::string previousDateText;
        std::string oldTimeText; // being faded out
        std::string oldDateText;
        std::string commonTimeText; // unchanged characters, blanks elsewhere
        std::string commonDateText;
        int32_t timeRevealCount = 0; // leading characters of the new text shown
        int32_t dateRevealCount = 0;
        DateTime now;
        DateTime previous; // the time point 0 after Reset
        RGBAColor timeFadeColor = DefaultTextColor;
        RGBAColor dateFadeColor = DefaultTextColor;

        // One step: dt seconds on, now read from the clock.
        void Step(double dt, const DateTime& localNow);
    };

    // Home positions of placement mode 2, then Reset.
    Clock();

    // Loads the font "tarnixsmalla".
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    void Update(const double& dt) override;
    // Only when m_visible, into the current sprite batch.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;

    // Placement 0 (bottom line), 1 or 2 (title area); anything else throws
    // std::invalid_argument "Clock::SetPosition: Invalid argument!".
    void SetPosition(int mode);
    // On: time and date move to the bottom line of the bulletin scroll; off:
    // back home. Restarts the animation either way.
    void SetWarnScrollPos(bool on);
    // Forgets the texts and timers, so that the next Update rewrites and
    // reveals both.
    void Reset();

    // The texts as Update builds them.
    static std::string FormatTime(const DateTime& time);
    static std::string FormatDate(const DateTime& date);

    bool m_visible = true;
    glm::vec2 m_timePosition{410.0f, 49.0f};
    glm::vec2 m_timeHome{410.0f, 49.0f};
    glm::vec2 m_datePosition{428.0f, 69.0f};
    glm::vec2 m_dateHome{428.0f, 69.0f};
    Quorin::SpriteFont m_font;
    Animation m_animation;
};
