// The regional map as the configuration window uses it, and the first run's
// sample regional cities on both regional screens: the regional list's red
// mark for a city off the map, the finder's distance to the map, and the
// "Map Options" window over the regional preview (the map offset's limits and
// the delayed re-render, the city windows at their icons, and city moves that
// would take an icon off the map undone), and the Flavors section's previews
// drawn again after an edit in either map window.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <lodepng.h>

#include "SampleSettings.h"
#include "app/MapPreviews.h"
#include "presentation/Flavor.h"
#include "presentation/Segment.h"
#include "presentation/SegmentFactory.h"
#include "engine/GLTexture.h"
#include "segments/RegionalForecast92.h"
#include "segments/RegionalObs92.h"
#include "segments/RegionalPreview.h"
#include "foundation/Log.h"
#include "segments/support/RegionalInk.h"
#include "support/ConfigurationFixture.h"
#include "support/MemoryLog.h"

using apptest::ConfigurationWindowTest;

namespace
{

const RGBAColor OffMapRed{255, 0, 0, 255};
const RGBAColor OutsideCoverageOrange{191, 89, 0, 255};
const RGBAColor IncompleteYellow{191, 191, 0, 255};
const glm::vec2 Miami{-80.19f, 25.77f};

// Types a name into the city's own window of "Map Options", opened from the
// regional section's "Location & Long/Lat...", and leaves with Escape.
void RenameInMapOptions(Simulator& simulator, apptest::GuiDriver& gui, const CityRegional& city, const char* name)
{
    ASSERT_TRUE(gui.Click("regcityedit", {"Location & Long/Lat..."}));
    ASSERT_EQ(simulator.m_state, AppState::MapOptions);
    gui.Frames(2);
    ASSERT_TRUE(gui.Click(city.m_guiId, {"##menubar", "Edit"}));
    ASSERT_TRUE(gui.Type("##Menu_00", {"Name"}, name));
    simulator.OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    simulator.OnKey(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    ASSERT_EQ(simulator.m_state, AppState::Configuration);
    gui.Frames(2);
}

// A drawn part of a regional icon: its name, its temperature or its picture.
struct DrawnBox
{
    const char* part;
    glm::vec2 topLeft;
    glm::vec2 size;
};

// The three boxes that a regional icon draws, as the screen laid them out.
std::vector<DrawnBox> DrawnBoxes(const RegionalWeatherIcon& icon)
{
    RegionalWeatherIcon& picture = const_cast<RegionalWeatherIcon&>(icon);
    return {
        {"name", icon.m_cityTextPosition, icon.m_cityTextSize},
        {"temperature", icon.m_temperatureTextPosition, icon.m_temperatureTextSize},
        {"picture", icon.m_position + icon.m_drawOffset, picture.GetSize()},
    };
}

// Boxes that neither overlap nor touch: a clear pixel between them.
bool KeepApart(const DrawnBox& a, const DrawnBox& b)
{
    return a.topLeft.x + a.size.x + 1.0f <= b.topLeft.x || b.topLeft.x + b.size.x + 1.0f <= a.topLeft.x ||
           a.topLeft.y + a.size.y + 1.0f <= b.topLeft.y || b.topLeft.y + b.size.y + 1.0f <= a.topLeft.y;
}

// The screen's frame as the main loop draws it, written as frame_<name>.png.
void WriteFrame(Quorin::RenderManager& renderer, Segment& screen, const std::string& name)
{
    Quorin::GLTexture target;
    target.InitEmpty(glm::ivec2(640, 480), false);
    screen.PreRender(renderer, 0.0);
    screen.RenderText(renderer);
    screen.EndRenderText(renderer);
    renderer.BeginFrameBuffer(glm::vec4(0, 0, 640, 480), target, nullptr, RGBAColor(14, 14, 14, 255));
    screen.Draw(renderer, 0.0);
    renderer.EndFrameBuffer();
    std::vector<uint8_t> pixels = target.ReadPixels();
    Quorin::FlipRows(pixels, 640, 480);
    const std::string file = "frame_" + name + ".png";
    EXPECT_EQ(lodepng::encode(file, pixels, 640u, 480u), 0u) << file;
}

} // namespace

// The locale of a first run on both regional screens: every city shows, and
// no name, temperature or picture of one city touches those of another, with
// temperatures of three characters, the widest that a report or a forecast
// gives; nor does a city's own picture touch its name or temperature.
TEST_F(ConfigurationWindowTest, TheSampleRegionalCitiesKeepApartOnBothRegionalScreens)
{
    ConfigData& config = simulator->m_config;
    sample_settings::MakeLocale(config);
    const auto now = std::chrono::system_clock::now();
    for (const std::shared_ptr<CityRegional>& city : config.m_regionalCities)
    {
        WeatherReport& report = city->m_report;
        report.m_badData = false;
        report.m_expiresAt = now + std::chrono::hours(1);
        report.m_observedAt = now - std::chrono::minutes(10);
        report.m_icon = "Cloudy";
        report.m_temperature = -23.3; // -10 F
        WeatherForecast& forecast = city->m_forecast;
        forecast.m_badData = false;
        forecast.m_expiresAt = now + std::chrono::hours(1);
        WeatherForecast::ForecastInfo first;
        first.Day = "Tonight";
        first.Image = "Rain";
        first.High = "100";
        forecast.m_days = {first};
    }

    RegionalObs92 observations;
    RegionalForecast92 forecasts;
    const std::pair<GraphicalRegionalSegment*, const char*> screens[] = {
        {&observations, "sample_regional_observations"},
        {&forecasts, "sample_regional_forecast"},
    };
    for (const auto& [screen, name] : screens)
    {
        SCOPED_TRACE(name);
        screen->Init(simulator->m_renderer, false);
        WriteFrame(simulator->m_renderer, *screen, name);
        const std::vector<RegionalWeatherIcon>& icons = screen->GetCityIcons();
        ASSERT_EQ(icons.size(), config.m_regionalCities.size());
        for (size_t i = 0; i < icons.size(); ++i)
        {
            EXPECT_EQ(icons[i].m_temperatureText.size(), 3u) << icons[i].m_cityText;
            // Its own picture under the name and beside the temperature, by
            // the pixels that the three really ink.
            const std::vector<SegmentsTest::InkBox> ink = SegmentsTest::IconInk(simulator->m_renderer, icons[i]);
            EXPECT_FALSE(ink[2].Empty()) << icons[i].m_cityText;
            for (const SegmentsTest::InkBox& text : {ink[0], ink[1]})
                EXPECT_TRUE(SegmentsTest::InksApart(text, ink[2]))
                    << icons[i].m_cityText << "'s " << text.part << " down to " << text.y1 - 1
                    << " and its picture from " << ink[2].y0;
            for (size_t j = i + 1; j < icons.size(); ++j)
                for (const DrawnBox& a : DrawnBoxes(icons[i]))
                    for (const DrawnBox& b : DrawnBoxes(icons[j]))
                        EXPECT_TRUE(KeepApart(a, b))
                            << icons[i].m_cityText << "'s " << a.part << " at " << a.topLeft.x << "," << a.topLeft.y
                            << " and " << icons[j].m_cityText << "'s " << b.part << " at " << b.topLeft.x << ","
                            << b.topLeft.y;
        }
    }
}

// The locale of a first run: every one of its regional cities has its icon on
// the regional map, as the list's colours and the regional screens judge it.
TEST_F(ConfigurationWindowTest, EverySampleRegionalCityIsOnTheMap)
{
    sample_settings::MakeLocale(simulator->m_config);
    const std::vector<std::shared_ptr<CityRegional>>& cities = simulator->m_config.m_regionalCities;
    ASSERT_GE(cities.size(), 6u);
    simulator->InitRegionalPreview();
    OnlySection("Regional");
    gui->Frames(2);
    for (const auto& city : cities)
        EXPECT_TRUE(simulator->RegionalCityOnMap(*city)) << city->NameText();
    const apptest::Frame list = Screenshot("sample_regional_cities");
    EXPECT_EQ(list.CountColor(OffMapRed), 0u);
    simulator->OpenMapOptions();
    gui->Frames(2);
    Screenshot("sample_regional_map");
}

TEST_F(ConfigurationWindowTest, RegionalCitiesOffTheMapAndTheFindersDistance)
{
    SeedCompleteLocale();
    std::vector<std::shared_ptr<CityRegional>>& cities = simulator->m_config.m_regionalCities;
    OnlySection("Regional");
    gui->Frames(2);
    for (const auto& city : cities)
        EXPECT_TRUE(simulator->RegionalCityOnMap(*city)) << city->NameText();
    const apptest::Frame onMap = Screenshot("regional_on_map");
    EXPECT_EQ(onMap.CountColor(OffMapRed), 0u);

    auto miami = std::make_shared<CityRegional>();
    miami->SetName("Miami");
    miami->m_longLat = Miami;
    cities.push_back(miami);
    simulator->m_config.SortRegionalCities();
    simulator->InitRegionalPreview();
    gui->Frame();
    EXPECT_FALSE(simulator->RegionalCityOnMap(*miami));
    const apptest::Frame offMap = Screenshot("regional_off_map");
    EXPECT_GT(offMap.CountColor(OffMapRed), 10u);
    EXPECT_EQ(offMap.CountColor(OutsideCoverageOrange), 0u);

    // A forecast city outside every zone is orange until its forecast is
    // no longer wanted.
    const std::shared_ptr<CityRegional> first = cities.front();
    first->m_outsideCoverage = 1;
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("regcitieslb", 0, first->NameText())));
    ASSERT_EQ(simulator->m_selectedRegionalCity, first);
    const apptest::Frame orange = Screenshot("regional_outside_coverage");
    EXPECT_GT(orange.CountColor(OutsideCoverageOrange), 10u);
    ASSERT_TRUE(gui->Click("regcityedit", {"Forecast"}));
    EXPECT_FALSE(first->HasForecast());
    gui->Frame();
    EXPECT_EQ(Screenshot("regional_observations_only").CountColor(OutsideCoverageOrange), 0u);

    // The finder's colours: the home city lies on the map, Miami far off it,
    // and the distance grows as a place moves away from the map.
    GraphicalRegionalSegment* view = simulator->RegionalMapView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(RegionalMapDistance(*view, apptest::DesMoines), 0.0);
    EXPECT_GT(RegionalMapDistance(*view, Miami), 20.0);
    double previous = 0.0;
    for (float east = 4.0f; east <= 16.0f; east += 4.0f)
    {
        const double distance = RegionalMapDistance(*view, apptest::DesMoines + glm::vec2(east, 0.0f));
        EXPECT_GE(distance, previous) << east;
        previous = distance;
    }
    EXPECT_GT(previous, 20.0);
}

