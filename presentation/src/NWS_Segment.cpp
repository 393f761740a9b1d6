// NWS_Segment: timed pages of text, and the headline formatter.
#include "presentation/NWS_Segment.h"

#include <algorithm>
#include <cmath>

#include "engine/FrameChange.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/DataManager.h"
#include "foundation/Text.h"

NWS_Segment::NWS_Segment(const std::string& title) : DataSegment(title, std::string())
{
    // The NOAA logo goes right after the blue box; its texture is set in Init.
    AddLayerAfter(&m_blueBox, &m_noaaLogo, "NOAA logo");
}

void NWS_Segment::Init(Quorin::RenderManager& renderer, bool preview)
{
    static const std::string logoPicture = "Layers/noaalogo";
    // Pages are emptied before each Init, so a rerun does not add to the previous run's pages.
    m_pages.clear();
    DataSegment::Init(renderer, preview);
    m_noaaLogo.SetTexture(DataManager::GetTexture(logoPicture, glm::vec2(0.0f), glm::vec2(0.0f)),
                          glm::ivec2(1, 1));
}

double NWS_Segment::CurrentPageDuration() const
{
    // A page index at or past MaxPages has no duration and counts as 0.
    return m_page < MaxPages ? m_pageDurations[m_page] : 0.0;
}

bool NWS_Segment::NextPageDue(double clock) const
{
    // A page is due only when the clock has strictly passed the current page's time and another
    // page exists; the last page never advances.
    return clock > CurrentPageDuration() && m_page + 1 < m_pageCount;
}

void NWS_Segment::Update(const double& dt)
{
    LDLSegment::Update(dt);
    m_pageClock += dt;
    if (NextPageDue(m_pageClock))
    {
        // The remainder carries into the next page.
        m_pageClock -= CurrentPageDuration();
        m_textDone = false;
        // At most one page advances per Update, even when dt spans several pages.
        ++m_page;
    }
}

void NWS_Segment::PreRender(Quorin::RenderManager& renderer, const double& t)
{
    LDLSegment::PreRender(renderer, t);
    m_renderPage = m_page;
    // PreRender looks ahead by t, so a page that is due before the next Update is drawn at once,
    // while m_page itself waits for Update.
    if (NextPageDue(m_pageClock + t))
    {
        m_textDone = false;
        m_renderPage = m_page + 1;
    }
    else if (m_page + 1 < m_pageCount)
    {
        // The next page shows from the moment it is due, between two ticks.
        Quorin::FrameChange::StillUntil(CurrentPageDuration() - m_pageClock);
    }
}

void NWS_Segment::RenderText(Quorin::RenderManager& renderer)
{
    Segment::RenderText(renderer);
    if (m_noText || m_textDone)
        return;
    // A screen that built fewer pages than it counts (its preview) shows
    // none for the missing ones rather than reading past its list.
    if (m_renderPage >= m_pages.size())
        return;
    // Lines start at m_textTop and step down by LineHeight each.
    m_lineY = m_textTop;
    for (const std::string& line : m_pages[m_renderPage])
    {
        DrawText(line, m_dataFont, renderer, glm::vec2(m_textX, m_lineY), DataTextSpacing, DefaultTextColor,
                 false);
        m_lineY += LineHeight;
    }
}

void NWS_Segment::Draw(Quorin::RenderManager& renderer, const double& t)
{
    LDLSegment::Draw(renderer, t);
    // The text texture is drawn only once it exists, meaning it has a nonzero id.
    if (TextTexture.m_id != 0)
        DrawTextTexture(*renderer.m_currentBatch);
}

double NWS_Segment::GetDuration(int pages)
{
    // A negative count asks for the segment's own m_duration instead of a page sum.
    if (pages < 0)
        return m_duration;
    // For example, 3 pages with durations 10, 8 and 12 give 30. Counts above MaxPages are capped.
    const size_t counted = std::min(static_cast<size_t>(pages), MaxPages);
    double sum = 0.0;
    for (size_t i = 0; i < counted; ++i)
        sum += m_pageDurations[i];
    return sum;
}

bool NWS_Segment::IsDone()
{
    // Done only once elapsed time strictly exceeds the page total, which UpdateTotalDuration must
    // have computed.
    return m_elapsed > m_totalDuration;
}

double NWS_Segment::GetOverrun()
{
    // This is negative while the segment is still showing and positive after it.
    return m_elapsed - m_totalDuration;
}

double NWS_Segment::GetShowingDuration()
{
    return m_totalDuration;
}

void NWS_Segment::UpdateTotalDuration()
{
    // Must run again after m_pageCount or the durations change, or IsDone and GetOverrun use a
    // stale total.
    m_totalDuration = GetDuration(static_cast<int>(std::min<uint32_t>(m_pageCount, MaxPages)));
}

void NWS_Segment::CopyPageDurations(const NWS_Segment& other)
{
    m_pageDurations = other.m_pageDurations;
}

void NWS_Segment::FormatParagraphs(const std::vector<std::string>& paragraphs, std::vector<std::string>& out,
                                   bool star) const
{
    const std::string prefix = star ? "* " : "  ";
    const std::string suffix = star ? " *" : "  ";
    // The room left for text is the box width less the prefix and suffix, and both are padded so
    // stars and blanks line up.
    const float usable = TextBoxSize.x - m_dataFont.GetStringWidth(prefix + suffix, DataTextSpacing);
    const float blank = m_dataFont.GetStringWidth(" ", DataTextSpacing);
    // Tall enough that every line of a paragraph lands on its first page.
    const glm::vec2 box(usable, 100000000.0f);

    std::vector<std::string> lines;
    for (size_t p = 0; p < paragraphs.size(); ++p)
    {
        Quorin::SpriteFont::Pages pages;
        // Only the first page of the wrap is read below, so the huge box height keeps every line
        // there.
        m_dataFont.WrapText(paragraphs[p], box, static_cast<uint64_t>(LineHeight), pages, DataTextSpacing);
        for (const std::string& line : pages.front())
        {
            // half is the leftover width in blank widths, halved. A zero-width blank would divide
            // by zero, so it gives 0.
            const float half = blank > 0.0f
                                   ? (usable - m_dataFont.GetStringWidth(line, DataTextSpacing)) / blank * 0.5f
                                   : 0.0f;
            // A line wider than the box gets no blanks rather than a
            // negative count.
            const size_t before = static_cast<size_t>(std::max(0.0f, std::round(half)));
            // before rounds and after truncates: 5 blanks of room give half 2.5, so 3 before and 2
            // after.
            const size_t after = static_cast<size_t>(std::max(0.0f, std::trunc(half)));
            lines.push_back(prefix + std::string(before, ' ') + line + std::string(after, ' ') + suffix);
        }
        // An empty line separates paragraphs, with none after the last.
        if (p + 1 < paragraphs.size())
            lines.emplace_back();
    }
    // The formatted lines go in front of whatever out already holds.
    out.insert(out.begin(), lines.begin(), lines.end());
}
