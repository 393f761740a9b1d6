// The projection of the radar and regional maps: calibration points land on
// their pixels, positions between and beyond them agree with the tool that
// drew the map pictures (tools/assets/mapproj.py), and the text parser.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/Exceptions.h"
#include "locations/LongLatMap.h"
#include "locations/MapAtlas.h"

namespace {

LongLatMap RadarMap()
{
    // Radar map of 7426 x 4442 pixels between the given top-left and bottom-right corners, with
    // five longitude and seven latitude calibration points given as (degrees, pixel).
    LongLatMap map(glm::ivec2(7426, 4442), glm::vec2(-127.629364f, 51.745f), glm::vec2(-63.44f, 21.661524f));
    map.AddLongitudeCalibration({-117.03235f, 1225.0f});
    map.AddLongitudeCalibration({-109.05004f, 2147.0f});
    map.AddLongitudeCalibration({-97.42506f, 3490.0f});
    map.AddLongitudeCalibration({-94.617966f, 3817.0f});
    map.AddLongitudeCalibration({-69.05094f, 6773.0f});
    map.AddLatitudeCalibration({25.908182f, 3812.0f});
    map.AddLatitudeCalibration({31.332502f, 3016.0f});
    map.AddLatitudeCalibration({36.998905f, 2177.0f});
    map.AddLatitudeCalibration({39.7214f, 1774.0f});
    map.AddLatitudeCalibration({42.726852f, 1330.0f});
    map.AddLatitudeCalibration({47.300053f, 653.0f});
    map.AddLatitudeCalibration({48.999207f, 404.0f});
    // The correction tables read by the tests are built here, after every point has been added, so
    // ProgramMapsMatchTheTable compares tables that hold all of them.
    map.BuildCorrectionTables();
    return map;
}

LongLatMap RegionalMap()
{
    // The regional map takes latitude points only, so its longitude table stays empty and
    // longitude maps linearly (see FactorsOutsideTheCalibrationAndLinearAxes).
    LongLatMap map(glm::ivec2(4800, 3000), glm::vec2(-137.604f, 56.935f), glm::vec2(-53.647f, 15.229f));
    // Each row is (latitude, pixel row); the row is held as a float only so both values fit one
    // array.
    const float points[][2] = {{24.545898f, 2449}, {27.87735f, 2245},  {30.997456f, 2045}, {33.01922f, 1914},
                               {37.000103f, 1645}, {40.00308f, 1433},  {43.000584f, 1211}, {45.945312f, 984},
                               {48.99989f, 733},   {52.840572f, 397}};
    for (const auto& point : points)
        map.AddLatitudeCalibration({point[0], point[1]});
    map.BuildCorrectionTables();
    return map;
}

// Expected results for one position on both maps: the whole pixel from LongLatToPixel and the
// unrounded value from CorrectedPixel.
struct Projected
{
    glm::vec2 position;
    glm::ivec2 radarPixel;
    glm::vec2 radarFloat;
    glm::ivec2 regionalPixel;
    glm::vec2 regionalFloat;
};

// Values from tools/assets/mapproj.py (radar_map() / regional_map(), 32-bit
// float arithmetic step by step).
const Projected Positions[] = {
    {{-71.0589f, 42.3601f}, {6541, 1384}, {6540.8515625f, 1384.16064453125f}, {3805, 1260}, {3804.525146484375f, 1259.58056640625f}},
    {{-104.9903f, 39.7392f}, {2616, 1771}, {2616.04150390625f, 1771.369384765625f}, {1865, 1452}, {1864.594482421875f, 1452.1378173828125f}},
    {{-80.1918f, 25.7617f}, {5485, 3834}, {5484.9443359375f, 3833.6123046875f}, {3282, 2376}, {3282.37744140625f, 2375.82373046875f}},
    {{-122.3321f, 47.6062f}, {612, 608}, {612.356201171875f, 608.192626953125f}, {873, 850}, {873.127197265625f, 849.6707763671875f}},
    // North of the northernmost and south of the southernmost points.
    {{-90.0f, 50.0f}, {4351, 257}, {4350.93359375f, 256.7490539550781f}, {2722, 649}, {2721.621826171875f, 648.8986206054688f}},
    {{-100.0f, 24.0f}, {3193, 4094}, {3192.548828125f, 4093.5361328125f}, {2150, 2490}, {2149.90087890625f, 2490.276611328125f}},
    // West and east of the outer longitude points.
    {{-125.0f, 30.0f}, {304, 3212}, {303.9507751464844f, 3211.75244140625f}, {721, 2110}, {720.5977172851562f, 2110.011474609375f}},
    {{-66.0f, 45.0f}, {7126, 993}, {7125.75830078125f, 992.8374633789062f}, {4094, 1059}, {4093.7529296875f, 1058.5601806640625f}},
    {{-87.6298f, 41.8781f}, {4625, 1455}, {4624.9755859375f, 1455.3489990234375f}, {2857, 1296}, {2857.13134765625f, 1295.7294921875f}},
};

} // namespace