TEST_F(ConfigurationWindowTest, MapOptionsMovesTheMapAndKeepsCitiesOnIt)
{
    SeedCompleteLocale();
    std::vector<std::shared_ptr<CityRegional>>& cities = simulator->m_config.m_regionalCities;
    OnlySection("Regional");
    gui->Frames(2);
    ASSERT_TRUE(gui->Click("regcityedit", {"Location & Long/Lat..."}));
    ASSERT_EQ(simulator->m_state, AppState::MapOptions);
    RegionalPreview& preview = *simulator->m_regionalPreview;
    EXPECT_EQ(simulator->m_mapPreview, static_cast<Segment*>(&preview));
    gui->Frames(2);
    Screenshot("map_options");

    // Each city shown has its window at its icon.
    for (const auto& city : cities)
    {
        ASSERT_NE(preview.FindCityIcon(city.get()), nullptr) << city->NameText();
        const ImGuiWindow* window = gui->FindWindow(city->m_guiId);
        ASSERT_NE(window, nullptr) << city->NameText();
        const glm::vec2 at = simulator->CityWindowPosition(preview.GetIconPosition(*city));
        EXPECT_EQ(window->Pos.x, at.x) << city->NameText();
        EXPECT_EQ(window->Pos.y, at.y) << city->NameText();
    }

    // The map offset stops at 300 and the map is composed again only half a
    // second after the last change.
    const auto mapBefore = preview.GetMapTexture();
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("Map Options", "px offset##map", 0), "400"));
    EXPECT_EQ(simulator->m_config.m_regionalMapOffset.x, 300);
    gui->Frames(5);
    EXPECT_EQ(preview.GetMapTexture(), mapBefore);
    gui->Frames(25);
    EXPECT_NE(preview.GetMapTexture(), mapBefore);
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("Map Options", "px offset##map", 0), "0"));
    gui->Frames(30);

    // A city's pixel offset within the map is taken and stops at 75.
    const std::shared_ptr<CityRegional> city = cities.front();
    // The menu stays open after an edit; pressing "Edit" again would close it.
    const auto openMenu = [&] {
        if (!gui->PopupOpen("##Menu_00"))
        {
            ASSERT_TRUE(gui->Click(city->m_guiId, {"##menubar", "Edit"}));
        }
        ASSERT_TRUE(gui->PopupOpen("##Menu_00"));
    };
    openMenu();
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("##Menu_00", "px offset", 1), "200"));
    EXPECT_EQ(city->m_pixelOffset, glm::ivec2(0, 75));
    openMenu();
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("##Menu_00", "px offset", 1), "0"));
    EXPECT_EQ(city->m_pixelOffset, glm::ivec2(0, 0));

    // A latitude that keeps the icon on the map is taken; one that takes it
    // off the map is undone.
    openMenu();
    const std::string nearby = std::to_string(city->m_longLat.y + 0.1f);
    ASSERT_TRUE(gui->Type("##Menu_00", {"Latitude"}, nearby));
    EXPECT_NEAR(city->m_longLat.y, std::stof(nearby), 0.001f);
    const glm::vec2 position = city->m_longLat;
    openMenu();
    ASSERT_TRUE(gui->Type("##Menu_00", {"Latitude"}, "49"));
    EXPECT_EQ(city->m_longLat, position);
    EXPECT_NE(preview.FindCityIcon(city.get()), nullptr);
    EXPECT_TRUE(preview.FindCityIcon(city.get())->IsInsideRect(preview.GetScreenViewRect()));

    // Put the city as far east as its icon still fits: a pixel offset
    // further east is then refused and the offset stays.
    const glm::vec2 start = city->m_longLat;
    for (float east = 0.0f; east < 20.0f; east += 0.05f)
    {
        city->m_longLat = start + glm::vec2(east, 0.0f);
        preview.RepositionCityIcon(city.get());
        if (!preview.FindCityIcon(city.get())->IsInsideRect(preview.GetScreenViewRect()))
        {
            city->m_longLat = start + glm::vec2(east - 0.05f, 0.0f);
            break;
        }
    }
    preview.RepositionCityIcon(city.get());
    ASSERT_TRUE(preview.FindCityIcon(city.get())->IsInsideRect(preview.GetScreenViewRect()));
    ASSERT_NE(city->m_longLat, start);
    openMenu();
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("##Menu_00", "px offset", 0), "75"));
    EXPECT_EQ(city->m_pixelOffset, glm::ivec2(0, 0));

    // A rename relabels the icon and re-sorts the list.
    openMenu();
    ASSERT_TRUE(gui->Type("##Menu_00", {"Name"}, "Aaa Renamed"));
    EXPECT_EQ(city->NameText(), "Aaa Renamed");
    EXPECT_EQ(preview.FindCityIcon(city.get())->m_cityText, "Aaa Renamed");
    EXPECT_EQ(cities.front(), city);
    EXPECT_EQ(city->m_pixelOffset, glm::ivec2(0, 0));
    gui->Frame();
    EXPECT_EQ(city->m_pixelOffset, glm::ivec2(0, 0));
    Screenshot("map_options_edited");

    simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    EXPECT_EQ(simulator->m_state, AppState::Configuration);
}

