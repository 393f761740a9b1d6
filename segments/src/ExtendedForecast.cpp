// The extended forecast screen: its data sets, its three day boxes and the
// concrete 9/92 screen.
#include "segments/ExtendedForecast.h"

#include <cstring>
#include <iostream>

#include "engine/RenderManager.h"
#include "foundation/Log.h"
#include "locations/ConfigData.h"
#include "presentation/LocaleClock.h"

using namespace ExtendedForecastLayout;

// ---------------------------------------------------------------------------
// ExtendedForecastSegment

ExtendedForecastSegment::ExtendedForecastSegment() : LDLSegment("", "Extended Forecast")
{
    AddNarrationChoices("EF");
}

void ExtendedForecastSegment::CollectData(DataSetCollection& data)
{
    // The base segment's data sets come first. The home forecast is added only when a
    // configuration is loaded.
    LDLSegment::CollectData(data);
    if (Config != nullptr)
        data.insert(&Config->m_home.m_forecast);
}

// ---------------------------------------------------------------------------
// GraphicalExtendedForecastSegment

GraphicalExtendedForecastSegment::GraphicalExtendedForecastSegment() = default;

// Bad data is reported on stderr and in the log. A forecast with fewer than DayCount days is also
// rejected, with a log line giving both counts.
bool GraphicalExtendedForecastSegment::IsUsable(const WeatherForecast& forecast)
{
    if (forecast.m_badData)
    {
        std::cerr << "GraphicalExtendedForecastSegment::Init: bad forecast data: " << forecast.m_errorText << "\n";
        LogLine("GraphicalExtendedForecastSegment::Init: bad forecast data: %s", forecast.m_errorText.c_str());
        return false;
    }
    if (forecast.m_days.size() < DayCount)
    {
        LogLine("GraphicalExtendedForecastSegment::Init: the forecast has %zu days, %zu needed", forecast.m_days.size(),
                DayCount);
        return false;
    }
    return true;
}

void GraphicalExtendedForecastSegment::Init(Quorin::RenderManager& renderer, bool preview)
{
    // First, so that a missing locale fails with the framework's own error
    // before the forecast is read.
    LDLSegment::Init(renderer, preview);

    const WeatherForecast& forecast = Config->m_home.m_forecast;
    // IsUsable runs and logs even in preview, but a preview never counts as having no data,
    // because it shows sample days instead.
    m_noData = !IsUsable(forecast) && !preview;

    // The layers hold raw box pointers, so they are removed before clear() frees the boxes. That
    // lets Init run again without leaving dangling layers.
    for (const std::unique_ptr<EFBox>& box : m_boxes)
        RemoveLayer(box.get());
    m_boxes.clear();
    m_days.clear();

    if (preview)
        m_days = SampleDays(LocaleNow());
    else if (!m_noData)
        m_days = forecast.m_days;

    // DayCount boxes are always made. When no day is available, a box gets a null day and draws
    // only its labels.
    for (size_t i = 0; i < DayCount; ++i)
    {
        const WeatherForecast::ForecastInfo* day = i < m_days.size() ? &m_days[i] : nullptr;
        // Each box keeps pointers to m_icons and m_iconSubstitutes, so both must be filled before
        // this loop and must live as long as the boxes.
        auto box = std::make_unique<EFBox>(BoxPosition(i), day, &m_icons, &m_iconSubstitutes);
        box->Init(renderer);
        // After the gradient and the title box, before the banner and the line.
        AddLayerBefore(&m_banner, box.get(), "ef day box " + std::to_string(i));
        m_boxes.push_back(std::move(box));
    }
}

void GraphicalExtendedForecastSegment::Draw(Quorin::RenderManager& renderer, const double& t)
{
    LDLSegment::Draw(renderer, t);
    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    // The unavailable text is drawn only when there is no data and the font has been created.
    if (m_noData && m_font)
    {
        const float spacing = UnavailableSpacing;
        m_font->DrawString(batch, UnavailableText, UnavailablePosition, spacing, BodyColor, false, true,
                           Segment::ShadowColor);
    }
    Segment::DrawTextTexture(batch);
}

// ---------------------------------------------------------------------------
// ExtendedForecast9209

ExtendedForecast9209::ExtendedForecast9209()
{
    m_titlePos = {glm::vec2(155.0f, 23.0f), glm::vec2(156.0f, 50.0f)};
    m_titleSpacing = {-0.975f, -1.038f};
    m_titleShadow = false;
    m_titleColor[0] = DefaultTextColor;
}

void ExtendedForecast9209::Init(Quorin::RenderManager& renderer, bool preview)
{
    if (Config != nullptr)
    {
        const char* title = Config->m_extendedForecastTitle;
        // strnlen stops at the field's size, so a title that fills the whole array without a
        // terminator is still read within bounds.
        m_title[0] = std::string(title, strnlen(title, sizeof Config->m_extendedForecastTitle));
    }
    // Built before the base Init, because the boxes created there point at these tables.
    m_icons = BuildIconTable();
    m_iconSubstitutes = IconSubstitutes();
    GraphicalExtendedForecastSegment::Init(renderer, preview);
}

std::string ExtendedForecast9209::GetName()
{
    return "Extended Forecast 9/92";
}

std::shared_ptr<Segment> ExtendedForecast9209::CreateNewDerived()
{
    return std::make_shared<ExtendedForecast9209>();
}
