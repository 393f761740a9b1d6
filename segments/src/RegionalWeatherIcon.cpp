// RegionalWeatherIcon: loading, laying out and drawing one city's icon.
#include "segments/RegionalWeatherIcon.h"

#include "engine/RenderManager.h"
#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"

namespace
{

// The text colour is the base colour modulated by the sprite's colour, so a
// faded icon fades its texts with it.
RGBAColor Modulate(const RGBAColor& base, const RGBAColor& sprite)
{
    // s / 255 x b / 255 x 255 truncated, in integers so that an opaque white
    // sprite keeps the base colour exactly.
    auto channel = [](uint8_t s, uint8_t b) { return static_cast<uint8_t>(unsigned(s) * unsigned(b) / 255u); };
    // Each channel is sprite times base divided by 255, truncated: a sprite alpha of 128 over a
    // base alpha of 200 gives 128 x 200 / 255 = 100.4, so 100, while a sprite channel of 255
    // returns the base channel unchanged.
    return RGBAColor(channel(sprite.r, base.r), channel(sprite.g, base.g), channel(sprite.b, base.b),
                     channel(sprite.a, base.a));
}

} // namespace

void RegionalWeatherIcon::Set(bool animated, const glm::vec2& iconOffset, const std::string& cityFont,
                              const std::string& temperatureFont)
{
    // Only the names are stored here; the fonts themselves are loaded by Init.
    SetAnimated(animated, iconOffset);
    m_cityFontName = cityFont;
    m_temperatureFontName = temperatureFont;
}

void RegionalWeatherIcon::Init(Quorin::RenderManager& renderer)
{
    // A missing picture is logged by TryLoad and leaves an empty strip instead of throwing, but
    // undefined font names below do throw.
    TryLoad("RegionalWeatherIcon::Init");
    if (m_cityFontName.empty() || m_temperatureFontName.empty())
        throw ZephraException(
            "RegionalWeatherIcon::Init: tempfont or cityfont names undefined! Name for this icon is: " +
            m_picture);
    m_cityFont.Init(DataManager::GetFont(m_cityFontName), renderer);
    m_temperatureFont.Init(DataManager::GetFont(m_temperatureFontName), renderer);
}

bool RegionalWeatherIcon::FontsLoaded() const
{
    // Both fonts must have a texture; until then SetPosition and Draw skip all text work.
    return m_cityFont.GetTexture() && m_temperatureFont.GetTexture();
}

void RegionalWeatherIcon::SetPosition(const glm::vec2& position)
{
    // The position is stored even when the fonts are not loaded yet, so a later SetCityText can
    // lay out the texts from it.
    m_position = position;
    if (!FontsLoaded())
        return;
    m_cityTextSize = m_cityFont.MeasureString(m_cityText, CitySpacing);
    // The temperature is measured with TemperatureMeasureSpacing but drawn with
    // TemperatureDrawSpacing, two separate constants.
    m_temperatureTextSize = m_temperatureFont.MeasureString(m_temperatureText, TemperatureMeasureSpacing);
    const regional_layout::IconTexts texts =
        regional_layout::LayOutTexts(position, m_drawOffset, m_cityTextSize, m_temperatureTextSize, GetSize());
    m_cityTextPosition = texts.cityPosition;
    m_temperatureTextPosition = texts.temperaturePosition;
    // This box is what IsInsideRect tests; it changes only when a layout runs with both fonts
    // loaded.
    m_boundingBox = texts.box;
}

void RegionalWeatherIcon::SetCityText(const std::string& text)
{
    m_cityText = text;
    // A new city text changes the measured width, so the text positions and the bounding box are
    // recomputed from the stored position.
    SetPosition(m_position);
}

bool RegionalWeatherIcon::IsInsideRect(const IntRect& rect) const
{
    return regional_layout::BoxInsideRect(m_boundingBox, rect);
}

void RegionalWeatherIcon::Draw(Quorin::SpriteBatch& batch, const double& t, const glm::vec2& offset)
{
    // The picture is drawn first so that the temperature and city texts lie on top of it.
    Sprite::Draw(batch, t, offset);
    if (!FontsLoaded())
        return;
    // DrawString takes the spacing by reference.
    float temperatureSpacing = TemperatureDrawSpacing;
    float citySpacing = CitySpacing;
    // The temperature is drawn before the city name, both with a shadow and both tinted by the
    // sprite's colour through Modulate.
    m_temperatureFont.DrawString(batch, m_temperatureText, m_temperatureTextPosition + offset, temperatureSpacing,
                                 Modulate(TemperatureColor, m_color), false, true, TextShadowColor);
    m_cityFont.DrawString(batch, m_cityText, m_cityTextPosition + offset, citySpacing, Modulate(CityColor, m_color),
                          false, true, TextShadowColor);
}