// The previews of the regional and radar screens in the Flavors section show
// the maps as the map windows leave them: after an edit there, the preview
// chosen again is the one drawn afresh, not the picture kept from before.
TEST_F(ConfigurationWindowTest, MapWindowEditsRedrawTheFlavorPreviews)
{
    struct Case
    {
        const char* edit;
        int kind;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"radar map offset", segment_key::LocalRadar,
         [this] {
             simulator->OpenRadarMapCenter();
             gui->Frames(2);
             ASSERT_TRUE(gui->TypeId(gui->ComponentId("Map Center##radar", "px offset##map", 0), "40"));
             ASSERT_EQ(simulator->m_config.m_radarMapOffset.x, 40);
         }},
        {"map offset", segment_key::RegionalForecast,
         [this] {
             simulator->OpenMapOptions();
             gui->Frames(2);
             ASSERT_TRUE(gui->TypeId(gui->ComponentId("Map Options", "px offset##map", 0), "120"));
             ASSERT_EQ(simulator->m_config.m_regionalMapOffset.x, 120);
             gui->Frames(30);
         }},
        {"city renamed", segment_key::RegionalObservations,
         [this] {
             simulator->OpenMapOptions();
             gui->Frames(2);
             const std::string window = simulator->m_config.m_regionalCities.front()->m_guiId;
             ASSERT_TRUE(gui->Click(window, {"##menubar", "Edit"}));
             ASSERT_TRUE(gui->Type("##Menu_00", {"Name"}, "Renamed"));
             ASSERT_EQ(simulator->m_config.m_regionalCities.back()->NameText(), "Renamed");
             // Pressed again, "Edit" closes its menu.
             ASSERT_TRUE(gui->Click(window, {"##menubar", "Edit"}));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        SeedCompleteLocale();
        OnlySection("");
        OpenSegmentList();
        const std::string artefact = "map_edit_" + std::to_string(c.kind);
        ShowSegmentPreview(c.kind, artefact + "_before");

        c.apply();
        // Released too: a held Escape would cancel the next case's typing.
        simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
        simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
        ASSERT_EQ(simulator->m_state, AppState::Configuration);
        gui->Frame();
        ExpectPreviewDrawnAfresh(c.kind, artefact);
    }
}

// A city named or unnamed in "Map Options" is marked in the regional list as
// one edited in the list is: yellow without a name, plain with one again.
TEST_F(ConfigurationWindowTest, MapOptionsRenamesRemarkTheRegionalList)
{
    SeedCompleteLocale();
    std::vector<std::shared_ptr<CityRegional>>& cities = simulator->m_config.m_regionalCities;
    const std::shared_ptr<CityRegional> city = cities.front();
    OnlySection("Regional");
    gui->Frames(2);
    ASSERT_FALSE(simulator->IsSectionIncomplete(&cities));
    struct Case
    {
        const char* name;
        bool incomplete;
    };
    const Case cases[] = {{"", true}, {"Named Again", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(RenameInMapOptions(*simulator, *gui, *city, c.name));
        ASSERT_EQ(city->NameText(), c.name);
        EXPECT_EQ(simulator->IsSectionIncomplete(city.get()), c.incomplete);
        EXPECT_EQ(simulator->IsSectionIncomplete(&cities), c.incomplete);
        const apptest::Frame list = Screenshot(std::string("regional_renamed_") + (c.incomplete ? "unnamed" : "named"));
        EXPECT_EQ(list.CountColor(IncompleteYellow) > 10u, c.incomplete);
    }
}

// The regional list names a city with up to 18 characters, the map's city
// window with 14: an edit there keeps the letters past its 14.
TEST_F(ConfigurationWindowTest, MapOptionsEditKeepsALongerRegionalName)
{
    SeedCompleteLocale();
    const std::shared_ptr<CityRegional> city = simulator->m_config.m_regionalCities.front();
    OnlySection("Regional");
    gui->Frames(2);
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("regcitieslb", 0, city->NameText())));
    ASSERT_TRUE(gui->Type("regcityedit", {"Name##reg"}, "Council Bluffs IA"));
    ASSERT_EQ(city->NameText(), "Council Bluffs IA");
    ASSERT_TRUE(gui->Click("regcityedit", {"Location & Long/Lat..."}));
    ASSERT_EQ(simulator->m_state, AppState::MapOptions);
    gui->Frames(2);
    ASSERT_TRUE(gui->Click(city->m_guiId, {"##menubar", "Edit"}));
    ASSERT_TRUE(gui->EditId(gui->ItemId("##Menu_00", {"Name"}), {ImGuiKey_End, ImGuiKey_Backspace}));
    EXPECT_EQ(city->NameText(), "Council Bluffs I");
}

