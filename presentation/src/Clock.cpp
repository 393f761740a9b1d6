// The clock: text building, the fade and reveal animation, and drawing.
#include "presentation/Clock.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/FrameChange.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "presentation/LocaleClock.h"
#include "presentation/Segment.h"

namespace
{

struct Placement
{
    glm::vec2 time;
    glm::vec2 date;
};

constexpr Placement Placements[] = {
    {{395.0f, 388.0f}, {71.0f, 388.0f}},
    {{394.0f, 42.0f}, {411.0f, 62.0f}},
    {{410.0f, 49.0f}, {428.0f, 69.0f}},
};
constexpr int HomePlacement = 2;

// Where the bulletin scroll puts time and date.
constexpr glm::vec2 WarnScrollTime{394.0f, 384.0f};
constexpr glm::vec2 WarnScrollDate{69.0f, 384.0f};

// 11: the longest text. A plain constant: the clock is first reset before main.
constexpr const char* Blanks = "           ";

// Characters equal at the same place, blanks elsewhere; empty when the
// lengths differ.
std::string CommonCharacters(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return std::string();
    std::string common(a.size(), ' ');
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] == b[i])
            common[i] = a[i];
    return common;
}

void AdvanceUpTo(double& timer, double dt, double limit)
{
    if (timer <= limit)
        timer += dt;
}

uint8_t FadeAlpha(double fade)
{
    if (fade > Clock::FadeTime)
        return 0;
    return static_cast<uint8_t>(static_cast<int>((1.0 - fade / Clock::FadeTime) * 255.0));
}

int32_t RevealCount(const std::string& text, double reveal)
{
    const int32_t length = static_cast<int32_t>(text.size());
    if (reveal > Clock::RevealTime)
        return length;
    return static_cast<int32_t>(static_cast<double>(length) * reveal / Clock::RevealTime);
}

} // namespace

Clock::Clock()
{
    SetPosition(HomePlacement);
    Reset();
}

void Clock::Init(Quorin::RenderManager& renderer, bool /*preview*/)
{
    static const std::string fontName = "tarnixsmalla";
    m_font.Init(DataManager::GetFont(fontName), renderer);
}

std::string Clock::FormatTime(const DateTime& time)
{
    char text[32];
    std::snprintf(text, sizeof text, time.hour < 12 ? "%2u:%02u:%02u AM" : "%2u:%02u:%02u PM",
                  static_cast<unsigned>(time.GetHour12()), static_cast<unsigned>(time.minute),
                  static_cast<unsigned>(time.second));
    return std::string(text).substr(0, 11);
}

std::string Clock::FormatDate(const DateTime& date)
{
    std::string month = DateTime::LookupMonthName(date.month).substr(0, 3);
    ToUpper(month);
    char text[32];
    std::snprintf(text, sizeof text, "%s %s%3u", date.GetWeekdayAbbrev().c_str(), month.c_str(),
                  static_cast<unsigned>(date.day));
    return std::string(text).substr(0, 11);
}

void Clock::Animation::Step(double dt, const DateTime& localNow)
{
    now = localNow;
    const bool afterReset = previous.timePoint == DateTime::TimePoint{};
    // After a reset both texts are rebuilt, also when the second happens to
    // match the zero time point's. Whole seconds and days are compared, not
    // their fields: a wall clock set by whole minutes or to the same day of
    // another month shows the new time and date at once.
    if (now.SecondsSinceEpoch() != previous.SecondsSinceEpoch() || afterReset)
        timeText = FormatTime(now);
    if (now.DaysSinceEpoch() != previous.DaysSinceEpoch() || afterReset)
        dateText = FormatDate(now);

    AdvanceUpTo(timeFade, dt, FadeTime);
    AdvanceUpTo(timeReveal, dt, RevealTime);
    AdvanceUpTo(dateFade, dt, FadeTime);
    if (timeReveal > RevealTime)
        AdvanceUpTo(dateReveal, dt, RevealTime);

    if (timeText != previousTimeText)
    {
        oldTimeText = previousTimeText;
        commonTimeText = CommonCharacters(timeText, previousTimeText);
        timeFade = 0.0;
        timeReveal = 0.0;
    }
    if (dateText != previousDateText)
    {
        oldDateText = previousDateText;
        commonDateText = CommonCharacters(dateText, previousDateText);
        dateFade = 0.0;
        dateReveal = 0.0;
    }

    timeFadeColor = DefaultTextColor;
    timeFadeColor.a = FadeAlpha(timeFade);
    dateFadeColor = DefaultTextColor;
    dateFadeColor.a = FadeAlpha(dateFade);

    timeRevealCount = RevealCount(timeText, timeReveal);
    dateRevealCount = RevealCount(dateText, dateReveal);

    previousTimeText = timeText;
    previousDateText = dateText;
    previous = now;
}

void Clock::Update(const double& dt)
{
    m_elapsed += dt;
    m_animation.Step(dt, LocaleNow());
}

void Clock::Draw(Quorin::RenderManager& renderer, const double& t)
{
    if (!m_visible)
        return;
    // The animation as it stands at the moment drawn, between two ticks.
    Animation shown = m_animation;
    shown.Step(t, LocaleNow());
    // A fade or a reveal under way moves with the moment drawn.
    if (shown.timeFade <= FadeTime || shown.timeReveal <= RevealTime || shown.dateFade <= FadeTime ||
        shown.dateReveal <= RevealTime)
        Quorin::FrameChange::StillUntil(t);

    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    auto draw = [&](const std::string& text, const glm::vec2& at, const RGBAColor& color) {
        m_font.DrawString(batch, text, at, LetterSpacing, color, false, false, Segment::ShadowColor);
    };
    auto drawRevealed = [&](const std::string& text, const std::string& common, int32_t count,
                            const glm::vec2& at) {
        const size_t revealed = std::min(static_cast<size_t>(std::max(count, 0)), text.size());
        draw(text.substr(0, revealed), at, DefaultTextColor);
        // The unchanged characters right of the revealed part stay steady.
        if (!common.empty() && revealed < common.size())
            draw(std::string(revealed, ' ') + common.substr(revealed), at, DefaultTextColor);
    };

    if (shown.timeFadeColor.a != 0)
        draw(shown.oldTimeText, m_timePosition, shown.timeFadeColor);
    if (shown.dateFadeColor.a != 0)
        draw(shown.oldDateText, m_datePosition, shown.dateFadeColor);
    drawRevealed(shown.timeText, shown.commonTimeText, shown.timeRevealCount, m_timePosition);
    drawRevealed(shown.dateText, shown.commonDateText, shown.dateRevealCount, m_datePosition);
}

void Clock::SetPosition(int mode)
{
    if (mode < 0 || mode >= static_cast<int>(std::size(Placements)))
        throw std::invalid_argument("Clock::SetPosition: Invalid argument!");
    m_timeHome = m_timePosition = Placements[mode].time;
    m_dateHome = m_datePosition = Placements[mode].date;
}

void Clock::SetWarnScrollPos(bool on)
{
    LogLine("Clock::SetWarnScrollPos(%d)", on ? 1 : 0);
    m_timePosition = on ? WarnScrollTime : m_timeHome;
    m_datePosition = on ? WarnScrollDate : m_dateHome;
    Reset();
}

void Clock::Reset()
{
    LogLine("Clock::Reset()");
    m_animation = Animation();
    m_animation.previous = DateTime(DateTime::TimePoint{});
    m_animation.oldTimeText = Blanks;
    m_animation.oldDateText = Blanks;
    m_animation.now = DateTime::NowUTC();
}
