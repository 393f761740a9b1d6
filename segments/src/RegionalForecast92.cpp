// RegionalForecast92: the regional forecast screen.
#include "segments/RegionalForecast92.h"

#include "locations/ConfigData.h"
#include "presentation/LocaleClock.h"

RegionalForecast92::RegionalForecast92()
    : GraphicalRegionalSegment("9209", RegionalViewHeight, "Forecast for", std::string())
{
    m_titlePos = {glm::vec2(167.0f, 24.0f), glm::vec2(167.0f, 52.0f)};
    m_titleSpacing = {-1.07f, -0.19f};
    m_duration = 11.0;
    AddNarrationChoices("RF");
}

void RegionalForecast92::Init(Quorin::RenderManager& renderer, bool preview)
{
    GraphicalRegionalSegment::Init(renderer, preview);
    BuildIconPrototypes();
    if (preview)
    {
        // Today by the locale's clock, the one the screen's clock shows.
        m_title[1] = LocaleNow().GetWeekdayName();
        FillPreview(renderer, CityRegional::FlagForecast);
    }
    else
    {
        InitForecasts(renderer);
    }
}

std::string RegionalForecast92::GetName()
{
    return "Regional Forecast 9/92";
}

std::shared_ptr<Segment> RegionalForecast92::CreateNewDerived()
{
    return std::make_shared<RegionalForecast92>();
}

void RegionalForecast92::CollectData(DataSetCollection& data)
{
    // The screen shows the lower display line, so it needs the line's data
    // as much as the observations screen does.
    LDLSegment::CollectData(data);
    if (Config == nullptr)
        return;
    for (const auto& city : Config->m_regionalCities)
    {
        if (city && city->HasForecast())
            data.insert(&city->m_forecast);
    }
}
