// GraphicalRegionalSegment: the map window, the icon table, the icons'
// placement and culling, and the map operations of the configuration windows.
// The rules for which icon each city gets are in RegionalFillRules.cpp.
#include "segments/GraphicalRegionalSegment.h"

#include <cmath>

#include "engine/GLTexture.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/Log.h"
#include "locations/City.h"
#include "locations/ConfigData.h"
#include "segments/RegionalIconLayout.h"
#include "segments/RegionalIconTable.h"
#include "segments/ScreenText.h"

namespace
{

// Opaque is the color each tile is drawn with in ComposeMap, and Transparent is the frame buffer's
// clear color, so any part of the view that no tile covers stays empty.
constexpr RGBAColor Opaque{255, 255, 255, 255};
constexpr RGBAColor Transparent{0, 0, 0, 0};
// The composed map texture is given to its layer as a single tile, one across and one down.
constexpr glm::ivec2 OneTile{1, 1};
// The configuration windows judge found cities against the map window less
// this margin on every side.
constexpr float InsetMargin = 50.0f;

} // namespace

// ---------------------------------------------------------------------------
// Construction

RegionalSegment::RegionalSegment(const std::string& title1, const std::string& title2)
    : LDLSegment(title1, title2)
{
}

// The atlas gets the regional map's size, a view of fixed width and the caller's height, the tile
// grid and the two corner coordinates; icon pictures are looked up under the folder named by
// iconSet.
GraphicalRegionalSegment::GraphicalRegionalSegment(const std::string& iconSet, uint16_t viewHeight,
                                                   const std::string& title1, const std::string& title2)
    : RegionalSegment(title1, title2),
      MapAtlas(MapDefinitions::RegionalMapWidth, MapDefinitions::RegionalMapHeight, ViewWidth, viewHeight,
               MapDefinitions::RegionalTilesDown, MapDefinitions::RegionalTilesAcross,
               MapDefinitions::RegionalTopLeft, MapDefinitions::RegionalBottomRight),
      m_iconLayerPosition(m_layers.end()),
      m_iconPath("RegionalIcons/" + iconSet + "/")
{
    // ProjectToMap converts through m_longLatMap, so these calibration points must be in place
    // before any icon is placed.
    MapDefinitions::AddRegionalCalibration(m_longLatMap);
    m_gradient.m_visible = false;
}

GraphicalRegionalSegment::~GraphicalRegionalSegment() = default;

// ---------------------------------------------------------------------------
// The map

void GraphicalRegionalSegment::Init(Quorin::RenderManager& renderer, bool preview)
{
    LDLSegment::Init(renderer, preview);
    // These are pointers into Config, not copies, so later changes to the home location or map
    // offset in the configuration reach the atlas.
    m_loc = &Config->m_home.m_longLat;
    m_offset = &Config->m_regionalMapOffset;
    ComposeMap(renderer);
    AddLayerFirst(&m_mapLayer, MapLayerName);
}

// The visible tiles are rendered once into a single view-sized texture, so each frame draws one
// layer rather than every tile.
void GraphicalRegionalSegment::ComposeMap(Quorin::RenderManager& renderer)
{
    std::vector<AtlasTile> tiles;
    GetVisibleTiles(TilePrefix, tiles);

    const glm::ivec2 size = GetViewSize();
    auto texture = std::make_shared<Quorin::GLTexture>();
    texture->InitEmpty(size, false);
    renderer.BeginFrameBuffer(glm::vec4(0.0f, 0.0f, float(size.x), float(size.y)), *texture, nullptr, Transparent);
    for (const AtlasTile& tile : tiles)
        renderer.m_currentBatch->DrawTexture(tile.texture, Opaque, tile.offset, 0.0f, 1.0f);
    renderer.EndFrameBuffer();

    // The layer keeps the shared texture, which lives on after this function returns.
    m_mapLayer.Init(texture, m_mapLayerPosition, OneTile);
}

