// GraphicalTCF: the travel cities forecast screen: its rows, the scroll and
// the snap, the notice and the hand-over to the local forecast.
#include "segments/TravelCitiesForecast.h"

#include <algorithm>

#include "engine/RenderManager.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "locations/ConfigData.h"
#include "presentation/LocaleClock.h"
#include "segments/LocalForecast.h"

using namespace TravelCitiesLayout;

namespace
{

// This name tags the log lines of icon lookups and picture loads made while rows are built.
const char* const InitCaller = "GraphicalTCF::Init";
constexpr glm::vec2 WholePicture(0.0f, 0.0f);
// The gradient texture is laid out one tile across and two down.
constexpr glm::ivec2 GradientTiles(1, 2);
constexpr glm::ivec2 OneTile(1, 1);

} // namespace

GraphicalTCF::GraphicalTCF() : TravelCitiesForecast(Title1, Title2Prefix)
{
    m_titlePos = {Title1Position, Title2Position};
    m_titleSpacing = {TitleSpacing, TitleSpacing};
    m_titleShadow = false;
    m_scrollVelocity = ScrollVelocity;
    m_gradient.m_visible = false;
    m_travelGradient.m_position = GradientStart;
    m_unavailableLayer.m_position = UnavailablePosition;
    // The gradient goes just before the title box in the layer list; AddRow later puts each row
    // just after the gradient, so the rows sit between the two, with the newest row first.
    AddLayerBefore(&m_titleBox, &m_travelGradient, "TCF gradient");
}

GraphicalTCF::~GraphicalTCF() = default;

// The table is built on the first call and kept for the whole run; only the row pictures are
// loaded row by row.
WeatherIconTable& GraphicalTCF::TravelIcons()
{
    // Shared by every travel screen of the run; the pictures load per row.
    static WeatherIconTable icons = BuildIconTable();
    return icons;
}

void GraphicalTCF::Init(Quorin::RenderManager& renderer, bool preview)
{
    TravelCitiesForecast::Init(renderer, preview);
    // This forces the shared icon table to be built before any row needs it.
    TravelIcons();

    m_dividerTop.m_position.y = DividerTopY;
    m_titleBox.m_size = TitleBoxSize;
    m_titleBox.m_position = glm::vec2(0.0f);

    m_rowFont.Init(DataManager::GetFont(RowFontName), renderer);
    m_headerFont.Init(DataManager::GetFont(HeaderFontName), renderer);
    m_travelGradient.SetTexture(DataManager::GetTexture(GradientPicture, WholePicture, WholePicture), GradientTiles);

    // BuildRows resets every scroll and hand-over flag, so calling Init again starts the screen
    // over.
    BuildRows(renderer, preview);

    if (m_unavailable)
    {
        // A local forecast is made only when the travel data is unusable; it gets three pages of
        // equal length and is drawn after the hand-over, with the notice layer shown before it.
        m_localForecast = std::make_unique<LocalForecast>();
        m_localForecast->m_pageDurations = {LocalForecastPage, LocalForecastPage, LocalForecastPage};
        m_localForecast->Init(renderer, false);
        m_unavailableLayer.Init(DataManager::GetTexture(UnavailablePicture, WholePicture, WholePicture),
                                UnavailablePosition, OneTile);
    }
}