// The map's city window takes the characters of a name that the regional
// list's field takes, and no others: the same typed text names the city the
// same in both.
TEST_F(ConfigurationWindowTest, MapOptionsNameTakesTheRegionalNameCharacters)
{
    SeedCompleteLocale();
    const std::shared_ptr<CityRegional> city = simulator->m_config.m_regionalCities.front();
    OnlySection("Regional");
    gui->Frames(2);
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("regcitieslb", 0, city->NameText())));
    struct Case
    {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"Z\xC3\xBCrich", "Zrich"},
        {"Ames 2", "Ames "},
        {"St. Paul's #1%", "St. Paul's "},
        {"Fargo-Moorhead", "Fargo-Moorhead"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(gui->Type("regcityedit", {"Name##reg"}, c.typed));
        ASSERT_EQ(city->NameText(), c.kept);
        ASSERT_NO_FATAL_FAILURE(RenameInMapOptions(*simulator, *gui, *city, c.typed));
        EXPECT_EQ(city->NameText(), c.kept);
    }
}

// The regional list's red marks follow a map moved in "Map Options" when the
// window is left at once, before its delayed re-render of the map.
TEST_F(ConfigurationWindowTest, LeavingMapOptionsAtOnceMarksCitiesOffTheMovedMap)
{
    SeedCompleteLocale();
    const std::vector<std::shared_ptr<CityRegional>>& cities = simulator->m_config.m_regionalCities;
    OnlySection("Regional");
    gui->Frames(2);
    ASSERT_TRUE(gui->Click("regcityedit", {"Location & Long/Lat..."}));
    gui->Frames(2);
    ASSERT_TRUE(gui->TypeId(gui->ComponentId("Map Options", "px offset##map", 0), "300"));
    simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    ASSERT_EQ(simulator->m_state, AppState::Configuration);
    gui->Frames(30);
    const apptest::Frame shown = Screenshot("regional_map_moved_left_at_once");

    std::vector<bool> onMap;
    for (const auto& city : cities)
        onMap.push_back(simulator->RegionalCityOnMap(*city));
    simulator->InitRegionalPreview();
    size_t offMap = 0;
    for (size_t i = 0; i < cities.size(); ++i)
    {
        const bool fresh = simulator->RegionalCityOnMap(*cities[i]);
        EXPECT_EQ(onMap[i], fresh) << cities[i]->NameText();
        offMap += fresh ? 0 : 1;
    }
    ASSERT_GT(offMap, 0u);
    EXPECT_GT(shown.CountColor(OffMapRed), 10u);
}

