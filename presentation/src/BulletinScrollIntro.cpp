// VerticalBulletinScroll: the intro's timeline and events, the jump straight
// into the scrolling layout, and putting the screen back afterwards.
#include "presentation/VerticalBulletinScroll.h"

#include "feeds/NWSBulletinData.h"
#include "foundation/Log.h"
#include "locations/Song.h"

namespace
{

// The intro's times are whole frames of a 30 frames-per-second broadcast.
constexpr double Frame(int n)
{
    return n / 30.0;
}

using Event = VerticalBulletinScroll::Event;

// Travel forecast rows: hold the rows before the line comes back.
const std::vector<Event> TravelIntro{{0, Frame(0)},   {1, Frame(60)},  {2, Frame(132)}, {3, Frame(140)},
                                     {4, Frame(143)}, {5, Frame(145)}, {6, Frame(166)}};
const std::vector<Event> RadarIntro{{0, Frame(0)},   {7, Frame(15)},  {8, Frame(124)},
                                    {4, Frame(138)}, {6, Frame(143)}, {5, Frame(143)}};
const std::vector<Event> PlainIntro{{0, Frame(0)},   {8, Frame(124)}, {7, Frame(135)},
                                    {4, Frame(138)}, {6, Frame(143)}, {5, Frame(143)}};

// The line boxes' places in the layouts of the intro.
constexpr float StripDividerTopY = 293.0f;
constexpr float StripDividerBottomY = 295.0f;
constexpr float StripBackgroundY = 297.0f;
constexpr int StripBackgroundHeight = 20;
constexpr float BackgroundBandY = 111.0f;
constexpr int BackgroundBandHeight = 184;
constexpr float ScrollDividerBottomY = 377.0f;
constexpr float ScrollBackgroundY = 379.0f;
constexpr int ScrollBackgroundHeight = 111;
constexpr int ScrollAreaHeight = 377;
constexpr float LineBackgroundY = 403.0f;
constexpr int LineBackgroundHeight = 277;

void PlaceBox(Quorin::Box& box, float y, bool visible)
{
    box.m_position.y = y;
    box.m_visible = visible;
}

} // namespace

std::vector<VerticalBulletinScroll::Event> VerticalBulletinScroll::IntroTimeline(BulletinUnderlay underlay)
{
    switch (underlay)
    {
    case BulletinUnderlay::TravelRows:
        return TravelIntro;
    case BulletinUnderlay::Radar:
        return RadarIntro;
    case BulletinUnderlay::Plain:
        break;
    }
    return PlainIntro;
}

void VerticalBulletinScroll::Fire(uint32_t code)
{
    switch (code)
    {
    case 0:
        LDL.SetHidden(true);
        break;
    case 1:
        if (m_travelForecast != nullptr)
        {
            m_travelForecast->HoldForBulletin(true);
            m_heldRows = m_underlying;
        }
        break;
    case 2:
        LDL.SetHidden(false);
        LDL.SetForcedOn(true);
        PlaceBox(m_dividerTop, StripDividerTopY, true);
        PlaceBox(m_dividerBottom, StripDividerBottomY, true);
        PlaceBox(m_ldlBackground, StripBackgroundY, true);
        m_ldlBackground.m_size.y = StripBackgroundHeight;
        break;
    case 3:
        Clock.m_visible = false;
        PlaceBox(Background(), BackgroundBandY, true);
        Background().m_size.y = BackgroundBandHeight;
        break;
    case 4:
        ScrollingLayout();
        TakeOverScreen();
        break;
    case 5:
        m_scrolling = true;
        if (m_music != nullptr)
            m_music->SwitchToLinked(true);
        break;
    case 6:
        Clock.SetWarnScrollPos(true);
        Clock.m_visible = true;
        break;
    case 7:
        Clock.SetWarnScrollPos(true);
        Clock.m_visible = false;
        break;
    case 8:
        LDL.SetHidden(false);
        LDL.SetForcedOn(true);
        PlaceBox(m_ldlBackground, LineBackgroundY, true);
        m_ldlBackground.m_size.y = LineBackgroundHeight;
        break;
    default:
        break;
    }
}

