/*
 * A gtest fixture that runs the Simulator and its configuration window inside the test process,
 * with a clock that only moves when a frame is driven. SetUp skips the test when there is no X
 * display. Otherwise it redirects data requests away from the default endpoints, logs to memory,
 * initialises the Simulator, and waits for the shape database. It then resizes the window and
 * builds a GuiDriver whose every frame advances the clock. The helpers build a complete locale
 * from real stations, open sections and combos through the GuiDriver, and capture window frames,
 * each step relying on SetUp having drawn one first frame.
 */
#include "ConfigurationFixture.h"

#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include <GLFW/glfw3.h>

#include "app/GuiWidgets.h"
#include "feeds/Endpoints.h"
#include "foundation/Log.h"
#include "presentation/Flavor.h"
#include "presentation/Segment.h"
#include "presentation/SegmentFactory.h"

using namespace std::chrono_literals;

namespace apptest
{

void ConfigurationWindowTest::SetUp()
{
    // GTEST_SKIP returns from SetUp, and gtest then skips the test body.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    // A simulation started from the window asks for its data: where no test
    // server was set up, at a closed port of this machine, never the hosts
    // of the build.
    if (GetEndpoints() == DefaultEndpoints())
    {
        const std::string nowhere = "http://127.0.0.1:9";
        SetEndpointsForTesting(Endpoints{nowhere, nowhere, nowhere, nowhere, nowhere});
    }
    LogCallback = &LogLine;
    // Kept in memory (not in a file), where the tests read it.
    LogToMemory() = true;
    // Cleared so that each test reads only the lines logged since its own SetUp.
    LogClearMemory();
    simulator = std::make_unique<Simulator>(directory.Path(), directory.Executable(), directory.Path(),
                                            directory.Path(), Quorin::Audio::OutputMode::Manual);
    // The Simulator reads its time from the fixture's now, which starts at 10 s and moves only
    // through the GuiDriver's tick below.
    simulator->SetTimer([this] { return now; }, Nanoseconds);
    simulator->Init();
    // An ASSERT in SetUp ends SetUp and fails the test; the archive error is shown as the reason.
    ASSERT_NE(simulator->m_state, AppState::InitFailure) << simulator->m_archiveError;
    simulator->LoadGuiTextures();
    simulator->m_state = AppState::Configuration;
    // Waits up to 120 s for the shape database to finish loading before any frame is drawn.
    ASSERT_TRUE(WaitFor([&] { return simulator->m_shapes.IsDone(); }, 120s));
    ResizeWindow(900, 1000);
    // Each driven frame advances the clock by Nanoseconds / 50 = 20,000,000 ns, that is 20 ms.
    gui = std::make_unique<GuiDriver>(*simulator, [this] { now += Nanoseconds / 50; });
    // Nothing was read at start-up (no locale path), which would ask for a
    // locale file on the first frame; the tests set their locale themselves.
    simulator->m_config.m_loadError.clear();
    // The window exists from here on, so that its sections can be opened.
    gui->Frame();
}

void ConfigurationWindowTest::TearDown()
{
    // The GuiDriver was built over *simulator, so it is dropped first.
    gui.reset();
    simulator.reset();
    // Memory logging is switched back off so that it does not carry over into code run after the
    // test.
    LogToMemory() = false;
}

void ConfigurationWindowTest::ResizeWindow(int width, int height)
{
    // The new size arrives through window events, so events are polled until the render size
    // matches, for up to 10 s.
    glfwSetWindowSize(simulator->WindowHandle(), width, height);
    ASSERT_TRUE(WaitFor(
        [&] {
            glfwPollEvents();
            return simulator->m_renderWidth == width && simulator->m_renderHeight == height;
        },
        10s));
}

// Linear search by id. On a miss it records a non-fatal failure and returns the first station, so
// the caller can go on.
const ASOSInfo& ConfigurationWindowTest::Station(const std::string& id)
{
    for (const ASOSInfo* station : simulator->m_stationsById)
    {
        if (station->m_id == id)
            return *station;
    }
    ADD_FAILURE() << "no station " << id;
    return *simulator->m_stationsById.front();
}

void ConfigurationWindowTest::SeedCompleteLocale()
{
    ConfigData& config = simulator->m_config;
    CityHome& home = config.m_home;
    // The home point is fixed, and its zone and county are looked up from it; both must exist
    // before their codes are copied and hashed into the digest.
    home.m_longLat = DesMoines;
    const NWSZone* zone = simulator->FindZone(DesMoines);
    const NWSZone* county = simulator->FindCounty(DesMoines);
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(county, nullptr);
    home.m_state = zone->state;
    home.m_cwa = zone->forecastOffice;
    home.m_zone = zone->number;
    home.m_fips = county->number;
    home.HashLocationCodes(home.m_codesDigest);

    // Each current-conditions city takes its station's position and full name.
    const std::pair<CityCC*, const char*> ccCities[] = {{&config.m_ccPrimary, "KDSM"}, {&config.m_ccBackup, "KAMW"}};
    for (const auto& [city, id] : ccCities)
    {
        city->m_station = Station(id);
        city->m_longLat = city->m_station.GetLongLat();
        city->SetName(city->m_station.m_name);
    }
    // Candidates are found in a bounding box, filtered to NearbyStationMiles, and sorted nearest
    // first. The first ObservationCityCount of them fill the observation slots, with names cut to
    // 14 characters.
    std::vector<StationDistance> nearby = StationsWithin(
        StationsInBox(simulator->m_stationsByLongitude, simulator->m_stationsByLatitude, DesMoines), DesMoines,
        NearbyStationMiles);
    SortByDistance(nearby);
    ASSERT_GE(nearby.size(), ObservationCityCount);
    for (size_t i = 0; i < ObservationCityCount; ++i)
    {
        config.m_obsCities[i]->m_station = *nearby[i].first;
        config.m_obsCities[i]->SetName(nearby[i].first->m_name.substr(0, 14));
    }
    // Cleared first, so only the two stations below remain as regional cities.
    config.m_regionalCities.clear();
    for (const char* id : {"KAMW", "KOTM"})
    {
        auto city = std::make_shared<CityRegional>();
        city->m_station = Station(id);
        city->m_longLat = city->m_station.GetLongLat();
        city->SetName(city->m_station.m_name.substr(0, 14));
        config.m_regionalCities.push_back(city);
    }
    // Regional cities are sorted and the travel cities reset before the completeness check, which
    // must pass for the locale to be used.
    config.SortRegionalCities();
    config.ResetTravelCities();
    ASSERT_TRUE(config.IsComplete());
    // Hashing after every change makes the seeded locale count as saved, while m_localeChanged
    // makes the next frame refresh for it.
    MarkSaved();
    simulator->m_localeChanged = true;
}

void ConfigurationWindowTest::MarkSaved()
{
    // Writes the present configuration's hash into the saved-locale hash, so a comparison of the
    // two finds no unsaved change.
    simulator->m_config.Hash(simulator->m_savedLocaleHash.data());
}

void ConfigurationWindowTest::OnlySection(const std::string& label)
{
    // Every listed section whose label differs is closed; a label not in this list closes all
    // four.
    for (const char* section : {"Local", "Regional", "Travel Cities", "Radar"})
        gui->SetSectionOpen(section, label == section);
}

Frame ConfigurationWindowTest::Screenshot(const std::string& name)
{
    return ReadWindow(simulator->m_renderWidth, simulator->m_renderHeight, "frame_config_" + name + ".png");
}

void ConfigurationWindowTest::OpenSegmentList()
{
    auto flavor = std::make_shared<Flavor>();
    flavor->m_name[0] = 'A';
    // The profile holds only this flavor, which is why it is row 0 of the combo below.
    simulator->m_profile.m_flavors = {flavor};
    gui->SetSectionOpen("Flavors", true);
    gui->Frames(2);
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Flavor", 0, NameComboRowId /* A */));
    gui->SetSectionOpen("Add a segment", true);
    gui->Frame();
}

Frame ConfigurationWindowTest::ShowSegmentPreview(int kind, const std::string& name)
{
    // at() throws for a kind outside the prototype list.
    const std::string entry = SegmentPrototypes().at(kind)->GetName();
    // EXPECT rather than ASSERT, so a screenshot is still taken and saved when the click fails.
    EXPECT_TRUE(gui->ClickId(gui->IndexedItemId("AvailSegsList", kind, entry)));
    gui->Frame();
    return Screenshot(name);
}

void ConfigurationWindowTest::ExpectPreviewDrawnAfresh(int kind, const std::string& name)
{
    const Frame shown = ShowSegmentPreview(kind, name + "_after");
    // The cached previews are dropped and a frame drawn between, so the second capture must come
    // from a new drawing. The two pictures are compared pixel for pixel on their RGBA data.
    simulator->DropSegmentPreviews(kind);
    gui->Frame();
    const Frame fresh = ShowSegmentPreview(kind, name + "_fresh");
    EXPECT_TRUE(shown.rgba == fresh.rgba);
}

} // namespace apptest