void GraphicalTCF::BuildRows(Quorin::RenderManager& renderer, bool preview)
{
    for (const std::shared_ptr<GraphicalTravelCity>& row : m_rows)
        RemoveLayer(row.get());
    m_rows.clear();
    m_unavailable = false;
    m_columnsSwapped = false;
    // The rows start unplaced, so the scroll runs before they snap into place.
    m_rowsNotPlaced = true;
    m_localForecastStarted = false;
    m_currentVelocity = glm::vec2(0.0f);
    m_travelGradient.m_position = GradientStart;

    const std::vector<std::shared_ptr<CityWFD>>& cities = Config->m_travelCities;
    if (preview)
    {
        SetDayTitle(LocaleNow().GetWeekdayName());
        const std::vector<WeatherForecast::ForecastInfo> samples = SamplePeriods();
        // The preview shows as many rows as there are both sample periods and cities: 3 samples
        // and 7 cities give 3 rows; a null city gets an empty name.
        const size_t rows = std::min(samples.size(), cities.size());
        for (size_t i = 0; i < rows; ++i)
            AddRow(renderer, cities[i] ? cities[i]->GetName() : std::string(), samples[i]);
        return;
    }

    std::string cause;
    if (!TravelDataUsable(cities, cause))
    {
        LogLine("GraphicalTCF::Init: travel data unavailable: %s", cause.c_str());
        // No rows are built; this flag drives the notice, the hand-over and the plain bulletin
        // underlay.
        m_unavailable = true;
        return;
    }
    // The first city's forecast decides both the column order and the day shown in the title.
    const WeatherForecast& first = cities.front()->m_forecast;
    m_columnsSwapped = first.m_highFirst;
    SetDayTitle(first.m_days.front().Day);
    for (const std::shared_ptr<CityWFD>& city : cities)
        AddRow(renderer, city->GetName(), city->m_forecast.m_days.front());
}

void GraphicalTCF::AddRow(Quorin::RenderManager& renderer, const std::string& name,
                          const WeatherForecast::ForecastInfo& period)
{
    // The index is taken before the push, so the first row gets start slot 0, the second slot 1,
    // and so on.
    const size_t index = m_rows.size();
    auto row = std::make_shared<GraphicalTravelCity>();
    row->m_texts = RowTexts(name, period, m_columnsSwapped);
    FitRowTexts(row->m_texts, m_rowFont);
    row->m_font = &m_rowFont;
    // Every row points at the same velocity, which Update and SetHold set for all rows at once.
    row->m_velocity = &m_currentVelocity;
    row->m_iconOffset = IconOffset;

    // Server data chose the icon name: one the table lacks, or whose picture
    // the archive lacks, leaves the row without an icon (logged).
    WeatherIconTable::value_type* entry = FindWeatherIcon(TravelIcons(), period.Image, InitCaller);
    if (entry != nullptr)
    {
        row->m_icon = entry->second;
        row->m_icon.m_picture = m_iconPath + entry->first;
    }
    // The row is positioned before its icon picture is loaded and before the row's own Init runs.
    row->SetPosition(StartPosition(index));
    if (entry != nullptr)
        row->m_icon.TryLoad(InitCaller);
    row->Init(renderer);

    m_rows.push_back(row);
    AddLayerAfter(&m_travelGradient, row.get(), "travel city " + name);
}

void GraphicalTCF::SetDayTitle(const std::string& day)
{
    m_title[1] = Title2Prefix + day;
    if (m_titleFont[1])
        m_title[1] = FitWordsToWidth(*m_titleFont[1], m_title[1], m_titleSpacing[1], Title2Room);
}

bool GraphicalTCF::ShowsLocalForecast() const
{
    // Before the hand-over time the notice is shown; after it, this screen forwards its drawing
    // and updates to the local forecast.
    return m_unavailable && m_localForecast && m_elapsed > HandOverTime;
}

bool GraphicalTCF::Scrolling() const
{
    // The scroll runs only while the rows are unplaced, and only strictly between ScrollStart and
    // ScrollEnd.
    return !m_unavailable && m_rowsNotPlaced && m_elapsed > ScrollStart && m_elapsed < ScrollEnd;
}

void GraphicalTCF::MoveRows(const glm::vec2& movement)
{
    for (const std::shared_ptr<GraphicalTravelCity>& row : m_rows)
        row->SetPosition(row->m_position + movement);
}

