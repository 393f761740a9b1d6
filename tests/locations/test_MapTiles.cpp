// The committed map tiles agree with the program's projection: known places
// (coastline corners, lake shores, state-line corners and the 49th parallel),
// projected with the maps' own LongLatMap and found in their tile the way the
// atlas cuts the map, fall on the kind of pixel that belongs there - water,
// land, a border or a shore line - within a few pixels. A map picture drawn
// or cut a few pixels off from the projection fails here.
#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GLTexture.h"
#include "foundation/Text.h"
#include "locations/MapAtlas.h"

namespace {

using Rgba = std::array<int, 4>;
using Rgb = std::array<int, 3>;

// The colours the map pictures are drawn with, grouped into the kinds of
// pixel a place is checked for. A pixel belongs to the kind of its nearest
// colour (anti-aliased edges fall to one side or the other).
struct ColourClass
{
    std::string name;
    std::vector<Rgb> colours;
};

const std::vector<ColourClass> RegionalClasses = {
    {"water", {{28, 46, 112}}},
    {"land", {{94, 118, 72}}},
    {"shore", {{20, 30, 74}}},
    // Province, state and country lines.
    {"border", {{196, 190, 150}, {206, 200, 158}, {236, 230, 186}}},
};

const std::vector<ColourClass> RadarBackgroundClasses = {
    {"water", {{16, 28, 74}}},
    {"land", {{68, 62, 54}}},
};

const std::vector<ColourClass> RadarOverlayLineClasses = {
    {"county", {{150, 150, 150}}},
    {"shore", {{196, 204, 224}}},
    // Province, state and country lines.
    {"border", {{226, 226, 226}, {232, 232, 232}, {255, 255, 255}}},
};

std::string NearestClass(const Rgba& pixel, const std::vector<ColourClass>& classes)
{
    std::string best;
    int bestDistance = -1;
    for (const ColourClass& cls : classes)
    {
        for (const Rgb& c : cls.colours)
        {
            const int dr = pixel[0] - c[0];
            const int dg = pixel[1] - c[1];
            const int db = pixel[2] - c[2];
            const int distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance)
            {
                best = cls.name;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// The overlay is transparent away from its lines: "clear" where nothing is
// drawn, "faint" at the soft edge of a line, else the nearest line colour.
std::string OverlayClass(const Rgba& pixel)
{
    if (pixel[3] == 0)
        return "clear";
    if (pixel[3] < 128)
        return "faint";
    return NearestClass(pixel, RadarOverlayLineClasses);
}

// One of the program's maps: its projection and tile cutting from the map
// definitions, and its tiles decoded from the committed PNG files on demand.
class TiledMap
{
public:
    TiledMap(const std::string& folder, uint16_t width, uint16_t height, uint16_t tilesDown,
             uint16_t tilesAcross, const glm::vec2& topLeft, const glm::vec2& bottomRight,
             void (*calibrate)(LongLatMap&))
        : m_folder(folder), m_atlas(width, height, width, height, tilesDown, tilesAcross, topLeft, bottomRight),
          m_tilesAcross(tilesAcross)
    {
        calibrate(m_atlas.m_longLatMap);
    }

    const LongLatMap& Projection() const { return m_atlas.m_longLatMap; }
    glm::ivec2 Size() const { return m_atlas.GetMapSize(); }

    // The RGBA pixel of the named tile set at map pixel (x, y).
    Rgba Pixel(const std::string& prefix, int x, int y)
    {
        const int w = m_atlas.GetTileWidth();
        const int h = m_atlas.GetTileHeight();
        const int column = x / w;
        const int row = y / h;
        const Quorin::DecodedPicture& tile = Tile(prefix + std::to_string(column + m_tilesAcross * row));
        const size_t at = (size_t(y - row * h) * tile.width + size_t(x - column * w)) * 4;
        return {tile.pixels[at], tile.pixels[at + 1], tile.pixels[at + 2], tile.pixels[at + 3]};
    }

private:
    const Quorin::DecodedPicture& Tile(const std::string& name)
    {
        auto found = m_tiles.find(name);
        if (found != m_tiles.end())
            return found->second;
        const std::string path = std::string(ZEPHRA_SOURCE_DIR) + "/assets/maps/" + m_folder + "/" + name + ".png";
        std::vector<uint8_t> bytes;
        const OpResult read = ReadFile(path, bytes);
        if (!read)
            throw std::runtime_error(path + ": " + read.errorText);
        Quorin::DecodedPicture picture;
        const OpResult decoded = Quorin::DecodePNG(bytes.data(), bytes.size(), 0, 0, picture);
        if (!decoded)
            throw std::runtime_error(path + ": " + decoded.errorText);
        // Every tile has the atlas's tile size, the last row and column too:
        // the atlas places tiles at multiples of it.
        if (int(picture.width) != m_atlas.GetTileWidth() || int(picture.height) != m_atlas.GetTileHeight())
            throw std::runtime_error(path + ": " + std::to_string(picture.width) + "x" +
                                     std::to_string(picture.height) + ", expected " +
                                     std::to_string(m_atlas.GetTileWidth()) + "x" +
                                     std::to_string(m_atlas.GetTileHeight()));
        return m_tiles.emplace(name, std::move(picture)).first->second;
    }

    std::string m_folder;
    MapAtlas m_atlas;
    int m_tilesAcross;
    std::map<std::string, Quorin::DecodedPicture> m_tiles;
};

TiledMap& RegionalMap()
{
    static TiledMap map("Regional", MapDefinitions::RegionalMapWidth, MapDefinitions::RegionalMapHeight,
                        MapDefinitions::RegionalTilesDown, MapDefinitions::RegionalTilesAcross,
                        MapDefinitions::RegionalTopLeft, MapDefinitions::RegionalBottomRight,
                        &MapDefinitions::AddRegionalCalibration);
    return map;
}

TiledMap& RadarMap()
{
    static TiledMap map("Radar", MapDefinitions::RadarMapWidth, MapDefinitions::RadarMapHeight,
                        MapDefinitions::RadarTilesDown, MapDefinitions::RadarTilesAcross,
                        MapDefinitions::RadarTopLeft, MapDefinitions::RadarBottomRight,
                        &MapDefinitions::AddRadarCalibration);
    return map;
}

enum class Layer
{
    Regional,         // the regional map, classes of RegionalClasses
    RadarBackground,  // RadarMapBG_: water or land
    RadarOverlay,     // RadarMapOverlay_: clear, faint or a line class
};

// A place and the kind of pixel that must be seen within `radius` pixels of
// its projected pixel (radius 0: on that pixel). `also` is a second kind that
// is accepted as well (empty: none).
struct Place
{
    const char* name;  // test name
    float longitude;
    float latitude;
    Layer layer;
    const char* expected;
    int radius;
    const char* also = "";
};

std::ostream& operator<<(std::ostream& out, const Place& place)
{
    return out << place.name << " (" << place.longitude << ", " << place.latitude << ")";
}

const Place Places[] = {
    // Regional map.
    {"Regional_FourCorners", -109.045f, 36.999f, Layer::Regional, "border", 2},
    {"Regional_LakeMichiganSouthernTip_Water", -87.25f, 41.63f, Layer::Regional, "water", 4},
    {"Regional_LakeMichiganSouthernTip_Land", -87.25f, 41.63f, Layer::Regional, "land", 4},
    {"Regional_LakeMichiganOpenWater", -87.0f, 42.5f, Layer::Regional, "water", 0},
    {"Regional_LakeSuperiorDuluthTip_Water", -92.05f, 46.75f, Layer::Regional, "water", 3},
    {"Regional_LakeSuperiorDuluthTip_Land", -92.05f, 46.75f, Layer::Regional, "land", 3},
    {"Regional_CapeCodTip", -70.19f, 42.06f, Layer::Regional, "land", 3},
    {"Regional_EastOfCapeCod", -69.6f, 41.8f, Layer::Regional, "water", 0},
    {"Regional_CapeCodBay", -70.3f, 41.85f, Layer::Regional, "water", 0},
    // Key West is a dot of about 3 x 1 pixels here: its outline covers it.
    {"Regional_KeyWest", -81.78f, 24.555f, Layer::Regional, "land", 2, "shore"},
    {"Regional_SouthOfKeyWest", -81.78f, 24.3f, Layer::Regional, "water", 0},
    {"Regional_Kansas", -98.5f, 38.5f, Layer::Regional, "land", 0},
    {"Regional_49thParallel", -100.0f, 49.0f, Layer::Regional, "border", 2},
    {"Regional_KansasNebraska", -100.0f, 40.0f, Layer::Regional, "border", 2},
    {"Regional_ColoradoKansas", -102.05f, 38.5f, Layer::Regional, "border", 2},
    {"Regional_WashingtonIdaho", -117.04f, 47.5f, Layer::Regional, "border", 2},
    {"Regional_BrownsvilleShore", -97.15f, 25.95f, Layer::Regional, "shore", 3},
    // Radar map.
    {"Radar_FourCorners", -109.045f, 36.999f, Layer::RadarOverlay, "border", 2},
    {"Radar_KansasMissouri", -94.617966f, 38.5f, Layer::RadarOverlay, "border", 2},
    {"Radar_ColoradoKansas", -102.05f, 38.5f, Layer::RadarOverlay, "border", 2},
    {"Radar_WashingtonIdaho", -117.03235f, 47.5f, Layer::RadarOverlay, "border", 2},
    {"Radar_MasonDixonLine", -77.5f, 39.7214f, Layer::RadarOverlay, "border", 2},
    {"Radar_49thParallel", -100.0f, 48.999207f, Layer::RadarOverlay, "border", 2},
    {"Radar_ArizonaSonora", -110.5f, 31.3325f, Layer::RadarOverlay, "border", 2},
    {"Radar_KansasBetweenCountyLines", -98.5f, 38.5f, Layer::RadarOverlay, "clear", 0},
    {"Radar_Kansas", -98.5f, 38.5f, Layer::RadarBackground, "land", 0},
    {"Radar_LakeMichiganSouthernTip_Water", -87.25f, 41.63f, Layer::RadarBackground, "water", 4},
    {"Radar_LakeMichiganSouthernTip_Land", -87.25f, 41.63f, Layer::RadarBackground, "land", 4},
    {"Radar_LakeMichiganSouthernTip_Shore", -87.25f, 41.63f, Layer::RadarOverlay, "shore", 4},
    {"Radar_LakeMichiganOpenWater", -87.0f, 42.5f, Layer::RadarBackground, "water", 0},
    {"Radar_LakeMichiganOpenWater_Overlay", -87.0f, 42.5f, Layer::RadarOverlay, "clear", 0},
    {"Radar_LakeSuperiorDuluthTip_Water", -92.05f, 46.75f, Layer::RadarBackground, "water", 4},
    {"Radar_LakeSuperiorDuluthTip_Land", -92.05f, 46.75f, Layer::RadarBackground, "land", 4},
    {"Radar_LakeSuperiorDuluthTip_Shore", -92.05f, 46.75f, Layer::RadarOverlay, "shore", 4},
    {"Radar_CapeCodTip", -70.19f, 42.06f, Layer::RadarBackground, "land", 3},
    {"Radar_CapeCodShore", -70.19f, 42.06f, Layer::RadarOverlay, "shore", 4},
    {"Radar_EastOfCapeCod", -69.6f, 41.8f, Layer::RadarBackground, "water", 0},
    {"Radar_KeyWest", -81.78f, 24.555f, Layer::RadarBackground, "land", 3},
    {"Radar_GulfOfMexico", -90.0f, 26.0f, Layer::RadarBackground, "water", 0},
    {"Radar_GulfOfMexico_Overlay", -90.0f, 26.0f, Layer::RadarOverlay, "clear", 0},
};

class MapTilesTest : public ::testing::TestWithParam<Place>
{
};

TEST_P(MapTilesTest, ProjectedPlaceShowsExpectedPixel)
{
    const Place& place = GetParam();
    TiledMap& map = place.layer == Layer::Regional ? RegionalMap() : RadarMap();
    const glm::ivec2 centre = map.Projection().LongLatToPixel(glm::vec2(place.longitude, place.latitude));
    const glm::ivec2 size = map.Size();
    ASSERT_TRUE(centre.x >= 0 && centre.x < size.x && centre.y >= 0 && centre.y < size.y)
        << "projected off the map: (" << centre.x << ", " << centre.y << ")";

    std::set<std::string> seen;
    for (int dy = -place.radius; dy <= place.radius; ++dy)
    {
        for (int dx = -place.radius; dx <= place.radius; ++dx)
        {
            const int x = centre.x + dx;
            const int y = centre.y + dy;
            if (x < 0 || x >= size.x || y < 0 || y >= size.y)
                continue;
            switch (place.layer)
            {
            case Layer::Regional:
                seen.insert(NearestClass(map.Pixel("map", x, y), RegionalClasses));
                break;
            case Layer::RadarBackground:
                seen.insert(NearestClass(map.Pixel("RadarMapBG_", x, y), RadarBackgroundClasses));
                break;
            case Layer::RadarOverlay:
                seen.insert(OverlayClass(map.Pixel("RadarMapOverlay_", x, y)));
                break;
            }
        }
    }

    std::string seenText;
    for (const std::string& name : seen)
        seenText += (seenText.empty() ? "" : ", ") + name;
    const bool found = seen.count(place.expected) != 0 || (place.also[0] != '\0' && seen.count(place.also) != 0);
    EXPECT_TRUE(found) << "at map pixel (" << centre.x << ", " << centre.y << "): " << place.expected
                       << " expected within " << place.radius << " px, saw " << seenText;
}

INSTANTIATE_TEST_SUITE_P(KnownPlaces, MapTilesTest, ::testing::ValuesIn(Places),
                         [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

} // namespace
