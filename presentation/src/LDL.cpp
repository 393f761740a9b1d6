// The lower display line: schedule, typing, the crawl hand-over and drawing.
// The texts themselves come from LDLLines.cpp.
#include "presentation/LDL.h"

#include <algorithm>
#include <cmath>

#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Utf8.h"
#include "locations/City.h"
#include "locations/ProfileData.h"
#include "presentation/Flavor.h"
#include "presentation/LDLLines.h"
#include "presentation/LDLSegment.h"
#include "presentation/LocaleClock.h"
#include "presentation/Segment.h"

namespace
{

constexpr RGBAColor Transparent{0, 0, 0, 0};
constexpr RGBAColor Opaque{255, 255, 255, 255};
// When the line switches on its first line shows complete at once.
constexpr double WholeLineTypingClock = 0.2;

const std::vector<double>& NoTimes()
{
    static const std::vector<double> none;
    return none;
}

} // namespace

LDL::LDL(double* presentationClock) : m_presentationClock(presentationClock)
{
    Reset();
}

LDL::LDL(const LDL& source, RenderCopy)
    : m_city(source.m_city), m_state(source.m_state), m_textPosition(source.m_textPosition),
      m_presentationClock(source.m_presentationClock)
{
}

void LDL::Init(Quorin::RenderManager& renderer, bool /*preview*/)
{
    static const std::string fontName = "tarnixa";
    m_font.Init(DataManager::GetFont(fontName), renderer);
    if (m_lineTexture.m_id == 0)
        m_lineTexture.InitEmpty(glm::ivec2(TextureWidth, TextureHeight), false);
    LogLine("*** LDL framebuffer ID is %u ***", m_lineTexture.m_id);

    Reset();
    m_textPosition = TextPosition;

    const std::string crawlText = ScheduledCrawlText();
    const Flavor* flavor = LDLSegment::CurrentFlavor;
    m_state.crawlTimes = flavor ? &Flavor::ListOf(flavor->m_crawlTimes, m_state.layout) : &NoTimes();
    const Flavor::TimeLists* lineLists =
        flavor ? (crawlText.empty() ? &flavor->m_ldlTimesNoCrawl : &flavor->m_ldlTimes) : nullptr;
    m_state.lineTimes = lineLists ? &Flavor::ListOf(*lineLists, m_state.layout) : &NoTimes();

    m_crawl.Init(crawlText, m_font, CrawlVelocity, CrawlSpacing, DefaultTextColor, CrawlStart);
    NextProducer();
}

std::string LDL::ScheduledCrawlText()
{
    const ProfileData* profile = Segment::Profile;
    // An interval of 0 cannot come from the configuration window, only from
    // a damaged or hand-made profile: it means no ad crawl.
    if (profile == nullptr || profile->m_crawlInterval == 0)
        return std::string();
    const DateTime now = LocaleNow();
    return profile->GetScheduledCrawlText(now.hour, now.minute);
}

void LDL::Reset()
{
    if (m_presentationClock != nullptr)
        *m_presentationClock = 0.0;
    const int32_t layout = m_state.layout;
    const std::vector<double>* crawlTimes = m_state.crawlTimes;
    const std::vector<double>* lineTimes = m_state.lineTimes;
    m_state = LineState();
    // The layout and the time lists belong to the flavor, not to the run.
    m_state.layout = layout;
    m_state.crawlTimes = crawlTimes;
    m_state.lineTimes = lineTimes;
}