// Whole pixels must match exactly; float pixels must come within 1e-3 of the tool's 32-bit
// results, which leaves room for a different order of float operations.
TEST(LongLatMap, AgreesWithTheMapDrawingTool)
{
    const LongLatMap radar = RadarMap();
    const LongLatMap regional = RegionalMap();
    for (const Projected& p : Positions)
    {
        // Every check in this loop reports the position being tested when it fails.
        SCOPED_TRACE(testing::Message() << p.position.x << ", " << p.position.y);
        EXPECT_EQ(radar.LongLatToPixel(p.position), p.radarPixel);
        EXPECT_EQ(regional.LongLatToPixel(p.position), p.regionalPixel);
        EXPECT_NEAR(radar.CorrectedPixel(p.position).x, p.radarFloat.x, 1e-3);
        EXPECT_NEAR(radar.CorrectedPixel(p.position).y, p.radarFloat.y, 1e-3);
        EXPECT_NEAR(regional.CorrectedPixel(p.position).x, p.regionalFloat.x, 1e-3);
        EXPECT_NEAR(regional.CorrectedPixel(p.position).y, p.regionalFloat.y, 1e-3);
    }
}

// Vector equality compares every (position, factor) pair in order, so the program's definitions
// must give the same points in the same order and count as the tables in this file.
TEST(LongLatMap, ProgramMapsMatchTheTable)
{
    // The definitions the program builds its two atlases from.
    LongLatMap radar(glm::ivec2(MapDefinitions::RadarMapWidth, MapDefinitions::RadarMapHeight),
                     MapDefinitions::RadarTopLeft, MapDefinitions::RadarBottomRight);
    MapDefinitions::AddRadarCalibration(radar);
    LongLatMap regional(glm::ivec2(MapDefinitions::RegionalMapWidth, MapDefinitions::RegionalMapHeight),
                        MapDefinitions::RegionalTopLeft, MapDefinitions::RegionalBottomRight);
    MapDefinitions::AddRegionalCalibration(regional);
    const LongLatMap radarTable = RadarMap();
    const LongLatMap regionalTable = RegionalMap();
    // Both vectors must match pair for pair, so a point added out of order or twice fails here.
    EXPECT_EQ(radar.LongitudeCorrections(), radarTable.LongitudeCorrections());
    EXPECT_EQ(radar.LatitudeCorrections(), radarTable.LatitudeCorrections());
    EXPECT_EQ(regional.LongitudeCorrections(), regionalTable.LongitudeCorrections());
    EXPECT_EQ(regional.LatitudeCorrections(), regionalTable.LatitudeCorrections());
    for (const Projected& p : Positions)
    {
        EXPECT_EQ(radar.LongLatToPixel(p.position), p.radarPixel);
        EXPECT_EQ(regional.LongLatToPixel(p.position), p.regionalPixel);
    }
}

// Every longitude point is paired with every latitude point, 5 x 7 = 35 positions, and each must
// round to its calibration pixel on both axes at once.
TEST(LongLatMap, CalibrationPointsLandOnTheirPixels)
{
    const LongLatMap radar = RadarMap();
    const float longitudes[][2] = {{-117.03235f, 1225}, {-109.05004f, 2147}, {-97.42506f, 3490},
                                   {-94.617966f, 3817}, {-69.05094f, 6773}};
    const float latitudes[][2] = {{25.908182f, 3812}, {31.332502f, 3016}, {36.998905f, 2177}, {39.7214f, 1774},
                                  {42.726852f, 1330}, {47.300053f, 653},  {48.999207f, 404}};
    for (const auto& lon : longitudes)
        for (const auto& lat : latitudes)
            EXPECT_EQ(radar.LongLatToPixel(glm::vec2(lon[0], lat[0])), glm::ivec2(lon[1], lat[1]))
                << lon[0] << ", " << lat[0];

    const LongLatMap regional = RegionalMap();
    const float regionalLatitudes[][2] = {{24.545898f, 2449}, {33.01922f, 1914}, {48.99989f, 733}, {52.840572f, 397}};
    // Only the row is checked, so the longitude of -100 is arbitrary.
    for (const auto& lat : regionalLatitudes)
        EXPECT_EQ(regional.LongLatToPixel(glm::vec2(-100.0f, lat[0])).y, static_cast<int>(lat[1])) << lat[0];
}

