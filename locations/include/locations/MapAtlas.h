// A map picture cut into tiles, with a view window on it: where the view lies
// on the map, the bounds of the user's offset, and the one to four tiles that
// the view covers. Base of the radar data sets and of the regional map screen.
//
// The owner adds its calibration points to m_longLatMap and builds its tables
// in its constructor, and points m_loc (the position the view is centred on)
// and m_offset (the user's pixel offset from it) at its own fields before any
// view operation; every call reads them afresh.
//
// Threads: the tile operations create textures and run on the GL thread
// only; GetViewRect, ClampOffset and the projection only read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "locations/LongLatMap.h"

namespace Quorin
{
class GLTexture;
}

// One tile to draw: its texture and where its top-left corner goes, relative
// to the view's top-left corner (may be negative).
struct AtlasTile
{
    std::shared_ptr<Quorin::GLTexture> texture;
    glm::vec2 offset{0.0f};
};

class MapAtlas
{
public:
    // A tile's asset name and draw offset, before its texture is loaded.
    struct TilePlacement
    {
        std::string name;
        glm::vec2 offset{0.0f};
    };

    // The tile cache is emptied whole before a load when it holds more than
    // this many textures.
    static constexpr size_t TileCacheLimit = 20;

    MapAtlas(uint16_t mapWidth, uint16_t mapHeight, uint16_t viewWidth, uint16_t viewHeight,
             uint16_t tilesDown, uint16_t tilesAcross, const glm::vec2& topLeft,
             const glm::vec2& bottomRight);
    ~MapAtlas();

    // (origin, size): the view's top-left map pixel and the view size. The
    // origin is the centre's pixel plus the offset less half the view, kept
    // inside the map (a centre near the edge or a large offset slides the view
    // back onto the map). Throws ZephraException "MapAtlas: loc pointer null!"
    // or "MapAtlas: offset pointer null!".
    std::pair<glm::ivec2, glm::ivec2> GetViewRect() const;

    // xBounds and yBounds are (maximum, minimum) offsets along one axis;
    // returns them narrowed so that an offset within them keeps the view
    // inside the map. Needs only m_loc.
    std::pair<glm::ivec2, glm::ivec2> ClampOffset(const glm::ivec2& xBounds, const glm::ivec2& yBounds) const;

    glm::ivec2 GetViewSize() const { return {m_viewWidth, m_viewHeight}; }
    glm::ivec2 GetMapSize() const { return {m_mapWidth, m_mapHeight}; }
    // Map size over tile count, rounded up.
    int GetTileWidth() const;
    int GetTileHeight() const;

    // The texture of the named tile: from the asset archive (shared through
    // the engine's texture cache), or with m_cacheTiles from the atlas's own
    // tile cache. A tile the archive cannot supply throws (nothing cached).
    std::shared_ptr<Quorin::GLTexture> GetTileTexture(const std::string& name);

    // Appends the tiles under the view (prefix + decimal index); does not
    // clear the vector.
    void GetVisibleTiles(const std::string& prefix, std::vector<AtlasTile>& tiles);

    // The same tiles each cut to the part that the view shows, placed where
    // that part goes: a tile's texture holds only pixels that are drawn.
    // Never from the atlas's tile cache (its whole tiles serve a moving view).
    void GetVisibleTileParts(const std::string& prefix, std::vector<AtlasTile>& tiles);

    // The names and offsets that GetVisibleTiles loads, in its order.
    std::vector<TilePlacement> GetVisibleTilePlacements(const std::string& prefix) const;

    size_t TileCacheSize() const { return m_tileCache.size(); }
    // Lets the tiles kept for the configuration windows' map go.
    void ReleaseTileCache() { m_tileCache.clear(); }

    const glm::vec2* m_loc = nullptr;
    const glm::ivec2* m_offset = nullptr;
    LongLatMap m_longLatMap;
    bool m_cacheTiles = false;

protected:
    uint16_t m_mapWidth = 0;
    uint16_t m_mapHeight = 0;
    uint16_t m_viewWidth = 0;
    uint16_t m_viewHeight = 0;
    uint8_t m_tilesDown = 0;
    uint8_t m_tilesAcross = 0;
    std::map<std::string, std::shared_ptr<Quorin::GLTexture>> m_tileCache;
};

// The program's two maps: the radar map behind the radar frames and the
// regional map behind the regional screens. Each function adds the map's
// calibration points in their order and builds the correction tables.
namespace MapDefinitions {

inline constexpr uint16_t RadarMapWidth = 7426;
inline constexpr uint16_t RadarMapHeight = 4442;
inline constexpr uint16_t RadarTilesAcross = 11;
inline constexpr uint16_t RadarTilesDown = 9;
inline constexpr glm::vec2 RadarTopLeft{-127.629364f, 51.745f};
inline constexpr glm::vec2 RadarBottomRight{-63.44f, 21.661524f};
void AddRadarCalibration(LongLatMap& map);

inline constexpr uint16_t RegionalMapWidth = 4800;
inline constexpr uint16_t RegionalMapHeight = 3000;
inline constexpr uint16_t RegionalTilesAcross = 6;
inline constexpr uint16_t RegionalTilesDown = 5;
inline constexpr glm::vec2 RegionalTopLeft{-137.604f, 56.935f};
inline constexpr glm::vec2 RegionalBottomRight{-53.647f, 15.229f};
void AddRegionalCalibration(LongLatMap& map);

} // namespace MapDefinitions