void LDL::Update(const double& dt)
{
    LineState& s = m_state;
    const double now = m_presentationClock ? *m_presentationClock : 0.0;
    const std::vector<double>& crawlTimes = s.crawlTimes ? *s.crawlTimes : NoTimes();
    const std::vector<double>& lineTimes = s.lineTimes ? *s.lineTimes : NoTimes();

    // At most one entry of each list per tick.
    if (m_crawl.HasChunks() && s.crawlTimeIndex < crawlTimes.size() && now > crawlTimes[s.crawlTimeIndex])
    {
        s.crawlEvent = true;
        s.crawlOn = s.crawlTimeIndex % 2 == 0;
        ++s.crawlTimeIndex;
        m_crawl.Restart();
    }
    else
    {
        s.crawlEvent = false;
    }

    if (s.lineTimeIndex < lineTimes.size() && now > lineTimes[s.lineTimeIndex])
    {
        const double lineTime = lineTimes[s.lineTimeIndex];
        if (!s.forcedOn)
        {
            s.lineIndex = 0;
            s.producerIndex = 0;
            s.typingClock = WholeLineTypingClock;
            s.lineClock = 0.0;
            m_lineTexture.m_needsRendering = true;
            NextProducer();
        }
        // While the crawl runs, line entries are dropped, unless the crawl
        // switched in this same tick at a later time than the line's entry.
        if (!s.crawlOn || (s.crawlEvent && crawlTimes[s.crawlTimeIndex - 1] > lineTime))
            s.lineOn = s.lineTimeIndex % 2 == 0;
        ++s.lineTimeIndex;
    }

    ShowBackground(!s.hidden && (s.crawlOn || s.lineOn || s.forcedOn));

    if (s.hidden)
        return;
    if (CrawlShowing())
    {
        m_crawl.Update(dt);
        return;
    }
    if (!LineShowing())
        return;

    s.typingClock += dt;
    s.lineClock += dt;
    if (s.lineClock > LineTime)
    {
        s.typingClock = 0.0;
        s.lineClock -= LineTime;
        ++s.lineIndex;
        if (s.lineIndex >= s.lines.size())
        {
            ++s.producerIndex;
            NextProducer();
            s.lineIndex = 0;
        }
    }
    s.visibleCharacters = std::min<uint64_t>(static_cast<uint64_t>(std::floor(s.typingClock / CharacterTime)),
                                              LineWidth);

    s.currentLine = s.lineIndex < s.lines.size() ? s.lines[s.lineIndex] : std::string();
    // Typed in the characters that the font draws: a UTF-8 character of
    // several bytes shows whole once typed, never as the blank of its first
    // bytes, and a full line of 32 such characters shows to its end.
    s.shownText = s.currentLine.substr(0, Utf8ColumnCut(s.currentLine, 0, s.visibleCharacters));
    if (s.shownText != s.previousShownText)
        m_lineTexture.m_needsRendering = true;
    s.previousShownText = s.shownText;
}

void LDL::NextProducer()
{
    LineState& s = m_state;
    const auto& producers = ldl_lines::Producers();
    s.lines.clear();
    if (m_city == nullptr)
        return;
    // The city line always has a text, so the search ends within one round.
    for (size_t tried = 0; tried <= producers.size(); ++tried)
    {
        s.producerIndex = static_cast<uint16_t>(s.producerIndex % producers.size());
        // A report that expired or went bad while the cycle was under way
        // has its old fields still: the lines after the weather line would
        // show them as current.
        if (s.producerIndex >= ldl_lines::TemperatureProducer && !m_city->m_report.HasCurrentData())
            s.producerIndex = 0;
        const std::string text = producers[s.producerIndex](*m_city);
        if (!text.empty())
        {
            s.lines = WordWrap(text, LineWidth, true);
            return;
        }
        ++s.producerIndex;
    }
}

void LDL::SetHidden(bool hidden)
{
    m_state.hidden = hidden;
    ShowBackground(!hidden);
    if (hidden)
    {
        // The city line starts over with all of its time: the time the line
        // it replaces had shown would cut it short, half typed.
        m_state.typingClock = 0.0;
        m_state.lineClock = 0.0;
        m_state.lineIndex = 0;
        m_state.producerIndex = 0;
        NextProducer();
    }
}

void LDL::ShowBackground(bool show)
{
    if (m_currentSegment != nullptr)
        m_currentSegment->SetLDLBackgroundOnTop(show);
}

void LDL::PreRender(Quorin::RenderManager& renderer, const double& t)
{
    if (m_state.hidden)
        return;
    if (CrawlShowing())
    {
        m_crawl.PreRender(renderer, t);
        return;
    }
    // Before Init there is no texture to render into.
    if (!LineShowing() || !m_lineTexture.m_needsRendering || m_lineTexture.m_id == 0)
        return;
    // The text of the moment drawn, between two ticks. The copy has no crawl
    // (so no crawl entry fires in it) and no segment (so the screen's layers
    // stay as they are).
    LDL shown(*this, RenderCopy{});
    shown.Update(t);
    RenderLine(renderer, shown.m_state.shownText);
    m_lineTexture.m_needsRendering = false;
}

void LDL::RenderLine(Quorin::RenderManager& renderer, const std::string& text)
{
    renderer.BeginFrameBuffer(glm::vec4(0.0f, 0.0f, static_cast<float>(TextureWidth),
                                        static_cast<float>(TextureHeight)),
                              m_lineTexture, nullptr, Transparent);
    m_font.DrawString(*renderer.m_currentBatch, text, glm::vec2(0.0f, 0.0f), LineSpacing, DefaultTextColor,
                      false, false, Segment::ShadowColor);
    renderer.EndFrameBuffer();
}

void LDL::Draw(Quorin::RenderManager& renderer, const double& t)
{
    if (m_state.hidden)
        return;
    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    if (CrawlShowing())
        m_crawl.Draw(batch, t);
    else if (LineShowing() && m_lineTexture.m_id != 0)
        batch.DrawTexture(m_lineTexture, Opaque, m_textPosition, 0.0f, 1.0f);
}

void LDL::ReleaseResources()
{
    m_lineTexture.Delete();
    m_crawl.ReleaseTextures();
    m_font.ReleaseTextures();
}
