// One city's icon on a regional map: the weather picture, the city's name
// centred on the icon's anchor and a temperature below and left of it, with
// the box around all three by which the map culls it.
//
// The regional screens keep one unloaded prototype per icon name (animation,
// picture offset and font names set) and copy it for each city; the copy gets
// its picture name and texts, loads its picture and fonts (Init) and is then
// placed by its anchor (SetPosition), which also lays out the texts.
//
// Main thread only: Init makes textures.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/SpriteFont.h"
#include "foundation/Color.h"
#include "foundation/Text.h"
#include "segments/RegionalIconLayout.h"
#include "segments/WeatherIcon.h"

namespace Quorin
{
class RenderManager;
}

class RegionalWeatherIcon : public WeatherIcon
{
public:
    static constexpr RGBAColor TemperatureColor{205, 185, 0, 255};
    static constexpr RGBAColor CityColor{215, 215, 215, 255};
    static constexpr RGBAColor TextShadowColor{20, 20, 20, 255};
    static constexpr float CitySpacing = -1.1f;
    static constexpr float TemperatureMeasureSpacing = 0.0f;
    static constexpr float TemperatureDrawSpacing = -0.5f;

    RegionalWeatherIcon() = default;
    RegionalWeatherIcon(const RegionalWeatherIcon&) = default;
    RegionalWeatherIcon& operator=(const RegionalWeatherIcon&) = default;
    ~RegionalWeatherIcon() = default;

    // Configures a prototype: animation, picture offset, the two fonts' names.
    void Set(bool animated, const glm::vec2& iconOffset, const std::string& cityFont,
             const std::string& temperatureFont);
    // Loads the picture and both fonts. A picture the archive lacks leaves
    // the icon without one (logged); fonts are the program's own and a
    // missing one throws. Empty font names throw ZephraException.
    void Init(Quorin::RenderManager& renderer);
    // Picture, then temperature, then name, at their places plus the offset.
    void Draw(Quorin::SpriteBatch& batch, const double& t, const glm::vec2& offset) override;
    // Puts the anchor at the position and, once the fonts are loaded, lays
    // out both texts and the bounding box.
    void SetPosition(const glm::vec2& position) override;
    // True when the whole bounding box lies in the rectangle, edges included.
    bool IsInsideRect(const IntRect& rect) const;
    // A new name, laid out again at the same anchor (the map options window
    // renames a city while its icon is shown).
    void SetCityText(const std::string& text);

    std::string m_cityText;
    std::string m_temperatureText;
    glm::vec2 m_cityTextPosition{0.0f};
    glm::vec2 m_temperatureTextPosition{0.0f};
    glm::vec2 m_cityTextSize{0.0f};
    glm::vec2 m_temperatureTextSize{0.0f};
    regional_layout::Box m_boundingBox;
    Quorin::SpriteFont m_cityFont;
    Quorin::SpriteFont m_temperatureFont;
    std::string m_cityFontName;
    std::string m_temperatureFontName;

private:
    bool FontsLoaded() const;
};