void VerticalBulletinScroll::ScrollingLayout()
{
    m_dividerTop.m_visible = false;
    PlaceBox(m_dividerBottom, ScrollDividerBottomY, true);
    PlaceBox(m_ldlBackground, ScrollBackgroundY, true);
    m_ldlBackground.m_size.y = ScrollBackgroundHeight;
    Quorin::Box& background = Background();
    background.m_position = glm::vec2(0.0f, 0.0f);
    background.m_size.y = ScrollAreaHeight;
    background.m_visible = true;
}

void VerticalBulletinScroll::TakeOverScreen()
{
    if (m_underlying == nullptr)
        return;
    m_underlying->StopNarration();
    AllowNarration = false;
    m_underlying.reset();
    m_travelForecast = nullptr;
}

void VerticalBulletinScroll::StartScrolling()
{
    LDL.SetForcedOn(true);
    Clock.SetWarnScrollPos(true);
    ScrollingLayout();
    m_scrolling = true;
    Clock.m_visible = true;
    m_cursor.next = m_events.size();
    // What the skipped end of the intro does: the scroll it replaces may not
    // have come that far.
    TakeOverScreen();
    if (m_music != nullptr)
        m_music->SwitchToLinked(true);
}

void VerticalBulletinScroll::CopySavedState(const VerticalBulletinScroll& other)
{
    m_saved = other.m_saved;
    m_savedCopied = true;
}

void VerticalBulletinScroll::Reset()
{
    LogLine("VerticalBulletinScroll::Reset()");
    RestoreScreen();
}

void VerticalBulletinScroll::Suspend()
{
    if (m_suspended || IsFinished())
        return;
    LogLine("VerticalBulletinScroll::Suspend()");
    m_suspended = true;
    RestoreScreen();
    // The screens go on under the crawl; the one underneath is no longer
    // this scroll's to draw.
    m_underlying.reset();
    m_travelForecast = nullptr;
}

void VerticalBulletinScroll::Resume(Segment* running)
{
    if (!m_suspended)
        return;
    LogLine("VerticalBulletinScroll::Resume()");
    m_suspended = false;
    // A statement that ended while the crawl showed is not read on: the
    // screen is already back as saved.
    if (!m_bulletin->IsActive())
        m_passes = FinishedPasses;
    if (IsFinished())
        return;
    StartScrolling();
    if (running != nullptr)
        running->StopNarration();
    AllowNarration = false;
}

void VerticalBulletinScroll::ReleaseRows()
{
    if (const std::shared_ptr<Segment> rows = m_heldRows.lock())
        rows->HoldForBulletin(false);
    m_heldRows.reset();
}

void VerticalBulletinScroll::RestoreScreen()
{
    ReleaseRows();
    Clock.SetWarnScrollPos(false);
    LDL.SetForcedOn(false);
    AllowNarration = m_saved.narrationAllowed;
    m_dividerTop.m_visible = m_saved.dividerTopVisible;
    m_dividerBottom.m_visible = m_saved.dividerBottomVisible;
    m_ldlBackground.m_visible = m_saved.ldlBackgroundVisible;
    m_dividerTop.m_position = m_saved.dividerTopPosition;
    m_dividerBottom.m_position = m_saved.dividerBottomPosition;
    m_ldlBackground.m_position = m_saved.ldlBackgroundPosition;
    m_ldlBackground.m_size.y = static_cast<int>(m_saved.ldlBackgroundHeight);
    Background().m_visible = false;
    // Hiding and showing restarts the line's cycle and puts the strip of the
    // line's current segment back on top.
    LDL.SetHidden(true);
    LDL.SetHidden(false);
    Clock.m_visible = true;
}

void VerticalBulletinScroll::EndIt()
{
    LogLine("VerticalBulletinScroll::EndIt()");
    m_passes = FinishedPasses;
    Reset();
}