// The city windows sit 40 pixels left of and 45 above the icon's anchor on a
// 640 x 480 window; on other windows the anchor scales with the window and
// the shift by three quarters of that scale.
// The map centre is the home city: moving it in "Map Options" recomputes the
// home's coverage and codes at once, with the Local section closed, so that
// no simulation runs with the old place's codes.
TEST_F(ConfigurationWindowTest, MapOptionsMovingTheHomeRecomputesItsCodesAndCoverage)
{
    SeedCompleteLocale();
    CityHome& home = simulator->m_config.m_home;
    OnlySection("Regional");
    gui->Frames(2);
    ASSERT_TRUE(gui->Click("regcityedit", {"Location & Long/Lat..."}));
    ASSERT_EQ(simulator->m_state, AppState::MapOptions);
    gui->Frames(2);

    ASSERT_TRUE(gui->Type("Map Options", {"Longitude"}, "-70"));
    ASSERT_TRUE(gui->Type("Map Options", {"Latitude"}, "30"));
    EXPECT_TRUE(simulator->HomeOutOfCoverage());

    LogClearMemory();
    ASSERT_TRUE(gui->Type("Map Options", {"Longitude"}, "-87.6298"));
    ASSERT_TRUE(gui->Type("Map Options", {"Latitude"}, "41.8781"));
    EXPECT_FALSE(simulator->HomeOutOfCoverage());
    const NWSZone* zone = simulator->FindZone(home.m_longLat);
    const NWSZone* county = simulator->FindCounty(home.m_longLat);
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(county, nullptr);
    EXPECT_EQ(home.m_state, "IL");
    EXPECT_EQ(home.m_zone, zone->number);
    EXPECT_EQ(home.m_cwa, zone->forecastOffice);
    EXPECT_EQ(home.m_fips, county->number);
    EXPECT_GE(apptest::CountLogLines("Home city data invalidated"), 1u);
    EXPECT_TRUE(home.m_zoneForecast.IsExpired());
    gui->Frames(30);
    Screenshot("map_options_chicago");

    // Out of coverage again, then back to the window: nothing runs.
    ASSERT_TRUE(gui->Type("Map Options", {"Longitude"}, "-70"));
    ASSERT_TRUE(gui->Type("Map Options", {"Latitude"}, "30"));
    EXPECT_TRUE(simulator->HomeOutOfCoverage());
    simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    ASSERT_EQ(simulator->m_state, AppState::Configuration);
    OnlySection("");
    gui->Frame();
    ASSERT_TRUE(gui->Click("Configuration", {"Run Simulation"}));
    EXPECT_EQ(simulator->m_state, AppState::Configuration);
}

