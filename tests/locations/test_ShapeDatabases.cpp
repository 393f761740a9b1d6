// The county and forecast-zone databases ("DB/fips2", "DB/zones2") of the
// Data.000 that the build packs, loaded the way the application loads them at
// start-up and searched with its lookup.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/DataManager.h"
#include "locations/ReferenceDatabases.h"
#include "locations/ShapeSets.h"

namespace {

class ShapeDatabases : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/"), "");
        s_sets.Load();
        ReadCityDatabase(s_cities);
    }

    static void TearDownTestSuite() { DataManager::Close(); }

    static ShapeSets s_sets;
    static std::vector<CityDBInfo> s_cities;
};

ShapeSets ShapeDatabases::s_sets;
std::vector<CityDBInfo> ShapeDatabases::s_cities;

std::set<std::string> Codes(const std::vector<NWSZone>& shapes)
{
    std::set<std::string> codes;
    for (const NWSZone& shape : shapes)
        codes.insert(shape.state + shape.number);
    return codes;
}

TEST_F(ShapeDatabases, BothSetsLoadWithTheirIndices)
{
    ASSERT_TRUE(s_sets.IsDone());
    EXPECT_EQ(s_sets.GetProgress(), 100);
    ASSERT_TRUE(s_sets.m_countiesLoaded) << s_sets.m_countiesError;
    ASSERT_TRUE(s_sets.m_zonesLoaded) << s_sets.m_zonesError;

    // Records: one per county or zone, more where a large outline is cut
    // into several records with the same codes.
    EXPECT_GE(s_sets.m_counties.size(), 3000u);
    EXPECT_LE(s_sets.m_counties.size(), 3400u);
    EXPECT_GE(s_sets.m_zones.size(), 3000u);
    EXPECT_LE(s_sets.m_zones.size(), 5000u);
    // The lower 48 states and DC have 3108 counties and county equivalents;
    // Falls Church, VA is too small to keep an area in the generalised
    // outlines and lies within Fairfax County there.
    const size_t counties = Codes(s_sets.m_counties).size();
    EXPECT_GE(counties, 3100u);
    EXPECT_LE(counties, 3115u);
    const size_t zones = Codes(s_sets.m_zones).size();
    EXPECT_GE(zones, 3000u);
    EXPECT_LE(zones, 4500u);

    EXPECT_EQ(s_sets.m_countiesByLongitude.size(), s_sets.m_counties.size());
    EXPECT_EQ(s_sets.m_countiesByLatitude.size(), s_sets.m_counties.size());
    EXPECT_EQ(s_sets.m_zonesByLongitude.size(), s_sets.m_zones.size());
    EXPECT_EQ(s_sets.m_zonesByLatitude.size(), s_sets.m_zones.size());

    std::set<std::string> states;
    for (const std::vector<NWSZone>* set : {&s_sets.m_counties, &s_sets.m_zones})
    {
        for (const NWSZone& shape : *set)
        {
            const std::string code = shape.state + shape.number;
            ASSERT_EQ(shape.state.size(), 2u) << code;
            ASSERT_EQ(shape.forecastOffice.size(), 3u) << code;
            ASSERT_EQ(shape.number.size(), 3u) << code;
            ASSERT_TRUE(std::all_of(shape.number.begin(), shape.number.end(), [](char c) { return c >= '0' && c <= '9'; }))
                << code;
            ASSERT_NE(shape.flag, 0) << code;
            ASSERT_TRUE(shape.outline.name.empty()) << code;
            if (set == &s_sets.m_counties)
                states.insert(shape.state);
        }
    }
    EXPECT_EQ(states.size(), 49u); // 48 states and DC
    EXPECT_EQ(states.count("AK") + states.count("HI"), 0u);
}

TEST_F(ShapeDatabases, KnownPlacesLieInTheirCountyAndZone)
{
    struct Place
    {
        const char* name;
        glm::vec2 position;
        const char* state;
        const char* county; // FIPS county code without the state digits
        const char* zone;   // null: any zone of the state
    };
    const Place places[] = {
        {"Des Moines, IA", {-93.61f, 41.59f}, "IA", "153", "060"},
        {"Chicago, IL", {-87.6298f, 41.8781f}, "IL", "031", "104"},
        {"Denver, CO", {-104.9903f, 39.7392f}, "CO", "031", nullptr},
        {"Miami, FL", {-80.1918f, 25.7617f}, "FL", "086", nullptr},
        {"Seattle, WA", {-122.3321f, 47.6062f}, "WA", "033", nullptr},
        {"Bangor, ME", {-68.7778f, 44.8012f}, "ME", "019", nullptr},
        {"San Diego, CA", {-117.1611f, 32.7157f}, "CA", "073", nullptr},
    };
    for (const Place& place : places)
    {
        const NWSZone* county = s_sets.FindCounty(place.position);
        ASSERT_NE(county, nullptr) << place.name;
        EXPECT_EQ(county->state, place.state) << place.name;
        EXPECT_EQ(county->number, place.county) << place.name;
        const NWSZone* zone = s_sets.FindZone(place.position);
        ASSERT_NE(zone, nullptr) << place.name;
        EXPECT_EQ(zone->state, place.state) << place.name;
        if (place.zone)
        {
            EXPECT_EQ(zone->number, place.zone) << place.name;
        }
        EXPECT_TRUE(s_sets.IsInZoneAndCounty(place.position)) << place.name;
    }

    // Des Moines: the office that the zone forecast requests go to.
    const NWSZone* polk = s_sets.FindZone({-93.61f, 41.59f});
    ASSERT_NE(polk, nullptr);
    EXPECT_EQ(polk->forecastOffice, "DMX");
    EXPECT_EQ(s_sets.FindCounty({-93.61f, 41.59f})->forecastOffice, "DMX");

    // The Atlantic, the Gulf south of Texas, Anchorage, and the Pacific.
    for (const glm::vec2 outside : {glm::vec2(-40.0f, 40.0f), glm::vec2(-95.0f, 25.0f), glm::vec2(-150.0f, 61.2f),
                                    glm::vec2(-126.0f, 40.0f)})
    {
        EXPECT_EQ(s_sets.FindCounty(outside), nullptr) << outside.x << ", " << outside.y;
        EXPECT_EQ(s_sets.FindZone(outside), nullptr) << outside.x << ", " << outside.y;
        EXPECT_FALSE(s_sets.IsInZoneAndCounty(outside)) << outside.x << ", " << outside.y;
    }
}

