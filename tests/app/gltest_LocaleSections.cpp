// The regional, travel and radar sections of the configuration window, driven
// through Dear ImGui: cities added from the city finder, selected, renamed,
// moved and removed; the regional identifier field's binding goes with its
// city; names longer than their field edited; the radar echo floor and logo
// path.
#include <algorithm>
#include <functional>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "presentation/Flavor.h"
#include "presentation/Segment.h"
#include "presentation/SegmentFactory.h"
#include "segments/GraphicalRegionalSegment.h"
#include "segments/RadarPreview.h"
#include "support/ConfigurationFixture.h"

using apptest::ConfigurationWindowTest;

namespace
{

// Map pixels of the regional map per degree of longitude.
constexpr float PixelsPerDegree = 4800.0f / (137.604f - 53.647f);

std::vector<std::string> Names(const std::vector<std::shared_ptr<CityWFD>>& cities)
{
    std::vector<std::string> names;
    for (const auto& city : cities)
        names.push_back(city->NameText());
    return names;
}

} // namespace

TEST_F(ConfigurationWindowTest, TravelCitiesAddRemoveResetAndMove)
{
    SeedCompleteLocale();
    std::vector<std::shared_ptr<CityWFD>>& cities = simulator->m_config.m_travelCities;
    OnlySection("Travel Cities");
    gui->Frames(2);
    // With 24 cities there is no "+".
    const std::vector<std::string> defaults = Names(cities);
    EXPECT_EQ(defaults.front(), "Atlanta");
    EXPECT_EQ(defaults.back(), "Washington DC");
    // The first city cannot move up; down moves it and keeps it selected.
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("travelcitieslb", 0, "Atlanta")));
    ASSERT_EQ(simulator->m_selectedTravelCity, cities[0]);
    const ImTextureID arrow = reinterpret_cast<ImTextureID>(simulator->m_textures.arrow->GetHandle());
    ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("travelcityedit", "up", arrow)));
    EXPECT_EQ(Names(cities), defaults);
    ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("travelcityedit", "down", arrow)));
    EXPECT_EQ(cities[1]->NameText(), "Atlanta");
    EXPECT_EQ(simulator->m_selectedTravelCity, cities[1]);

    // A new position expires the city's forecast.
    cities[1]->m_forecast.m_expiresAt = WeatherForecast::Clock::now() + std::chrono::hours(1);
    ASSERT_FALSE(cities[1]->m_forecast.IsExpired());
    ASSERT_TRUE(gui->Type("travelcityedit", {"Longitude"}, "-84.5"));
    EXPECT_FLOAT_EQ(cities[1]->m_longLat.x, -84.5f);
    EXPECT_TRUE(cities[1]->m_forecast.IsExpired());

    // "-" removes the selected city; then "+" adds one from the finder, its
    // name cut to 14 characters, at the end and not selected.
    ASSERT_TRUE(gui->Click("travelcityedit", {"-##travel"}));
    EXPECT_EQ(cities.size(), TravelCityCount - 1);
    EXPECT_EQ(simulator->m_selectedTravelCity, nullptr);
    EXPECT_TRUE(simulator->IsSectionIncomplete(&cities));
    ASSERT_TRUE(gui->Click("travelcityedit", {"+##travel"}));
    ASSERT_TRUE(gui->Type("Find City", {"Name"}, "North Little"));
    ASSERT_TRUE(gui->Type("Find City", {"State"}, "AR"));
    const std::vector<const CityDBInfo*> found = FindCities(simulator->m_citiesByName, "North Little", "AR", false);
    ASSERT_FALSE(found.empty());
    ASSERT_GT(found.front()->m_name.size(), TravelNameLength);
    ASSERT_TRUE(gui->Click("##header", {found.front()->m_name + "##0"}));
    ASSERT_EQ(cities.size(), TravelCityCount);
    EXPECT_EQ(cities.back()->NameText(), found.front()->m_name.substr(0, TravelNameLength));
    EXPECT_EQ(cities.back()->m_longLat, glm::vec2(found.front()->m_longitude, found.front()->m_latitude));
    EXPECT_EQ(simulator->m_selectedTravelCity, nullptr);
    EXPECT_FALSE(simulator->IsSectionIncomplete(&cities));
    gui->Frame();
    Screenshot("travel_edited");

    // "RESET list to default" on an empty list.
    cities.clear();
    gui->Frame();
    ASSERT_TRUE(gui->Click("travelcityedit", {"RESET list to default"}));
    EXPECT_EQ(Names(cities), defaults);
}