// A home moved a little in "Map Options" keeps its zone and county, but the
// extended forecast is the old position's: it goes.
TEST_F(ConfigurationWindowTest, MapOptionsMovingTheHomeDropsItsExtendedForecast)
{
    SeedCompleteLocale();
    CityHome& home = simulator->m_config.m_home;
    const std::string codes = home.m_state + home.m_cwa + home.m_zone + home.m_fips;
    WeatherForecast& forecast = home.m_forecast;
    forecast.m_days.assign(7, WeatherForecast::ForecastInfo{});
    forecast.m_badData = false;
    forecast.downloadAt = std::chrono::system_clock::now();
    forecast.m_expiresAt = forecast.downloadAt + std::chrono::hours(1);
    OnlySection("Regional");
    gui->Frames(2);
    ASSERT_TRUE(gui->Click("regcityedit", {"Location & Long/Lat..."}));
    ASSERT_EQ(simulator->m_state, AppState::MapOptions);
    gui->Frames(2);
    ASSERT_FALSE(forecast.NeedsUpdate());

    ASSERT_TRUE(gui->Type("Map Options", {"Longitude"}, "-93.55"));
    gui->Frame();
    ASSERT_EQ(home.m_state + home.m_cwa + home.m_zone + home.m_fips, codes);
    EXPECT_TRUE(forecast.NeedsUpdate());
    EXPECT_TRUE(forecast.IsBadData());
}

