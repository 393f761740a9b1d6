// RegionalObs92: the regional observations screen.
#include "segments/RegionalObs92.h"

#include "locations/ConfigData.h"

RegionalObs92::RegionalObs92()
    : GraphicalRegionalSegment("9209", RegionalViewHeight, "Regional", "Observations")
{
    // One position and one spacing for each of the two title lines, "Regional" and "Observations".
    m_titlePos = {glm::vec2(160.0f, 21.0f), glm::vec2(160.0f, 50.0f)};
    m_titleSpacing = {-1.0f, -1.19f};
    m_duration = 11.0;
    AddNarrationChoices("RO");
}

void RegionalObs92::Init(Quorin::RenderManager& renderer, bool preview)
{
    GraphicalRegionalSegment::Init(renderer, preview);
    BuildIconPrototypes();
    // The preview fills only cities flagged for observations, with sample icons instead of report
    // data.
    if (preview)
        FillPreview(renderer, CityRegional::FlagObservations);
    else
        InitObs(renderer);
}

std::string RegionalObs92::GetName()
{
    return "Regional Observations";
}

std::shared_ptr<Segment> RegionalObs92::CreateNewDerived()
{
    return std::make_shared<RegionalObs92>();
}

void RegionalObs92::CollectData(DataSetCollection& data)
{
    LDLSegment::CollectData(data);
    if (Config == nullptr)
        return;
    for (const auto& city : Config->m_regionalCities)
    {
        // Skips null entries and cities without observations, so only reports that can be shown
        // are collected along with the lower display line's data.
        if (city && city->HasObservations())
            data.insert(&city->m_report);
    }
}