// A travel city outside every NWS zone is listed in orange, and the mark
// follows the city's moves; the travel list's positions are looked up in the
// zone shapes when they change, not in every frame: with every section of the
// window open, frames in which nothing changes look up no position at all.
TEST_F(ConfigurationWindowTest, TravelCitiesAreMarkedOutsideCoverageWithoutALookupEveryFrame)
{
    SeedCompleteLocale();
    std::vector<std::shared_ptr<CityWFD>>& cities = simulator->m_config.m_travelCities;
    ASSERT_EQ(cities.size(), TravelCityCount);
    for (const char* section : {"Local", "Regional", "Travel Cities", "Radar", "Flavors", "Seasonal Playlists",
                                "Ad Crawl Messages", "Render Options", "Simulation Customization", "About"})
        gui->SetSectionOpen(section, true);
    gui->Frames(2);
    const uint64_t before = simulator->m_shapes.GetLookupCount();
    gui->Frames(10);
    EXPECT_EQ(simulator->m_shapes.GetLookupCount(), before);

    OnlySection("Travel Cities");
    gui->Frames(2);
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("travelcitieslb", 0, "Atlanta")));
    const RGBAColor outsideCoverage{191, 89, 0, 255};
    struct Case
    {
        const char* longitude;
        bool marked;
    };
    // Into the Atlantic, and back to Atlanta.
    for (const Case& c : {Case{"-60", true}, Case{"-84.39", false}})
    {
        ASSERT_TRUE(gui->Type("travelcityedit", {"Longitude"}, c.longitude));
        gui->Frame();
        const size_t orange = Screenshot(std::string("travel_coverage_") + c.longitude).CountColor(outsideCoverage);
        EXPECT_EQ(orange > 10u, c.marked) << c.longitude << ": " << orange;
    }
}

// The Flavors section's preview of the travel forecast shows the first
// travel cities as the section leaves them: after a rename, a move or a
// reset of the list, the preview chosen again is the one drawn afresh.
TEST_F(ConfigurationWindowTest, TravelEditsRedrawTheFlavorPreview)
{
    struct Case
    {
        const char* edit;
        std::function<void()> apply;
        // The list as the first preview shows it.
        std::function<void()> prepare = [] {};
    };
    const ImTextureID arrow = reinterpret_cast<ImTextureID>(simulator->m_textures.arrow->GetHandle());
    std::vector<std::shared_ptr<CityWFD>>& cities = simulator->m_config.m_travelCities;
    const Case cases[] = {
        {"renamed",
         [&] {
             ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("travelcitieslb", 0, "Atlanta")));
             ASSERT_TRUE(gui->Type("travelcityedit", {"Name##travel"}, "Savannah"));
             ASSERT_EQ(cities[0]->NameText(), "Savannah");
         }},
        {"moved down",
         [&] {
             ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("travelcitieslb", 0, "Atlanta")));
             ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("travelcityedit", "down", arrow)));
             ASSERT_EQ(cities[1]->NameText(), "Atlanta");
         }},
        {"reset",
         [&] {
             ASSERT_TRUE(gui->Click("travelcityedit", {"RESET list to default"}));
             ASSERT_EQ(cities[0]->NameText(), "Atlanta");
         },
         [&] { std::reverse(cities.begin(), cities.end()); }},
    };
    const int kind = segment_key::TravelForecast;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        SeedCompleteLocale();
        c.prepare();
        OnlySection("Travel Cities");
        OpenSegmentList();
        const std::string artefact = std::string("travel_preview_") + c.edit;
        ShowSegmentPreview(kind, artefact + "_before");
        c.apply();
        gui->Frame();
        ExpectPreviewDrawnAfresh(kind, artefact);
    }
}