TEST(LongLatMap, FactorsOutsideTheCalibrationAndLinearAxes)
{
    const LongLatMap radar = RadarMap();
    const auto& lat = radar.LatitudeCorrections();
    // Seven latitude and five longitude entries, one per calibration point, and no more.
    ASSERT_EQ(lat.size(), 7u);
    ASSERT_EQ(radar.LongitudeCorrections().size(), 5u);
    // North of the northernmost point: its factor; south of the southernmost: its.
    EXPECT_FLOAT_EQ(radar.CorrectedPixel({-100.0f, 50.0f}).y, radar.LinearPixel({-100.0f, 50.0f}).y * lat.back().second);
    EXPECT_FLOAT_EQ(radar.CorrectedPixel({-100.0f, 20.0f}).y, radar.LinearPixel({-100.0f, 20.0f}).y * lat.front().second);
    // Halfway between two points: halfway between their factors.
    const float mid = (lat[2].first + lat[3].first) / 2.0f;
    EXPECT_NEAR(radar.CorrectedPixel({-100.0f, mid}).y / radar.LinearPixel({-100.0f, mid}).y,
                (lat[2].second + lat[3].second) / 2.0f, 1e-6);

    // The regional map has no longitude points: longitude maps linearly.
    const LongLatMap regional = RegionalMap();
    EXPECT_TRUE(regional.LongitudeCorrections().empty());
    // With an empty longitude table the x values are compared for exact equality, not near,
    // because no factor is applied at all.
    for (const float lon : {-137.604f, -120.0f, -90.0f, -53.647f})
        EXPECT_EQ(regional.CorrectedPixel({lon, 40.0f}).x, regional.LinearPixel({lon, 40.0f}).x);
    // The bottom-right corner's longitude lands on the pixel equal to the map width, 4800, not on
    // 4799.
    EXPECT_EQ(regional.LongLatToPixel({-53.647f, 15.229f}).x, 4800);

    // The corners are pixel (0, 0) and (width, height) before correction.
    EXPECT_EQ(radar.LinearPixel({-127.629364f, 51.745f}), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(radar.LinearPixel({-63.44f, 21.661524f}), glm::vec2(7426.0f, 4442.0f));

    // An empty map is all zero.
    const LongLatMap empty;
    EXPECT_EQ(empty.GetSize(), glm::ivec2(0, 0));
    // Far beyond the int range: the smallest int.
    EXPECT_EQ(radar.LongLatToPixel({1.0e12f, 40.0f}).x, INT_MIN);
}

TEST(LongLatMap, StringToVec)
{
    // Accepted text converts to the nearest float; in the next case the extra fractional digits
    // are lost in rounding to exactly 123.0f.
    EXPECT_EQ(LongLatMap::StringToVec("-99.123", "12.5"), glm::vec2(-99.123f, 12.5f));
    EXPECT_EQ(LongLatMap::StringToVec("123.000000000000000000000000000001", "0.5"),
              glm::vec2(123.0f, 0.5f));
    // Each rejected pair is listed with its full message; the message ends with the raw text as
    // given, so " 12.5" shows two spaces after the colon.
    const struct
    {
        const char* longitude;
        const char* latitude;
        const char* message;
    } bad[] = {
        {"12", "12.5", "LongLatMap::StringToVec: Invalid longitude value: 12"},
        {"1234.5", "12.5", "LongLatMap::StringToVec: Invalid longitude value: 1234.5"},
        {" 12.5", "12.5", "LongLatMap::StringToVec: Invalid longitude value:  12.5"},
        {"12.5", "12", "LongLatMap::StringToVec: Invalid latitude value: 12"},
        {"12.5", "-.5", "LongLatMap::StringToVec: Invalid latitude value: -.5"},
    };
    for (const auto& c : bad)
    {
        // If no exception is thrown, ADD_FAILURE records it; an exception of another type is not
        // caught here and fails the test instead.
        try
        {
            LongLatMap::StringToVec(c.longitude, c.latitude);
            ADD_FAILURE() << "accepted " << c.longitude << " " << c.latitude;
        }
        catch (const ZephraException& exception)
        {
            // The message must match in full, including the function name prefix.
            EXPECT_STREQ(exception.what(), c.message);
        }
    }
}
