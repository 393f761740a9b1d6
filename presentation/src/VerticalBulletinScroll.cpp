// VerticalBulletinScroll: construction, the text ring and its passes, the
// tick and the frame. The intro's events and the restoring of the screen
// are in BulletinScrollIntro.cpp.
#include "presentation/VerticalBulletinScroll.h"

#include <stdexcept>

#include "engine/FrameChange.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "feeds/NWSBulletinData.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "presentation/BulletinText.h"

namespace
{

const char* const FontName = "tarnixa";
const RGBAColor Transparent{0, 0, 0, 0};
const RGBAColor OpaqueWhite{255, 255, 255, 255};

// Hidden until the intro's events show it.
Quorin::Box MakeBackground()
{
    Quorin::Box box(glm::vec2(0.0f, 0.0f), glm::ivec2(640, 399), VerticalBulletinScroll::BackgroundColor);
    box.m_visible = false;
    return box;
}

} // namespace

VerticalBulletinScroll::VerticalBulletinScroll(std::shared_ptr<NWSBulletinData> bulletin)
    : LDLSegment("", ""), m_bulletin(std::move(bulletin))
{
    if (m_bulletin == nullptr)
        throw std::invalid_argument("bulletin cannot be nullptr");
    m_hidden = true;
    m_hideLogo = true;
    m_resetClockOnInit = false;
    m_scroll = ScrollPosition{Origin, 0};
    // The narration permission is taken by Begin, on the main thread: here,
    // on the download thread, an earlier scroll may still have it switched off.
    m_saved.dividerTopVisible = m_dividerTop.m_visible;
    m_saved.dividerBottomVisible = m_dividerBottom.m_visible;
    m_saved.ldlBackgroundVisible = m_ldlBackground.m_visible;
    m_saved.dividerTopPosition = m_dividerTop.m_position;
    m_saved.dividerBottomPosition = m_dividerBottom.m_position;
    m_saved.ldlBackgroundPosition = m_ldlBackground.m_position;
    m_saved.ldlBackgroundHeight = static_cast<float>(m_ldlBackground.m_size.y);
}

VerticalBulletinScroll::~VerticalBulletinScroll()
{
    // A scroll replaced by a newer one goes without Reset: the travel rows
    // it holds must not stay frozen for the rest of their screen.
    ReleaseRows();
}

Quorin::Box& VerticalBulletinScroll::Background()
{
    // Main thread only, like the line and the clock the events change.
    static Quorin::Box box = MakeBackground();
    return box;
}

void VerticalBulletinScroll::Begin(Quorin::RenderManager& renderer, std::shared_ptr<Song> music,
                                   std::shared_ptr<Segment> underneath)
{
    // What this scroll finally puts back, unless it carries on for a
    // running scroll whose saved state it has copied.
    if (!m_savedCopied)
        m_saved.narrationAllowed = AllowNarration.load();
    m_music = std::move(music);
    m_underlying = std::move(underneath);
    const BulletinUnderlay underlay =
        m_underlying != nullptr ? m_underlying->GetBulletinUnderlay() : BulletinUnderlay::Plain;
    m_events = IntroTimeline(underlay);
    m_cursor = Cursor{0.0, 0};
    m_travelForecast = underlay == BulletinUnderlay::TravelRows ? m_underlying.get() : nullptr;
    if (underlay == BulletinUnderlay::Radar)
        Clock.m_visible = false;
    Init(renderer, false);
    // Nothing to scroll: no pass would ever end.
    if (m_lines.empty())
        EndIt();
}

void VerticalBulletinScroll::Init(Quorin::RenderManager& renderer, bool /*preview*/)
{
    LDLSegment::Init(renderer, false);
    m_gradient.m_visible = false;
    m_titleBox.m_visible = false;
    m_banner.m_visible = false;
    Background().m_visible = false;
    m_scrollFont.Init(DataManager::GetFont(FontName), renderer);
    m_lines = bulletin_text::ScrollLines(m_bulletin->m_text, m_scrollFont, BulletinTextSpacing);
    m_nextLine = 0;
    FillRing(renderer);
}

void VerticalBulletinScroll::FillRing(Quorin::RenderManager& renderer)
{
    for (Target& target : m_targets)
    {
        if (target.texture.m_id == 0)
            target.texture.InitEmpty(TargetSize, false);
        RenderNextLines(renderer, target);
    }
}

