/*
 * Maps a long/lat position to a view rectangle on a large map image that is cut into a grid of
 * tiles. It then finds the at most four tiles the view overlaps and where each one sits relative
 * to the view. GetViewRect and ClampOffset read the position through m_loc, and GetViewRect also
 * reads m_offset; both must be set before use or these methods throw. GetVisibleTiles loads whole
 * tiles through an optional name-keyed cache. GetVisibleTileParts loads only the cropped part of
 * each tile.
 */
#include "locations/MapAtlas.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/GLTexture.h"
#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"

namespace {

// Ceiling division. For example, 1000 split 3 ways gives 333 + 1 = 334, and a count of zero or
// less treats the map as one tile.
int RoundedUpDivision(int size, int count)
{
    if (count <= 0)
        return size;
    return size / count + (size % count != 0 ? 1 : 0);
}

} // namespace

MapAtlas::MapAtlas(uint16_t mapWidth, uint16_t mapHeight, uint16_t viewWidth, uint16_t viewHeight,
                   uint16_t tilesDown, uint16_t tilesAcross, const glm::vec2& topLeft,
                   const glm::vec2& bottomRight)
    : m_longLatMap(glm::ivec2(mapWidth, mapHeight), topLeft, bottomRight),
      m_mapWidth(mapWidth),
      m_mapHeight(mapHeight),
      m_viewWidth(viewWidth),
      m_viewHeight(viewHeight),
      m_tilesDown(static_cast<uint8_t>(tilesDown)),
      m_tilesAcross(static_cast<uint8_t>(tilesAcross))
{
}

MapAtlas::~MapAtlas() = default;

int MapAtlas::GetTileWidth() const
{
    return RoundedUpDivision(m_mapWidth, m_tilesAcross);
}

int MapAtlas::GetTileHeight() const
{
    return RoundedUpDivision(m_mapHeight, m_tilesDown);
}

std::pair<glm::ivec2, glm::ivec2> MapAtlas::GetViewRect() const
{
    if (m_loc == nullptr)
        throw ZephraException("MapAtlas: loc pointer null!");
    if (m_offset == nullptr)
        throw ZephraException("MapAtlas: offset pointer null!");

    // The view is centred on the position's pixel and then shifted by the user offset.
    const glm::ivec2 p = m_longLatMap.LongLatToPixel(*m_loc);
    // In 64 bits: a position far off the map or a wild offset must not
    // overflow before the view is brought back onto the map.
    int64_t x = int64_t(p.x) + m_offset->x - m_viewWidth / 2;
    int64_t y = int64_t(p.y) + m_offset->y - m_viewHeight / 2;
    // Kept inside the map: the tiles and the radar crop are found by unsigned
    // arithmetic on the origin, which must not run off the picture.
    x = std::clamp<int64_t>(x, 0, std::max(0, int(m_mapWidth) - int(m_viewWidth)));
    y = std::clamp<int64_t>(y, 0, std::max(0, int(m_mapHeight) - int(m_viewHeight)));
    return {glm::ivec2(static_cast<int>(x), static_cast<int>(y)), glm::ivec2(m_viewWidth, m_viewHeight)};
}

// Narrows offset bounds so the clamped view would not need clamping. The first component is an
// upper limit, lowered to the offset where the view's far edge meets the map edge. The second is a
// lower limit, raised to the offset where the origin reaches zero. Example: map 4000, view 800,
// pixel x 1000 gives h 400, an upper limit of 4000 − 800 − 600 = 2600 and a lower limit of 400 −
// 1000 = −600.
std::pair<glm::ivec2, glm::ivec2> MapAtlas::ClampOffset(const glm::ivec2& xBounds, const glm::ivec2& yBounds) const
{
    if (m_loc == nullptr)
        throw ZephraException("MapAtlas: loc pointer null!");
    const glm::ivec2 p = m_longLatMap.LongLatToPixel(*m_loc);
    const int64_t h = m_viewWidth / 2;
    const int64_t v = m_viewHeight / 2;
    // Results are clamped back into int range after the 64-bit arithmetic.
    auto narrow = [](int64_t value) {
        return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    };
    glm::ivec2 x = xBounds;
    glm::ivec2 y = yBounds;
    x.x = narrow(std::min<int64_t>(xBounds.x, int64_t(m_mapWidth) - m_viewWidth - (int64_t(p.x) - h)));
    x.y = narrow(std::max<int64_t>(xBounds.y, h - p.x));
    y.x = narrow(std::min<int64_t>(yBounds.x, int64_t(m_mapHeight) - m_viewHeight - (int64_t(p.y) - v)));
    y.y = narrow(std::max<int64_t>(yBounds.y, v - p.y));
    return {x, y};
}

std::shared_ptr<Quorin::GLTexture> MapAtlas::GetTileTexture(const std::string& name)
{
    // Without caching, every call asks DataManager again.
    if (!m_cacheTiles)
        return DataManager::GetTexture(name, glm::vec2(0.0f), glm::vec2(0.0f));

    const auto found = m_tileCache.find(name);
    if (found != m_tileCache.end())
        return found->second;
    // The whole cache is emptied once it holds more than TileCacheLimit entries. Textures already
    // handed out stay alive through their shared pointers.
    if (m_tileCache.size() > TileCacheLimit)
        m_tileCache.clear();
    std::shared_ptr<Quorin::GLTexture> texture = DataManager::GetTexture(name, glm::vec2(0.0f), glm::vec2(0.0f));
    m_tileCache[name] = texture;
    return texture;
}

