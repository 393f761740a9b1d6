// The travel cities forecast's base and its rows: each row's texts rendered
// once into its own texture, drawn with its icon ahead of the last tick.
#include "segments/TravelCitiesForecast.h"

#include "engine/FrameChange.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/Exceptions.h"
#include "locations/ConfigData.h"

using namespace TravelCitiesLayout;

// ---------------------------------------------------------------------------
// TravelCitiesForecast

TravelCitiesForecast::TravelCitiesForecast(const std::string& title1, const std::string& title2)
    : LDLSegment(title1, title2)
{
    // The segment runs for the layout's Duration and uses the "TF" narration choices.
    m_duration = Duration;
    AddNarrationChoices("TF");
}

void TravelCitiesForecast::CollectData(DataSetCollection& data)
{
    LDLSegment::CollectData(data);
    // Without a configuration, only the base segment's data is collected; null entries in the
    // travel list are skipped.
    if (Config == nullptr)
        return;
    for (const std::shared_ptr<CityWFD>& city : Config->m_travelCities)
    {
        if (city)
            data.insert(&city->m_forecast);
    }
}

// ---------------------------------------------------------------------------
// TravelCity

void TravelCitiesForecast::TravelCity::Init(Quorin::RenderManager& renderer)
{
    // The texture is created once at RowSize and kept, so a later Init draws into the same texture
    // again.
    if (!m_texture)
    {
        m_texture = std::make_shared<Quorin::GLTexture>();
        m_texture->InitEmpty(RowSize, false);
    }
    if (m_font == nullptr)
        throw ZephraException("TravelCity::Init: font pointer is null");

    // The texts are drawn into the row texture, cleared first with RowClearColor; the batch used
    // is the renderer's current one between BeginFrameBuffer and EndFrameBuffer.
    renderer.BeginFrameBuffer(glm::vec4(0.0f, 0.0f, RowSize.x, RowSize.y), *m_texture, nullptr, RowClearColor);
    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    for (ScreenText& text : m_texts)
    {
        // The font is set on each text before TextOrigin runs, because TextOrigin falls back to
        // the raw position for a text without a font, which would leave right-aligned temperatures
        // unaligned.
        text.font = m_font;
        m_font->DrawString(batch, text.text, TextOrigin(text), text.spacing, text.color, false, true,
                           RowShadowColor);
    }
    renderer.EndFrameBuffer();
}

glm::vec2 TravelCitiesForecast::TravelCity::LookAhead(const double& t) const
{
    if (m_velocity == nullptr)
        return glm::vec2(0.0f);
    // The shift is time times the shared velocity: a velocity of (0, -30) at t = 0.5 gives (0,
    // -15).
    return static_cast<float>(t) * *m_velocity;
}

void TravelCitiesForecast::TravelCity::Draw(Quorin::SpriteBatch& batch, const double& t, const glm::vec2& /*offset*/)
{
    // The offset argument is unused; the row is drawn at its own position plus the look-ahead
    // shift.
    if (m_texture)
        batch.DrawTexture(m_texture, RGBAColor(255, 255, 255, 255), m_position + LookAhead(t), 0.0f, 1.0f);
    // StillUntil is called only while the shared velocity is nonzero.
    if (m_velocity != nullptr && *m_velocity != glm::vec2(0.0f, 0.0f))
        Quorin::FrameChange::StillUntil(t);
}

// ---------------------------------------------------------------------------
// GraphicalTravelCity

void TravelCitiesForecast::GraphicalTravelCity::Update(const double& dt)
{
    m_icon.Update(dt);
}

void TravelCitiesForecast::GraphicalTravelCity::Draw(Quorin::SpriteBatch& batch, const double& t,
                                                     const glm::vec2& offset)
{
    TravelCity::Draw(batch, t, offset);
    // The icon is drawn after the row texture, so it lies on top, and gets the same look-ahead
    // shift as its offset.
    m_icon.Draw(batch, t, LookAhead(t));
}

void TravelCitiesForecast::GraphicalTravelCity::SetPosition(const glm::vec2& position)
{
    m_position = position;
    // The icon follows the row at a fixed m_iconOffset from the row's position.
    m_icon.SetPosition(position + m_iconOffset);
}