void VerticalBulletinScroll::RenderNextLines(Quorin::RenderManager& renderer, Target& target)
{
    if (m_lines.empty())
        return;
    const glm::vec4 whole(0.0f, 0.0f, static_cast<float>(TargetSize.x), static_cast<float>(TargetSize.y));
    renderer.BeginFrameBuffer(whole, target.texture, nullptr, Transparent);
    glm::vec2 pen(0.0f, 0.0f);
    const uint64_t end = std::min<uint64_t>(m_nextLine + LinesPerTarget, m_lines.size());
    for (; m_nextLine < end; ++m_nextLine)
    {
        m_scrollFont.DrawString(*renderer.m_currentBatch, m_lines[m_nextLine], pen, BulletinTextSpacing, TextColor,
                                false, true, ShadowColor);
        pen.y += LineAdvance;
    }
    target.extent = pen.y + LineAdvance;
    target.complete = m_nextLine == m_lines.size();
    renderer.EndFrameBuffer();
}

VerticalBulletinScroll::Target* VerticalBulletinScroll::Step(ScrollPosition& scroll, double dt) const
{
    scroll.position += Velocity * static_cast<float>(dt);
    const Target& top = m_targets[scroll.top];
    if (scroll.position.y + top.extent >= 0.0f)
        return nullptr;
    LogLine("VScroll: Top FBO y is %f", static_cast<double>(scroll.position.y));
    Target* left = const_cast<Target*>(&top);
    scroll.top = (scroll.top + 1) % m_targets.size();
    scroll.position.y += RingStep;
    return left;
}

void VerticalBulletinScroll::Update(const double& dt)
{
    LDLSegment::Update(dt);
    m_cursor.time = m_elapsed;
    if (m_cursor.next < m_events.size() && m_cursor.time > m_events[m_cursor.next].time)
        Fire(m_events[m_cursor.next++].code);
    if (m_scrolling)
    {
        if (Target* left = Step(m_scroll, dt))
            m_refill.push_back(left);
    }
    if (m_passes >= FinishedPasses)
    {
        LogLine("VerticalBulletinScroll::Update: Done");
        Reset();
    }
}

void VerticalBulletinScroll::PreRender(Quorin::RenderManager& renderer, const double& t)
{
    LDLSegment::PreRender(renderer, t);
    while (!m_refill.empty())
    {
        Target* target = m_refill.front();
        m_refill.pop_front();
        if (!target->complete)
        {
            RenderNextLines(renderer, *target);
            continue;
        }
        // The target with the last line has left the top: a pass is over.
        m_nextLine = 0;
        ++m_passes;
        if (m_passes >= FinishedPasses)
        {
            Reset();
            m_refill.clear();
            return;
        }
        m_scroll = ScrollPosition{Origin, 0};
        m_refill.clear();
        FillRing(renderer);
        return;
    }
}

void VerticalBulletinScroll::Draw(Quorin::RenderManager& renderer, const double& t)
{
    if (m_underlying != nullptr)
        m_underlying->Draw(renderer, t);
    ScrollPosition shown = m_scroll;
    if (m_scrolling)
    {
        Step(shown, t);
        Quorin::FrameChange::StillUntil(t);
    }
    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    Background().Draw(batch, t, glm::vec2(0.0f, 0.0f));
    if (m_scrolling && !IsFinished())
    {
        for (uint32_t i = 0; i < m_targets.size(); ++i)
        {
            const Target& target = m_targets[(shown.top + i) % m_targets.size()];
            batch.DrawTexture(target.texture, OpaqueWhite,
                              glm::vec2(shown.position.x, shown.position.y + RingStep * static_cast<float>(i)), 0.0f,
                              1.0f);
        }
    }
    LDLSegment::Draw(renderer, t);
}

std::string VerticalBulletinScroll::GetName()
{
    return "Vertical Bulletin Scroll";
}

std::shared_ptr<Segment> VerticalBulletinScroll::CreateNewDerived()
{
    throw std::runtime_error("VerticalBulletinScroll::CreateNewDerived: Not implemented!");
}

bool VerticalBulletinScroll::BulletinLess(const VerticalBulletinScroll& other) const
{
    return *m_bulletin < *other.m_bulletin;
}