// A locale keeps names of 18 characters, and one read from a file can be
// longer than the name field of its list takes (14 characters): an edit of
// it keeps the letters past the field's length, and Escape (as the window
// hands it over) puts the whole name back.
TEST_F(ConfigurationWindowTest, NamesLongerThanTheirFieldSurviveAnEdit)
{
    struct Case
    {
        const char* section;
        const char* list;
        const char* window;
        const char* field;
        std::function<City&()> city;
    };
    const Case cases[] = {
        {"Local", "locitieslb", "locityedit", "Name##lo", [&]() -> City& { return *simulator->m_config.m_obsCities[0]; }},
        {"Travel Cities", "travelcitieslb", "travelcityedit", "Name##travel",
         [&]() -> City& { return *simulator->m_config.m_travelCities[0]; }},
    };
    const std::string name = "North Little Rock";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        SeedCompleteLocale();
        City& city = c.city();
        city.SetName(name);
        OnlySection(c.section);
        gui->Frames(2);
        ASSERT_TRUE(gui->ClickId(gui->IndexedItemId(c.list, 0, name)));
        ASSERT_TRUE(gui->EditId(gui->ItemId(c.window, {c.field}), {ImGuiKey_End, ImGuiKey_Backspace}));
        ASSERT_EQ(city.NameText(), "North Little Roc");
        simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
        gui->Frame();
        simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
        gui->Frame();
        EXPECT_EQ(city.NameText(), name);
    }
}

// The out-of-coverage mark is not saved: a locale that comes in marks its
// regional cities outside every zone.
TEST_F(ConfigurationWindowTest, ALoadedLocaleMarksRegionalCitiesOutsideCoverage)
{
    SeedCompleteLocale();
    std::vector<std::shared_ptr<CityRegional>>& cities = simulator->m_config.m_regionalCities;
    ASSERT_GE(cities.size(), 2u);
    cities.front()->m_longLat = glm::vec2(0.0f, 0.0f); // the Gulf of Guinea
    gui->Frame();
    EXPECT_EQ(cities.front()->m_outsideCoverage, 1);
    for (size_t i = 1; i < cities.size(); ++i)
        EXPECT_EQ(cities[i]->m_outsideCoverage, 0) << i;
}