// A regional city moved in its "Map Options" window is forecast for its new
// place: the forecast downloaded for the old one goes. A move undone (its
// icon would leave the map) and a pixel offset leave the place, and the
// forecast, as they were.
TEST_F(ConfigurationWindowTest, MapOptionsMovingACityDropsItsForecast)
{
    struct Case
    {
        const char* name;
        const char* item;
        int component; // of the pixel offset; -1 for the latitude
        std::function<std::string(const CityRegional&)> typed;
        bool dropped;
    };
    const Case cases[] = {
        {"a move off the map, undone", "Latitude", -1, [](const CityRegional&) { return std::string("49"); },
         false},
        {"a pixel offset", "px offset", 0, [](const CityRegional&) { return std::string("5"); }, false},
        {"a move on the map", "Latitude", -1,
         [](const CityRegional& city) { return std::to_string(city.m_longLat.y + 0.1f); }, true},
    };
    SeedCompleteLocale();
    const std::shared_ptr<CityRegional> city = simulator->m_config.m_regionalCities.front();
    OnlySection("Regional");
    gui->Frames(2);
    ASSERT_TRUE(gui->Click("regcityedit", {"Location & Long/Lat..."}));
    ASSERT_EQ(simulator->m_state, AppState::MapOptions);
    gui->Frames(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WeatherForecast& forecast = city->m_forecast;
        forecast.m_days.assign(7, WeatherForecast::ForecastInfo{});
        forecast.m_badData = false;
        forecast.downloadAt = std::chrono::system_clock::now();
        forecast.m_expiresAt = forecast.downloadAt + std::chrono::hours(1);
        ASSERT_FALSE(forecast.NeedsUpdate());
        const glm::vec2 before = city->m_longLat;

        if (!gui->PopupOpen("##Menu_00"))
        {
            ASSERT_TRUE(gui->Click(city->m_guiId, {"##menubar", "Edit"}));
        }
        if (c.component < 0)
        {
            ASSERT_TRUE(gui->Type("##Menu_00", {c.item}, c.typed(*city)));
        }
        else
        {
            ASSERT_TRUE(gui->TypeId(gui->ComponentId("##Menu_00", c.item, c.component), c.typed(*city)));
        }
        EXPECT_EQ(city->m_longLat != before, c.dropped);
        EXPECT_EQ(forecast.NeedsUpdate(), c.dropped);
        EXPECT_EQ(forecast.IsBadData(), c.dropped);
    }
}

TEST_F(ConfigurationWindowTest, CityWindowPositionsScaleWithTheWindow)
{
    struct Case
    {
        int width;
        int height;
        glm::ivec2 anchor;
        glm::vec2 at;
    };
    const Case cases[] = {
        {640, 480, {100, 200}, {60.0f, 155.0f}},
        {640, 480, {20, 30}, {-20.0f, -15.0f}},
        {1280, 960, {100, 200}, {140.0f, 332.0f}},
        {960, 720, {101, 201}, {106.0f, 250.0f}},
    };
    const int width = simulator->m_renderWidth;
    const int height = simulator->m_renderHeight;
    for (const Case& c : cases)
    {
        simulator->m_renderWidth = c.width;
        simulator->m_renderHeight = c.height;
        EXPECT_EQ(simulator->CityWindowPosition(c.anchor), c.at) << c.width << " " << c.anchor.x;
    }
    simulator->m_renderWidth = width;
    simulator->m_renderHeight = height;
}
