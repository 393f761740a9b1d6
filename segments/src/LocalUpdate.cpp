// LocalUpdate: the nowcast's pages and the page count that picks the layout.
#include "segments/LocalUpdate.h"

#include <algorithm>
#include <iterator>

#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "locations/ConfigData.h"

namespace
{

constexpr glm::vec2 NOAALogoPosition{368.0f, 54.0f};
constexpr glm::vec2 TitlePosition{169.0f, 50.0f};
constexpr float TitleSpacing = 1.25f;
constexpr float PageTextX = 71.0f;
constexpr float PageTextTop = 102.0f;

} // namespace

LocalUpdate::LocalUpdate() : NWS_Segment("Local Update")
{
    m_noaaLogo.m_position = NOAALogoPosition;
    m_titlePos[0] = TitlePosition;
    m_titleSpacing[0] = TitleSpacing;
    m_titleShadow = false;
    m_textX = PageTextX;
    m_textTop = PageTextTop;
    m_lineY = PageTextTop;
    AddNarrationChoices("LU");
}

void LocalUpdate::Init(Quorin::RenderManager& renderer, bool preview)
{
    static const std::string smallFontName = "tarnixsmalla";
    NWS_Segment::Init(renderer, preview);
    m_pageCount = 0;
    m_smallFont.Init(DataManager::GetFont(smallFontName), renderer);

    if (preview)
    {
        // Headlines are never shown in a preview.
        BuildPages(PreviewText, {});
    }
    else
    {
        const NowcastData& nowcast = Config->m_home.m_nowcast;
        // A bad nowcast may still carry the text of an earlier product, and
        // the local update must not present that as current.
        if (nowcast.IsExpired() || nowcast.IsBadData())
        {
            LogLine(nowcast.IsExpired() ? "LocalUpdate::Init: nowcast data was expired!"
                                        : "LocalUpdate::Init: nowcast data was bad!");
            m_noText = true;
            UpdateTotalDuration();
            return;
        }
        BuildPages(nowcast.m_nowcastText, nowcast.GetHeadlines());
        if (m_pages.empty())
            LogLine("LocalUpdate::Init: screenLines empty! Nowcast is: %s", nowcast.m_nowcastText.c_str());
    }
}

void LocalUpdate::BuildPages(const std::string& text, const std::vector<std::string>& headlines)
{
    m_pages.clear();
    std::string trimmed = text;
    Trim(trimmed, " \t\n");
    // Wrapping a blank text still gives one empty line; that is no page to show.
    if (!trimmed.empty())
    {
        m_dataFont.WrapText(text, TextBoxSize, static_cast<uint64_t>(LineHeight), m_pages, DataTextSpacing);
        if (!headlines.empty())
        {
            m_pages.front().insert(m_pages.front().begin(), std::string());
            FormatParagraphs(headlines, m_pages.front(), false);
        }
        ReflowPages(m_pages, TextBoxSize.y, LineHeight);
    }
    m_pageCount = static_cast<uint32_t>(std::min(m_pages.size(), MaxPages));
    m_noText = m_pages.empty();
    UpdateTotalDuration();
}

void LocalUpdate::ReflowPages(Quorin::SpriteFont::Pages& pages, float boxHeight, float lineHeight)
{
    // Every line in text order, and where each page's lines end. A page takes
    // what the pages before it passed on and its own lines, and passes on
    // what does not fit; that overflow grows by a line with every full page,
    // so it is kept as a place in the lines rather than moved from page to
    // page (a nowcast of thousands of pages took seconds and hundreds of
    // megabytes that way).
    Quorin::SpriteFont::Page lines;
    std::vector<size_t> pageEnds;
    for (Quorin::SpriteFont::Page& page : pages)
    {
        lines.insert(lines.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        pageEnds.push_back(lines.size());
    }
    pages.clear();
    size_t next = 0;
    for (const size_t end : pageEnds)
    {
        size_t keep = end - next;
        while (keep > 0 && lineHeight * static_cast<float>(keep) > boxHeight)
            --keep;
        const auto first = lines.begin() + static_cast<std::ptrdiff_t>(next);
        pages.emplace_back(std::make_move_iterator(first),
                           std::make_move_iterator(first + static_cast<std::ptrdiff_t>(keep)));
        next += keep;
    }
    // What is left after the last page runs on in pages of the same size, so
    // that no page ever holds more lines than the box (a nowcast with many
    // headlines would otherwise draw far past the box).
    const size_t perPage = std::max<size_t>(1, static_cast<size_t>(boxHeight / lineHeight));
    for (size_t at = next; at < lines.size(); at += perPage)
    {
        const auto first = lines.begin() + static_cast<std::ptrdiff_t>(at);
        const auto last = lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), at + perPage));
        pages.emplace_back(std::make_move_iterator(first), std::make_move_iterator(last));
    }
}

void LocalUpdate::RenderText(Quorin::RenderManager& renderer)
{
    NWS_Segment::RenderText(renderer);
    if (!m_textDone)
        DrawText(HeaderText, m_smallFont, renderer, HeaderPosition, HeaderSpacing, HeaderColor, false);
}

std::shared_ptr<Segment> LocalUpdate::CreateNewDerived()
{
    auto clone = std::make_shared<LocalUpdate>();
    clone->CopyPageDurations(*this);
    clone->m_smallFont = m_smallFont;
    return clone;
}

void LocalUpdate::CollectData(DataSetCollection& data)
{
    LDLSegment::CollectData(data);
    if (Config != nullptr)
        data.insert(&Config->m_home.m_nowcast);
}