TEST_F(ConfigurationWindowTest, RegionalCitiesAddSelectEditAndRemove)
{
    SeedCompleteLocale();
    std::vector<std::shared_ptr<CityRegional>>& cities = simulator->m_config.m_regionalCities;
    OnlySection("Regional");
    gui->Frames(2);

    // A new city from the finder: both flags, a short name, sorted in, not selected.
    ASSERT_TRUE(gui->Click("regcityedit", {"+##reg"}));
    ASSERT_TRUE(gui->Type("Find City", {"Name"}, "Cedar Rap"));
    ASSERT_TRUE(gui->Type("Find City", {"State"}, "IA"));
    const std::vector<const CityDBInfo*> found = FindCities(simulator->m_citiesByName, "Cedar Rap", "IA", false);
    ASSERT_FALSE(found.empty());
    ASSERT_TRUE(gui->Click("##header", {found.front()->m_name + "##0"}));
    ASSERT_EQ(cities.size(), 3u);
    EXPECT_EQ(cities[1]->NameText(), "Cedar Rapids");
    EXPECT_EQ(cities[1]->m_flags, CityRegional::FlagObservations | CityRegional::FlagForecast);
    EXPECT_EQ(cities[1]->m_outsideCoverage, 0);
    EXPECT_EQ(simulator->m_selectedRegionalCity, nullptr);
    // It has no station yet.
    EXPECT_TRUE(simulator->IsSectionIncomplete(cities[1].get()));

    // Selected, it shows its identifier field bound to its station.
    const std::shared_ptr<CityRegional> cedar = cities[1];
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("regcitieslb", 1, "Cedar Rapids")));
    ASSERT_EQ(simulator->m_selectedRegionalCity, cedar);
    ASSERT_TRUE(gui->Type("regcityedit", {"ASOS ID##reg"}, "kcid"));
    EXPECT_EQ(cedar->m_station.m_id, "KCID");
    EXPECT_FALSE(simulator->IsSectionIncomplete(cedar.get()));
    Screenshot("regional_edited");

    // Renaming re-sorts and keeps the selection on the city.
    ASSERT_TRUE(gui->Type("regcityedit", {"Name##reg"}, "Zed"));
    EXPECT_EQ(cities.back(), cedar);
    EXPECT_EQ(simulator->m_selectedRegionalCity, cedar);

    // Without observations the identifier field goes.
    ASSERT_TRUE(gui->Click("regcityedit", {"Observations"}));
    EXPECT_FALSE(cedar->HasObservations());
    const size_t bindings = simulator->m_stringToBuffer.size();
    ASSERT_TRUE(gui->Click("regcityedit", {"Observations"}));
    EXPECT_TRUE(cedar->HasObservations());
    gui->Frame();

    // Removed, the city leaves no binding to its buffer or its string.
    const std::string* station = &cedar->m_station.m_id;
    char* buffer = simulator->m_regionalIdBuffers.at(cedar.get()).second.data();
    ASSERT_EQ(simulator->m_stringToBuffer.count(const_cast<std::string*>(station)), 1u);
    ASSERT_TRUE(gui->Click("regcityedit", {"-##reg"}));
    EXPECT_EQ(cities.size(), 2u);
    EXPECT_EQ(simulator->m_selectedRegionalCity, nullptr);
    EXPECT_EQ(simulator->m_regionalIdBuffers.count(cedar.get()), 0u);
    EXPECT_EQ(simulator->m_stringToBuffer.count(const_cast<std::string*>(station)), 0u);
    EXPECT_EQ(simulator->m_bufferToString.count(buffer), 0u);
    EXPECT_LE(simulator->m_stringToBuffer.size(), bindings);

    // Ten cities leave no "+".
    while (cities.size() < 10)
    {
        auto city = std::make_shared<CityRegional>();
        city->SetName("City " + std::to_string(cities.size()));
        cities.push_back(city);
    }
    gui->Frame();
    const ImGuiID plus = gui->ItemId("regcityedit", {"+##reg"});
    ASSERT_TRUE(gui->ClickId(plus));
    EXPECT_FALSE(gui->PopupOpen("Find City"));
}

TEST_F(ConfigurationWindowTest, ARegionalCitysMapsMarkItAtOnce)
{
    SeedCompleteLocale();
    std::vector<std::shared_ptr<CityRegional>>& cities = simulator->m_config.m_regionalCities;
    OnlySection("Regional");
    gui->Frames(2);
    const std::shared_ptr<CityRegional> city = cities.front();
    ASSERT_TRUE(simulator->RegionalCityOnMap(*city));
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("regcitieslb", 0, city->NameText())));
    ASSERT_EQ(simulator->m_selectedRegionalCity, city);

    // Shown on neither map, the city has no icon and is marked red; shown
    // on one again, it has its icon back.
    struct Step
    {
        const char* box;
        uint8_t flags;
        bool onMap;
    };
    for (const Step& step : {Step{"Observations", CityRegional::FlagForecast, true}, Step{"Forecast", 0, false},
                             Step{"Forecast", CityRegional::FlagForecast, true}})
    {
        ASSERT_TRUE(gui->Click("regcityedit", {step.box}));
        gui->Frame();
        ASSERT_EQ(city->m_flags, step.flags) << step.box;
        EXPECT_EQ(simulator->RegionalCityOnMap(*city), step.onMap) << int(step.flags);
    }

    // Moved until its icon ends a few pixels inside the map's right edge, a
    // longer name widens the icon past it: the city leaves the map.
    GraphicalRegionalSegment* map = simulator->RegionalMapView();
    ASSERT_NE(map, nullptr);
    for (int round = 0; round < 3; ++round)
    {
        const RegionalWeatherIcon* icon = map->FindCityIcon(city.get());
        ASSERT_NE(icon, nullptr);
        const float right = icon->m_boundingBox.x + icon->m_boundingBox.width;
        city->m_longLat.x += (636.0f - right) / PixelsPerDegree;
        simulator->InitRegionalPreview();
    }
    const RegionalWeatherIcon* icon = map->FindCityIcon(city.get());
    ASSERT_NE(icon, nullptr);
    ASSERT_GE(icon->m_boundingBox.x + icon->m_boundingBox.width, 630.0f);
    ASSERT_TRUE(gui->Type("regcityedit", {"Name##reg"}, "Wwwwwwwwwwwwwwwwww"));
    gui->Frame();
    EXPECT_FALSE(simulator->RegionalCityOnMap(*city));
}