void GraphicalTCF::Update(const double& dt)
{
    if (ShowsLocalForecast())
    {
        Segment::Update(dt);
        // The local forecast's time is this screen's time past the notice,
        // so its first tick takes what has passed since the hand-over.
        const double localDt = m_localForecastStarted ? dt : m_elapsed - HandOverTime;
        m_localForecastStarted = true;
        m_localForecast->Update(localDt);
        return;
    }

    LDLSegment::Update(dt);
    // Nothing moves while the notice is up or the screen is held; the velocity keeps whatever
    // SetHold gave it.
    if (m_unavailable || m_held)
        return;

    // StepAt is told whether the rows are already placed, so the final placement happens only
    // once.
    const ScrollStep step = StepAt(m_elapsed, dt, !m_rowsNotPlaced);
    if (step.action == ScrollStep::Scroll)
    {
        // The movement is velocity times the step's seconds: a velocity of (0, -40) over 0.5 s
        // moves every row and the gradient by (0, -20).
        const glm::vec2 movement = static_cast<float>(step.seconds) * m_scrollVelocity;
        m_currentVelocity = m_scrollVelocity;
        m_travelGradient.m_position = MoveGradient(m_travelGradient.m_position, movement);
        MoveRows(movement);
    }
    else if (step.action == ScrollStep::Place)
    {
        // A held or shortened scroll still ends with the last five cities on screen.
        m_currentVelocity = glm::vec2(0.0f);
        m_rowsNotPlaced = false;
        m_travelGradient.m_position = GradientStart;
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_rows[i]->SetPosition(FinalPosition(i));
    }
}

void GraphicalTCF::SetHold(bool hold)
{
    m_held = hold;
    // Released outside the scroll's time the rows stand: looking ahead with
    // the scroll velocity would draw them off their places.
    m_currentVelocity = !hold && Scrolling() ? m_scrollVelocity : glm::vec2(0.0f);
}

Segment::BulletinUnderlay GraphicalTCF::GetBulletinUnderlay()
{
    return m_unavailable ? BulletinUnderlay::Plain : BulletinUnderlay::TravelRows;
}

void GraphicalTCF::RenderText(Quorin::RenderManager& renderer)
{
    if (ShowsLocalForecast())
    {
        m_localForecast->m_hidden = m_hidden;
        m_localForecast->RenderText(renderer);
        return;
    }
    Segment::RenderText(renderer);
    if (m_textDone)
        return;
    DrawScreenTexts(*this, renderer, ScreenTextsFor(m_columnsSwapped, m_unavailable, &m_headerFont, m_font.get()));
}

void GraphicalTCF::EndRenderText(Quorin::RenderManager& renderer)
{
    if (ShowsLocalForecast())
        m_localForecast->EndRenderText(renderer);
    else
        Segment::EndRenderText(renderer);
}

void GraphicalTCF::PreRender(Quorin::RenderManager& renderer, const double& t)
{
    if (ShowsLocalForecast())
        m_localForecast->PreRender(renderer, t);
    else
        LDLSegment::PreRender(renderer, t);
}

void GraphicalTCF::Draw(Quorin::RenderManager& renderer, const double& t)
{
    if (ShowsLocalForecast())
    {
        m_localForecast->Draw(renderer, t);
        return;
    }
    LDLSegment::Draw(renderer, t);
    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    if (m_unavailable)
        m_unavailableLayer.Draw(batch, t, glm::vec2(0.0f));
    Segment::DrawTextTexture(batch);
}

double GraphicalTCF::GetDuration(int /*pages*/)
{
    // The page count is ignored: the screen always lasts Duration.
    return Duration;
}

bool GraphicalTCF::IsDone()
{
    return m_elapsed > Duration;
}

double GraphicalTCF::GetOverrun()
{
    // The overrun is negative while the screen is still running.
    return m_elapsed - Duration;
}

double GraphicalTCF::GetShowingDuration()
{
    return Duration;
}

std::string GraphicalTCF::GetName()
{
    return "Travel Cities Forecast 9/93";
}

std::shared_ptr<Segment> GraphicalTCF::CreateNewDerived()
{
    return std::make_shared<GraphicalTCF>();
}

void GraphicalTCF::CollectData(DataSetCollection& data)
{
    TravelCitiesForecast::CollectData(data);
    // Without it a flavor that has no local forecast of its own would show,
    // whenever the travel data fails, a zone forecast never brought up to
    // date: the one the locale kept from an earlier run, periods long past.
    if (Config != nullptr)
        data.insert(&Config->m_home.m_zoneForecast);
}
