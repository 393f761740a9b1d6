// The regional map screens' common base: a 640 x 309 window of the large
// tiled map of North America, centred on the home city and moved by the
// locale's regional map offset, with one icon per regional city laid over it
// (a weather picture, the city's name and a temperature).
//
// RegionalSegment is the plain base of every regional screen;
// GraphicalRegionalSegment adds the map (through MapAtlas), the icon table
// and the three ways of filling the icons: the preview's sample icons, the
// observations and the forecasts. Every Init composes a fresh map texture
// from the archive's tiles and rebuilds the icons, so a changed home city or
// offset shows at the next showing. An icon that does not lie wholly inside
// the map window is not shown at all.
//
// The configuration windows use the map operations at the end of the class
// (projection, the map window's rectangles, the preview's icon per city) on
// a segment that has been initialised at least once.
//
// Main thread only: Init renders into a texture.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"
#include "foundation/Text.h"
#include "locations/MapAtlas.h"
#include "presentation/LDLSegment.h"
#include "segments/RegionalFillRules.h"
#include "segments/RegionalWeatherIcon.h"

class CityRegional;

class RegionalSegment : public LDLSegment
{
public:
    RegionalSegment(const std::string& title1, const std::string& title2);
};

class GraphicalRegionalSegment : public RegionalSegment, public MapAtlas
{
public:
    static constexpr uint16_t ViewWidth = 640;
    // The map window's height on every regional screen.
    static constexpr uint16_t RegionalViewHeight = 309;
    static constexpr glm::vec2 MapLayerPosition{0.0f, 90.0f};
    static constexpr const char* TilePrefix = "Regional/map";
    static constexpr const char* MapLayerName = "regional map";
    static constexpr const char* IconLayerPrefix = "regional weather icon ";
    // Room of a city's temperature text left of its anchor, and of the
    // forecast screen's second title line (at x 167), which ends before the
    // clock (at x 410).
    static constexpr float TemperatureRoom = 90.0f;
    static constexpr float ForecastTitleRoom = 239.0f;

    // iconSet: the folder of the icon pictures under "RegionalIcons/".
    GraphicalRegionalSegment(const std::string& iconSet, uint16_t viewHeight, const std::string& title1,
                             const std::string& title2);
    ~GraphicalRegionalSegment();

    // LDLSegment::Init, then the map composed for the home city and offset.
    // The concrete screen then builds the icon table and fills the icons.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // The layers, the lower line and clock, then the titles' text texture.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;

    // Empties the icon table and fills it from the regional icon table.
    void BuildIconPrototypes();
    // Takes every city icon out of the layer list and forgets them.
    void ClearCityIcons();

    // The fills: every regional city of the locale in its order, with the
    // icon that the rules of RegionalFillRules.h give it.
    // The sample icon on every city sharing a bit with the mask; each icon
    // shown is remembered for FindCityIcon.
    void FillPreview(Quorin::RenderManager& renderer, unsigned mask);
    // The observations map.
    void InitObs(Quorin::RenderManager& renderer);
    // The forecast map; the second title line becomes the period's name.
    void InitForecasts(Quorin::RenderManager& renderer);

    // ---- map operations (also for the configuration windows) ----
    // The screen position of the city's icon anchor.
    glm::ivec2 GetIconPosition(const CityRegional& city) const;
    // The map pixel of a longitude/latitude.
    glm::ivec2 ProjectToMap(const glm::vec2& longLat) const;
    // The map window on the screen: (0, 90, 640, view height).
    IntRect GetScreenViewRect() const;
    // The map window in map pixels, shrunk by 50 pixels on every side.
    IntRect GetInsetViewRect() const;
    // The preview's icon of the city, or null (culled, or not on the map).
    RegionalWeatherIcon* FindCityIcon(const CityRegional* city);
    // Moves the preview's icon of the city to its anchor (not culled again).
    void RepositionCityIcon(const CityRegional* city);

    // The city icons shown, in the locale's order.
    const std::vector<RegionalWeatherIcon>& GetCityIcons() const { return m_cityIcons; }
    // The composed map (0 x 0 before the first Init).
    const std::shared_ptr<Quorin::GLTexture>& GetMapTexture() const { return m_mapLayer.m_texture; }

protected:
    // Replaces the city icons by one per planned city (the plan has one
    // entry per regional city of the locale); with remember, each icon shown
    // is kept by city for FindCityIcon.
    void PlaceIcons(Quorin::RenderManager& renderer, const regional_fill::CityIcons& plan, bool remember);
    bool HasPrototype(const std::string& name) const;

    std::map<std::string, RegionalWeatherIcon> m_iconPrototypes;
    // The end of the layer list: icons go there, over every other layer.
    LayerPosition m_iconLayerPosition;
    glm::vec2 m_mapLayerPosition = MapLayerPosition;
    Quorin::Background m_mapLayer;
    std::string m_iconPath;
    std::vector<RegionalWeatherIcon> m_cityIcons;
    std::map<const CityRegional*, RegionalWeatherIcon*> m_iconByCity;

private:
    // The map composed into a new texture of the view's size.
    void ComposeMap(Quorin::RenderManager& renderer);
    // One city's icon: copied from its prototype, loaded, placed and, when it
    // fits, added as a layer. Returns the icon shown, or null.
    RegionalWeatherIcon* PlaceIcon(Quorin::RenderManager& renderer, const CityRegional& city,
                                   const regional_fill::CityIcon& choice);
};