void GraphicalRegionalSegment::Draw(Quorin::RenderManager& renderer, const double& t)
{
    LDLSegment::Draw(renderer, t);
    // Text is drawn only once a text texture exists, since id 0 means none has been made yet.
    if (TextTexture.m_id != 0)
        DrawTextTexture(*renderer.m_currentBatch);
}

// ---------------------------------------------------------------------------
// Icons

void GraphicalRegionalSegment::BuildIconPrototypes()
{
    // The font names are built once and shared by every prototype.
    static const std::string cityFont(regional_icons::CityFont);
    static const std::string temperatureFont(regional_icons::TemperatureFont);
    // The table is cleared before it is filled, so a rebuild keeps no stale names; if two rows had
    // the same name, the later row's Set would win.
    m_iconPrototypes.clear();
    for (const regional_icons::Row& row : regional_icons::Rows())
        m_iconPrototypes[std::string(row.name)].Set(row.animated, row.offset, cityFont, temperatureFont);
}

// This is the predicate passed to the fill rules in InitObs and InitForecasts, so they only choose
// names that are in the table.
bool GraphicalRegionalSegment::HasPrototype(const std::string& name) const
{
    return m_iconPrototypes.count(name) != 0;
}

void GraphicalRegionalSegment::ClearCityIcons()
{
    // The layer list holds raw pointers to these icons, so each one is removed from it before the
    // vector destroys them.
    for (RegionalWeatherIcon& icon : m_cityIcons)
        RemoveLayer(&icon);
    // The map by city points into the icons that go now.
    m_iconByCity.clear();
    m_cityIcons.clear();
}

void GraphicalRegionalSegment::PlaceIcons(Quorin::RenderManager& renderer, const regional_fill::CityIcons& plan,
                                          bool remember)
{
    ClearCityIcons();
    // The prototypes are built lazily, on the first placement.
    if (m_iconPrototypes.empty())
        BuildIconPrototypes();
    const auto& cities = Config->m_regionalCities;
    // The layer list points at the icons: the vector must never grow past
    // this reserve and move them.
    m_cityIcons.reserve(cities.size());
    // Entries beyond the shorter of the two lists are ignored, and a null city or a null plan
    // entry leaves that city without an icon.
    for (size_t i = 0; i < cities.size() && i < plan.size(); ++i)
    {
        if (!plan[i] || !cities[i])
            continue;
        RegionalWeatherIcon* shown = PlaceIcon(renderer, *cities[i], *plan[i]);
        // Only icons that were actually shown are remembered; a city whose icon fell outside the
        // view gets no entry, so FindCityIcon returns null for it.
        if (shown != nullptr && remember)
            m_iconByCity[cities[i].get()] = shown;
    }
}

RegionalWeatherIcon* GraphicalRegionalSegment::PlaceIcon(Quorin::RenderManager& renderer, const CityRegional& city,
                                                         const regional_fill::CityIcon& choice)
{
    // The rules only choose names of the table; the empty row stands in for
    // anything else.
    auto prototype = m_iconPrototypes.find(choice.icon);
    if (prototype == m_iconPrototypes.end())
        prototype = m_iconPrototypes.find(std::string());

    // Each city pushes at most one icon and a failed one is popped, so the count never exceeds the
    // reserve made in PlaceIcons and earlier icons never move.
    m_cityIcons.push_back(prototype->second);
    RegionalWeatherIcon& icon = m_cityIcons.back();
    // An empty name keeps the prototype's own picture.
    if (!choice.icon.empty())
    {
        icon.m_picture = m_iconPath + choice.icon;
        LogLine("icon offset for %s is %f, %f", choice.icon.c_str(), icon.m_drawOffset.x, icon.m_drawOffset.y);
    }
    icon.m_cityText = city.GetName();
    icon.m_temperatureText = choice.temperature;
    icon.Init(renderer);
    // A forecast's High comes from the server as it wrote it: kept to the
    // room left of the anchor, so that a long one cannot hide the city.
    icon.m_temperatureText = FitToWidth(icon.m_temperatureFont, icon.m_temperatureText,
                                        RegionalWeatherIcon::TemperatureMeasureSpacing, TemperatureRoom);
    // The anchor comes from the city's projected coordinates plus its own pixel offset (see
    // GetIconPosition).
    icon.SetPosition(glm::vec2(GetIconPosition(city)));

    // An icon outside the screen rectangle is dropped, so m_cityIcons ends up holding only the
    // icons on screen.
    if (icon.IsInsideRect(GetScreenViewRect()))
    {
        AddLayerAt(&icon, IconLayerPrefix + icon.m_picture, m_iconLayerPosition);
        return &icon;
    }
    m_cityIcons.pop_back();
    return nullptr;
}

