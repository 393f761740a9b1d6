// LocalForecast: the zone forecast's first three periods as pages.
#include "segments/LocalForecast.h"

#include <algorithm>
#include <iterator>

#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "locations/ConfigData.h"

namespace
{

constexpr glm::vec2 NOAALogoPosition{356.0f, 39.0f};
constexpr glm::vec2 TitlePosition{158.0f, 36.0f};
constexpr float TitleSpacing = -1.11f;

// Moves the first count lines of from to the end of to.
void MoveFront(LocalForecast::Page& from, size_t count, LocalForecast::Page& to)
{
    const auto end = from.begin() + static_cast<std::ptrdiff_t>(count);
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(end));
    from.erase(from.begin(), end);
}

} // namespace

LocalForecast::LocalForecast() : NWS_Segment("Local Forecast")
{
    m_noaaLogo.m_position = NOAALogoPosition;
    m_titlePos[0] = TitlePosition;
    m_titleSpacing[0] = TitleSpacing;
    AddNarrationChoices("LF");
}

void LocalForecast::Init(Quorin::RenderManager& renderer, bool preview)
{
    NWS_Segment::Init(renderer, preview);
    // The screen lasts its counted pages whatever the data holds.
    UpdateTotalDuration();

    const ZoneForecastData& forecast = Config->m_home.m_zoneForecast;
    // In a preview the sample page is built either way, and shown only when
    // a forecast has been downloaded.
    m_noText = forecast.IsBadData();
    if (m_noText && !preview)
        return;

    if (preview)
    {
        // Headlines are never shown in a preview.
        BuildPages({}, {PreviewText});
        return;
    }

    // Server data must not end the broadcast: a product that lacks a later
    // period shows the ones it has; one without a first period falls back to
    // the form without a forecast.
    std::vector<std::string> periodTexts;
    for (uint8_t period = 1; period <= PeriodsShown; ++period)
    {
        try
        {
            periodTexts.push_back(forecast.GetPeriod(period));
        }
        catch (const NWSForecastException& e)
        {
            LogLine("LocalForecast::Init: forecast period %u missing: %s", static_cast<unsigned>(period), e.what());
            break;
        }
    }
    if (periodTexts.empty())
    {
        LogLine("LocalForecast::Init: no usable forecast periods");
        m_noText = true;
        return;
    }
    // The missing periods' pages still come: the earlier periods' lines
    // run on into them.
    periodTexts.resize(PeriodsShown);
    BuildPages(forecast.GetHeadlines(), periodTexts);
}

void LocalForecast::BuildPages(const std::vector<std::string>& headlines,
                               const std::vector<std::string>& periodTexts)
{
    Page pending;
    if (!headlines.empty())
        FormatParagraphs(headlines, pending, true);
    std::vector<Pages> periods;
    for (const std::string& text : periodTexts)
        periods.push_back(text.empty() ? Pages() : WrapPeriod(text));
    m_pages = ComposePages(std::move(pending), periods);
}

LocalForecast::Pages LocalForecast::WrapPeriod(const std::string& text) const
{
    Pages pages;
    m_dataFont.WrapText(text, TextBoxSize, static_cast<uint64_t>(LineHeight), pages, DataTextSpacing);
    return pages;
}

LocalForecast::Pages LocalForecast::ComposePages(Page pending, const std::vector<Pages>& periods)
{
    Pages pages;
    for (const Pages& period : periods)
    {
        Page first = period.empty() ? Page() : period.front();
        Page page;
        if (!pending.empty())
        {
            MoveFront(pending, std::min(MaxLinesPerPage, pending.size()), page);
            if (pending.empty())
                page.emplace_back();
        }
        if (page.size() < MaxLinesPerPage)
        {
            MoveFront(first, std::min(MaxLinesPerPage - page.size(), first.size()), page);
            pending.insert(pending.end(), first.begin(), first.end());
        }
        else
        {
            if (!pending.empty())
                pending.emplace_back();
            pending.insert(pending.end(), first.begin(), first.end());
        }
        pages.push_back(std::move(page));
        for (size_t p = 1; p < period.size(); ++p)
            pending.insert(pending.end(), period[p].begin(), period[p].end());
    }
    return pages;
}

std::shared_ptr<Segment> LocalForecast::CreateNewDerived()
{
    auto clone = std::make_shared<LocalForecast>();
    clone->CopyPageDurations(*this);
    return clone;
}

void LocalForecast::CollectData(DataSetCollection& data)
{
    LDLSegment::CollectData(data);
    if (Config != nullptr)
        data.insert(&Config->m_home.m_zoneForecast);
}