// Tiles are numbered row by row, index = column + tilesAcross × row, and named prefix plus number.
// Each offset is the tile's top-left corner relative to the view origin. Example with tiles
// 500×400, four across, view 300×200 and origin (700, 300): column 1, rx 200, row 0, ry 300, index
// 1 at (−200, −300). The right crossing test 200 > 200 fails, while 300 > 200 crosses bottom, so
// tile 5 is added at (−200, 100).
std::vector<MapAtlas::TilePlacement> MapAtlas::GetVisibleTilePlacements(const std::string& prefix) const
{
    std::vector<TilePlacement> placements;
    const int total = int(m_tilesDown) * int(m_tilesAcross);
    const auto [origin, size] = GetViewRect();
    const int W = GetTileWidth();
    const int H = GetTileHeight();
    if (W <= 0 || H <= 0)
        return placements;

    const int column = origin.x / W;
    const int rx = origin.x % W;
    const int row = origin.y / H;
    const int ry = origin.y % H;
    const int index = column + int(m_tilesAcross) * row;
    const float fx = static_cast<float>(rx);
    const float fy = static_cast<float>(ry);

    auto add = [&](int tile, float x, float y) {
        // Tile numbers past the grid (row × across beyond the tile count) are skipped, so the last
        // row never yields phantom tiles.
        if (tile < total)
            placements.push_back({prefix + std::to_string(tile), glm::vec2(x, y)});
    };

    add(index, -fx, -fy);
    const bool crossesRight = rx > W - size.x;
    const bool crossesBottom = ry > H - size.y;
    if (crossesRight)
    {
        add(index + 1, float(W - rx), -fy);
        if (crossesBottom)
        {
            add(index + m_tilesAcross, -fx, float(H - ry));
            add(index + m_tilesAcross + 1, float(W - rx), float(H - ry));
        }
    }
    else if (crossesBottom)
    {
        add(index + m_tilesAcross, -fx, float(H - ry));
    }
    return placements;
}

void MapAtlas::GetVisibleTiles(const std::string& prefix, std::vector<AtlasTile>& tiles)
{
    for (const TilePlacement& placement : GetVisibleTilePlacements(prefix))
        tiles.push_back(AtlasTile{GetTileTexture(placement.name), placement.offset});
}

void MapAtlas::GetVisibleTileParts(const std::string& prefix, std::vector<AtlasTile>& tiles)
{
    const glm::vec2 view(static_cast<float>(m_viewWidth), static_cast<float>(m_viewHeight));
    const glm::vec2 tile(static_cast<float>(GetTileWidth()), static_cast<float>(GetTileHeight()));
    // The parts are loaded straight from DataManager with a crop region, not through the tile
    // cache.
    for (const TilePlacement& placement : GetVisibleTilePlacements(prefix))
    {
        // The view lies inside the map, so the part it shows lies inside the
        // tile, the narrower tiles of the last column and row included.
        const glm::vec2 from = glm::max(-placement.offset, glm::vec2(0.0f));
        // Continuing the placement example: tile 1 at (−200, −300) gives from (200, 300) and to
        // (500, 400), a 300×100 part drawn at (0, 0). Tile 5 at (−200, 100) gives from (200, 0)
        // and to (500, 100), drawn at (0, 100).
        const glm::vec2 to = glm::min(tile, view - placement.offset);
        tiles.push_back(AtlasTile{DataManager::GetTexture(placement.name, from, to - from), placement.offset + from});
    }
}

namespace MapDefinitions {

void AddRadarCalibration(LongLatMap& map)
{
    // Pairs are (coordinate, known pixel) in ascending coordinate order, which CorrectionFactor's
    // search requires.
    const LongLatMap::Pair longitudes[] = {
        {-117.03235f, 1225.0f}, {-109.05004f, 2147.0f}, {-97.42506f, 3490.0f},
        {-94.617966f, 3817.0f}, {-69.05094f, 6773.0f},
    };
    const LongLatMap::Pair latitudes[] = {
        {25.908182f, 3812.0f}, {31.332502f, 3016.0f}, {36.998905f, 2177.0f}, {39.7214f, 1774.0f},
        {42.726852f, 1330.0f}, {47.300053f, 653.0f},  {48.999207f, 404.0f},
    };
    for (const LongLatMap::Pair& point : longitudes)
        map.AddLongitudeCalibration(point);
    for (const LongLatMap::Pair& point : latitudes)
        map.AddLatitudeCalibration(point);
    map.BuildCorrectionTables();
}

void AddRegionalCalibration(LongLatMap& map)
{
    // Only latitude is calibrated here, so longitude stays linear unless longitude points were
    // added to this map before.
    const LongLatMap::Pair latitudes[] = {
        {24.545898f, 2449.0f}, {27.87735f, 2245.0f}, {30.997456f, 2045.0f}, {33.01922f, 1914.0f},
        {37.000103f, 1645.0f}, {40.00308f, 1433.0f}, {43.000584f, 1211.0f}, {45.945312f, 984.0f},
        {48.99989f, 733.0f},   {52.840572f, 397.0f},
    };
    for (const LongLatMap::Pair& point : latitudes)
        map.AddLatitudeCalibration(point);
    map.BuildCorrectionTables();
}

} // namespace MapDefinitions
