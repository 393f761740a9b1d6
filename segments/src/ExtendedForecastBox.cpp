// GraphicalExtendedForecastSegment::EFBox: one day's box of the extended forecast.
#include "segments/ExtendedForecast.h"

#include "engine/SpriteBatch.h"
#include "foundation/DataManager.h"

using namespace ExtendedForecastLayout;

namespace
{

const char* const BoxCaller = "GraphicalExtendedForecastSegment::EFBox::Init";

} // namespace

GraphicalExtendedForecastSegment::EFBox::EFBox(const glm::vec2& position, const WeatherForecast::ForecastInfo* day,
                                               WeatherIconTable* icons, const WeatherIconSubstitutes* substitutes)
    : m_day(day), m_icons(icons), m_substitutes(substitutes)
{
    m_position = position;
}

void GraphicalExtendedForecastSegment::EFBox::Init(Quorin::RenderManager& renderer)
{
    m_texture = DataManager::GetTexture(BoxPicture, glm::vec2(0.0f), glm::vec2(0.0f));
    m_textFont.Init(DataManager::GetFont(TextFontName), renderer);
    if (m_day != nullptr)
        m_valueFont.Init(DataManager::GetFont(ValueFontName), renderer);
    // The icon first: a box whose icon cannot be shown says so in its place.
    LoadIcon();
    m_texts = LayOutBox(m_day, m_iconError, m_textFont, m_valueFont);
}

void GraphicalExtendedForecastSegment::EFBox::LoadIcon()
{
    m_iconError.clear();
    if (m_day == nullptr || m_icons == nullptr)
        return;
    // A day that names no icon is shown without a picture, as a regional
    // city without one is; only a name that cannot be shown is an error.
    if (m_day->Image.empty())
        return;
    // Server data chose the name: a name the table lacks or a picture the
    // archive lacks shows the error text, logged, instead of the icon.
    WeatherIconTable::value_type* entry = FindWeatherIcon(*m_icons, m_day->Image, BoxCaller, m_substitutes);
    if (entry == nullptr)
    {
        m_iconError = IconErrorText;
        return;
    }
    m_icon = entry->second;
    m_icon.SetPosition(m_position);
    m_icon.m_picture = std::string(IconFolder) + entry->first;
    if (!m_icon.TryLoad(BoxCaller))
        m_iconError = IconErrorText;
}

void GraphicalExtendedForecastSegment::EFBox::Update(const double& dt)
{
    m_icon.Update(dt);
}

void GraphicalExtendedForecastSegment::EFBox::Draw(Quorin::SpriteBatch& batch, const double& dt,
                                                   const glm::vec2& offset)
{
    const glm::vec2 origin = m_position + offset;
    if (m_texture)
        batch.DrawTexture(m_texture, m_color, origin, 0.0f, 1.0f);
    if (m_day != nullptr && m_iconError.empty())
        m_icon.Draw(batch, dt, offset);
    for (const BoxText& text : m_texts)
        text.line.Draw(batch, text.font == BoxFont::Value ? m_valueFont : m_textFont, origin);
}

glm::vec2 GraphicalExtendedForecastSegment::EFBox::GetSize()
{
    if (!m_texture)
        return glm::vec2(0.0f);
    return glm::vec2(static_cast<float>(m_texture->m_width), static_cast<float>(m_texture->m_height));
}