// The lookup tests only shapes whose reference point lies within 2 degrees
// of longitude and 1.5 degrees of latitude of the position, so every point
// of an outline must lie that near its record's reference point; and the
// containment test needs the rings closed and joined through (0, 0).
TEST_F(ShapeDatabases, EveryShapeLiesInItsLookupWindow)
{
    const glm::vec2 joint(0.0f, 0.0f);
    for (const std::vector<NWSZone>* set : {&s_sets.m_counties, &s_sets.m_zones})
    {
        size_t outside = 0;
        size_t badForm = 0;
        for (const NWSZone& shape : *set)
        {
            const std::vector<glm::vec2>& points = shape.outline.points;
            if (points.size() < 6 || points.front() != joint || points.back() != joint)
            {
                ++badForm;
                continue;
            }
            size_t ringStart = 1;
            bool fits = true;
            bool closed = true;
            for (size_t i = 1; i < points.size(); ++i)
            {
                if (points[i] == joint)
                {
                    closed = closed && i - ringStart >= 4 && points[ringStart] == points[i - 1];
                    ringStart = i + 1;
                    continue;
                }
                const float dx = points[i].x - shape.refPoint.x;
                const float dy = points[i].y - shape.refPoint.y;
                fits = fits && dx >= -2.0f && dx <= 2.0f && dy >= -1.5f && dy <= 1.5f;
            }
            if (!fits)
            {
                ++outside;
                ADD_FAILURE() << shape.state << shape.number << " leaves its lookup window";
            }
            if (!closed)
                ++badForm;
        }
        EXPECT_EQ(outside, 0u);
        EXPECT_EQ(badForm, 0u);
    }
}

// True when some position around `position`, up to about 30 km away, lies in
// no county: the position is on the coast, on a lake or at the border, not
// inland where the counties must leave no gap.
bool NearOpenWaterOrBorder(const ShapeSets& sets, const glm::vec2& position)
{
    const float kilometresPerDegree = 111.2f;
    const float longitudeScale = 1.0f / std::cos(position.y * 3.14159265f / 180.0f);
    for (const float kilometres : {3.0f, 8.0f, 15.0f, 30.0f})
    {
        const float radius = kilometres / kilometresPerDegree;
        for (int step = 0; step < 16; ++step)
        {
            const float angle = static_cast<float>(step) * 3.14159265f / 8.0f;
            const glm::vec2 probe(position.x + radius * std::cos(angle) * longitudeScale,
                                  position.y + radius * std::sin(angle));
            if (!sets.FindCounty(probe))
                return true;
        }
    }
    return false;
}

// Every ZIP code and place of the city database in the lower 48 states and
// DC lies in a county and in a forecast zone of the same state, except where
// the source puts it on water or the generalised outlines leave it just
// outside the coast or the border: post-office-box ZIP codes placed in a bay
// or a lake, small islands that the outlines leave out, points on a beach.
TEST_F(ShapeDatabases, EveryLower48CityLiesInACountyAndAZone)
{
    ASSERT_GT(s_cities.size(), 40000u);
    size_t checked = 0;
    std::vector<const CityDBInfo*> noCounty;
    std::vector<std::string> inland;
    std::vector<std::string> countyWithoutZone;
    std::vector<std::string> otherState;
    for (const CityDBInfo& city : s_cities)
    {
        if (city.m_state == "AK" || city.m_state == "HI")
            continue;
        ++checked;
        const glm::vec2 position(city.m_longitude, city.m_latitude);
        const std::string what = city.m_name + ", " + city.m_state + " " + city.m_zip;
        const NWSZone* county = s_sets.FindCounty(position);
        const NWSZone* zone = s_sets.FindZone(position);
        if (!county)
        {
            noCounty.push_back(&city);
            if (!NearOpenWaterOrBorder(s_sets, position))
                inland.push_back(what);
        }
        // The zones are cut from the counties: whatever lies in a county
        // lies in a zone.
        if (county && !zone)
            countyWithoutZone.push_back(what);
        if (county && zone && county->state != zone->state)
            otherState.push_back(what);
    }
    EXPECT_GT(checked, 40000u);
    auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (size_t i = 0; i < names.size() && i < 20; ++i)
            text += "\n  " + names[i];
        return text;
    };
    // 138 of 45034 when the sources were made.
    EXPECT_LE(noCounty.size(), checked / 200) << noCounty.size() << " of " << checked << " cities lie in no county";
    EXPECT_TRUE(inland.empty()) << inland.size() << " cities inland lie in no county:" << list(inland);
    EXPECT_TRUE(countyWithoutZone.empty()) << countyWithoutZone.size() << " cities lie in a county but in no zone:"
                                           << list(countyWithoutZone);
    EXPECT_TRUE(otherState.empty()) << otherState.size() << " cities whose county and zone are of different states:"
                                    << list(otherState);
    RecordProperty("cities_checked", static_cast<int>(checked));
    RecordProperty("cities_in_no_county", static_cast<int>(noCounty.size()));
}

} // namespace