TEST_F(ConfigurationWindowTest, RadarEchoFloorLogoPathAndMapCentre)
{
    SeedCompleteLocale();
    // A floor that no button stands for is kept until a button is pressed.
    simulator->m_profile.m_dbzHide = 7;
    OnlySection("Radar");
    gui->Frames(2);
    EXPECT_EQ(simulator->m_profile.m_dbzHide, 7);
    ASSERT_TRUE(gui->Click("radar", {"Hide echoes below 15dbz"}));
    EXPECT_EQ(simulator->m_profile.m_dbzHide, 15);
    ASSERT_TRUE(gui->Click("radar", {"Don't hide any echoes"}));
    EXPECT_EQ(simulator->m_profile.m_dbzHide, 0);

    // A typed path drops the radar previews at once.
    simulator->m_previewsStale = false;
    ASSERT_TRUE(gui->Type("radar", {"Radar logo image path"}, "/tmp/logo.png"));
    EXPECT_EQ(simulator->m_profile.m_radarLogoPath, "/tmp/logo.png");
    EXPECT_TRUE(simulator->m_previewsStale);

    // A file chosen in the dialog goes into the field and the profile.
    simulator->m_previewsStale = false;
    ASSERT_TRUE(gui->Click("radar", {"...##radar"}));
    ASSERT_TRUE(gui->PopupOpen("Load PNG file"));
    ASSERT_TRUE(gui->Type("Load PNG file", {"Path"}, "/tmp/other.png"));
    ASSERT_TRUE(gui->Click("Load PNG file", {"OK##loadfile"}));
    EXPECT_EQ(simulator->m_profile.m_radarLogoPath, "/tmp/other.png");
    EXPECT_TRUE(simulator->m_previewsStale);
    const auto bound = simulator->m_stringToBuffer.find(&simulator->m_profile.m_radarLogoPath);
    ASSERT_NE(bound, simulator->m_stringToBuffer.end());
    EXPECT_STREQ(bound->second.first, "/tmp/other.png");

    // "Adjust map offset..." opens the map centre; Escape comes back.
    ASSERT_TRUE(gui->Click("radar", {"Adjust map offset..."}));
    EXPECT_EQ(simulator->m_state, AppState::RadarMapCenter);
    EXPECT_EQ(simulator->m_mapPreview, static_cast<Segment*>(simulator->m_radarPreview.get()));
    gui->Frames(2);
    Screenshot("radar_map_centre");

    // An offset is held where the view stays on the radar map.
    glm::ivec2 xLimits(75, -75);
    glm::ivec2 yLimits(75, -75);
    simulator->m_radarPreview->ClampOffsetLimits(xLimits, yLimits);
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("Map Center##radar", "px offset##map", 0), "75"));
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("Map Center##radar", "px offset##map", 1), "-75"));
    EXPECT_EQ(simulator->m_config.m_radarMapOffset, glm::ivec2(xLimits.x, yLimits.y));
    // So is a number past the int range, at the end it passes.
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("Map Center##radar", "px offset##map", 0), "2147483648"));
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("Map Center##radar", "px offset##map", 1), "-99999999999999999999"));
    EXPECT_EQ(simulator->m_config.m_radarMapOffset, glm::ivec2(xLimits.x, yLimits.y));
    gui->Frame();
    Screenshot("radar_map_centre_moved");

    simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    EXPECT_EQ(simulator->m_state, AppState::Configuration);
    EXPECT_EQ(simulator->m_config.m_radarMapOffset, glm::ivec2(xLimits.x, yLimits.y));
}
