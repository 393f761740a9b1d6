// LatestObs92: the rows of the observation cities and their drawing.
#include "segments/LatestObs92.h"

#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/DataManager.h"
#include "locations/ConfigData.h"
#include "segments/LatestObsRows.h"

namespace
{

// The data rows and the header use the default text color.
constexpr RGBAColor DataColor = DefaultTextColor;
constexpr glm::vec2 TitlePosition{157.0f, 37.0f};
constexpr float TitleSpacing = -1.2263157f;
// A row runs from x 70 to inside the blue box's right edge; its last column
// (the wind) is cut there rather than drawn off the box.
constexpr float RowRoom = 514.0f;

} // namespace

LatestObs92::LatestObs92() : DataSegment("Latest Observations", "")
{
    // The screen always lasts 11 seconds.
    m_duration = 11.0;
    m_fontName = "tarnixp";
    m_titlePos[0] = TitlePosition;
    m_titleSpacing[0] = TitleSpacing;
    AddNarrationChoices("CC");
}

std::shared_ptr<Segment> LatestObs92::CreateNewDerived()
{
    return std::make_shared<LatestObs92>();
}

void LatestObs92::Init(Quorin::RenderManager& renderer, bool preview)
{
    m_smallFont.Init(DataManager::GetFont("tarnixsmalla"), renderer);
    // The row positions are computed once and kept through later Init calls; each sits RowStep
    // below the one before it.
    if (m_rowPositions.empty())
    {
        for (size_t row = 0; row < ObservationCityCount; ++row)
            m_rowPositions.push_back(FirstRowPosition + glm::vec2(0.0f, RowStep * static_cast<float>(row)));
    }
    // A null city still takes an empty row, so each city keeps the position that matches its
    // index.
    m_rows.clear();
    if (Config != nullptr)
    {
        for (const CityASOS* city : Config->m_obsCities)
            m_rows.push_back(city != nullptr ? LatestObsRow(*city, preview) : std::string());
    }
    // The base Init runs before the table is built, because FitToWidth measures each row with
    // m_dataFont.
    DataSegment::Init(renderer, preview);

    m_table.clear();
    m_table.push_back({LatestObsHeader(), HeaderPosition, &m_smallFont, DataTextSpacing, DataColor, TextAlign::Left});
    // Rows beyond the precomputed positions are not drawn, and each row is cut to RowRoom so that
    // its last column stays inside the box.
    for (size_t row = 0; row < m_rows.size() && row < m_rowPositions.size(); ++row)
        m_table.push_back({FitToWidth(m_dataFont, m_rows[row], DataTextSpacing, RowRoom), m_rowPositions[row],
                           &m_dataFont, DataTextSpacing, DataColor, TextAlign::Left});
}

void LatestObs92::RenderText(Quorin::RenderManager& renderer)
{
    Segment::RenderText(renderer);
    // The header and the fitted rows are drawn after the base text.
    DrawScreenTexts(*this, renderer, m_table);
}

void LatestObs92::Draw(Quorin::RenderManager& renderer, const double& t)
{
    LDLSegment::Draw(renderer, t);
    // Text is drawn only once a text texture exists, since id 0 means none has been made yet.
    if (TextTexture.m_id != 0)
        DrawTextTexture(*renderer.m_currentBatch);
}

void LatestObs92::CollectData(DataSetCollection& data)
{
    LDLSegment::CollectData(data);
    if (Config == nullptr)
        return;
    for (CityASOS* city : Config->m_obsCities)
    {
        // Null entries in the city list are skipped, so they register no data.
        if (city != nullptr)
            city->CollectData(data);
    }
}