void GraphicalRegionalSegment::FillPreview(Quorin::RenderManager& renderer, unsigned mask)
{
    // Preview icons are remembered, so RepositionCityIcon can move them when a city is edited.
    PlaceIcons(renderer, regional_fill::PlanPreview(Config->m_regionalCities, mask), true);
}

void GraphicalRegionalSegment::InitObs(Quorin::RenderManager& renderer)
{
    const regional_fill::CityIcons plan = regional_fill::PlanObservations(
        Config->m_regionalCities, [this](const std::string& name) { return HasPrototype(name); });
    // Observation icons are not remembered, so FindCityIcon finds none of them afterwards.
    PlaceIcons(renderer, plan, false);
}

void GraphicalRegionalSegment::InitForecasts(Quorin::RenderManager& renderer)
{
    const regional_fill::ForecastPlan plan = regional_fill::PlanForecasts(
        Config->m_regionalCities, [this](const std::string& name) { return HasPrototype(name); });
    // The period's name comes from the server: it ends before the clock.
    if (plan.title)
        m_title[1] = m_titleFont[1] ? FitWordsToWidth(*m_titleFont[1], *plan.title, m_titleSpacing[1], ForecastTitleRoom)
                                    : *plan.title;
    PlaceIcons(renderer, plan.cities, false);
}

// ---------------------------------------------------------------------------
// Map operations

glm::ivec2 GraphicalRegionalSegment::ProjectToMap(const glm::vec2& longLat) const
{
    return m_longLatMap.LongLatToPixel(longLat);
}

glm::ivec2 GraphicalRegionalSegment::GetIconPosition(const CityRegional& city) const
{
    // The anchor is computed from the map layer's position, the projected pixel, the view's origin
    // and the city's own pixel offset.
    return regional_layout::IconAnchor(m_mapLayerPosition, ProjectToMap(city.m_longLat), GetViewRect().first,
                                       city.m_pixelOffset);
}

IntRect GraphicalRegionalSegment::GetScreenViewRect() const
{
    const glm::ivec2 size = GetViewSize();
    // The layer position is truncated toward zero: a position of (12.7, -3.4) with a 640 by 480
    // view gives the rectangle (12, -3, 640, 480).
    return IntRect{int32_t(std::trunc(m_mapLayerPosition.x)), int32_t(std::trunc(m_mapLayerPosition.y)), size.x,
                   size.y};
}

IntRect GraphicalRegionalSegment::GetInsetViewRect() const
{
    // For example, an origin of (100, 40) and a size of (640, 480) give the rectangle (150, 90,
    // 540, 380).
    const auto [origin, size] = GetViewRect();
    return IntRect{int32_t(std::trunc(float(origin.x) + InsetMargin)),
                   int32_t(std::trunc(float(origin.y) + InsetMargin)),
                   int32_t(std::trunc(float(size.x) - 2.0f * InsetMargin)),
                   int32_t(std::trunc(float(size.y) - 2.0f * InsetMargin))};
}

RegionalWeatherIcon* GraphicalRegionalSegment::FindCityIcon(const CityRegional* city)
{
    const auto found = m_iconByCity.find(city);
    // This is null for a city that has no icon on screen or whose icon was placed without being
    // remembered.
    return found == m_iconByCity.end() ? nullptr : found->second;
}

void GraphicalRegionalSegment::RepositionCityIcon(const CityRegional* city)
{
    if (RegionalWeatherIcon* icon = FindCityIcon(city))
        icon->SetPosition(glm::vec2(GetIconPosition(*city)));
}
