// The station finder of the configuration window against the loopback data
// server, which answers the capability requests: a current-conditions city
// takes the station chosen in "Nearby observing stations", "Redownload"
// keeps the capability letters after a simulation start left metrics mode,
// a finder waits for another finder's download of its stations, the
// latest-observations rows are selected, searched for together and moved,
// and the Flavors section's previews follow the observation cities' edits.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/GuiWidgets.h"
#include "feeds/LoopbackEnvironment.h"
#include "FeedReplies.h"
#include "presentation/SegmentFactory.h"
#include "support/ConfigurationFixture.h"
#include "support/MemoryLog.h"

using namespace std::chrono_literals;

namespace
{

constexpr const char* FinderTitle = "Nearby observing stations";

// What the server says each station reports: everything for Des Moines'
// airport, no data for Ames, conditions and temperature for the rest.
uint16_t CapabilitiesOf(const std::string& station)
{
    if (station == "KDSM")
        return 0x00FF;
    if (station == "KAMW")
        return 0x0100;
    return 0x0042;
}

class StationFinderTest : public apptest::ConfigurationWindowTest
{
protected:
    void SetUp() override
    {
        LoopbackEnvironment::Server().AddRoute(
            "metarList", testsupport::ObservationRoute([this](const testsupport::ObservationQuery& query,
                                                              const testsupport::DataRequest&) {
                std::vector<uint16_t> words;
                for (const std::string& station : query.stations)
                    words.push_back(CapabilitiesOf(station));
                std::unique_lock<std::mutex> lock(m_mutex);
                m_metricsAsked.push_back(query.metrics);
                m_released.wait(lock, [this] { return !m_holding; });
                return testsupport::Ok(testsupport::MetricsReply(words));
            }));
        ConfigurationWindowTest::SetUp();
    }

    void TearDown() override
    {
        Hold(false);
        ConfigurationWindowTest::TearDown();
        WeatherReport::MetricsMode = false;
    }

    StationSearch& HomeSearch() { return *simulator->m_stationSearches.at(&simulator->m_config.m_home.m_longLat); }

    // Frames until the finder's reports are in.
    void WaitForReports()
    {
        ASSERT_TRUE(apptest::WaitFor(
            [&] {
                gui->Frame();
                return HomeSearch().ready.load();
            },
            30s));
        gui->Frame();
    }

    std::vector<bool> MetricsAsked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_metricsAsked;
    }

    // While held, the server answers no capability request.
    void Hold(bool holding)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_holding = holding;
        }
        m_released.notify_all();
    }

    // Whether the finder lists stations in its last frame.
    bool ListsStations() const
    {
        const ImGuiWindow* list = gui->FindWindow("obschild");
        return list != nullptr && list->Active;
    }

    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
    std::vector<bool> m_metricsAsked;
};

} // namespace

TEST_F(StationFinderTest, CurrentConditionsCityTakesTheChosenStation)
{
    SeedCompleteLocale();
    CityCC& primary = simulator->m_config.m_ccPrimary;
    primary.m_station = ASOSInfo();
    primary.SetName("");
    primary.m_longLat = glm::vec2(0.0f, 0.0f);
    OnlySection("Local");
    gui->Frames(2);

    ASSERT_TRUE(gui->Click("cccities", {"...##cccitypick"}));
    ASSERT_TRUE(gui->PopupOpen(FinderTitle));
    WaitForReports();
    Screenshot("stations");
    const StationSearch& search = HomeSearch();
    ASSERT_FALSE(search.results.empty());
    EXPECT_EQ(search.results.front().first->m_id, "KDSM");
    ASSERT_EQ(MetricsAsked().size(), 1u);
    EXPECT_TRUE(MetricsAsked().front());
    EXPECT_EQ(simulator->m_stationReports.at("KDSM")->report.m_stationFlags, 0x00FF);
    EXPECT_EQ(simulator->m_stationReports.at("KAMW")->report.m_noData, 1);

    ASSERT_TRUE(gui->Click("obschild", {"KDSM"}));
    ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));
    EXPECT_FALSE(gui->PopupOpen(FinderTitle));
    EXPECT_EQ(primary.m_station.m_id, "KDSM");
    EXPECT_EQ(primary.m_longLat, primary.m_station.GetLongLat());
    EXPECT_EQ(primary.NameText(), primary.m_station.m_name.substr(0, 18));
    EXPECT_TRUE(primary.m_report.IsExpired());
    EXPECT_FALSE(simulator->IsSectionIncomplete(&primary));

    // A simulation start leaves metrics mode; "Redownload" asks for the
    // capabilities again all the same, and the letters stay.
    WeatherReport::MetricsMode = false;
    ASSERT_TRUE(gui->Click("cccities", {"...##cccitypick"}));
    ASSERT_TRUE(HomeSearch().ready.load());
    ASSERT_TRUE(gui->Click(FinderTitle, {"Redownload"}));
    WaitForReports();
    ASSERT_EQ(MetricsAsked().size(), 2u);
    EXPECT_TRUE(MetricsAsked().back());
    EXPECT_EQ(simulator->m_stationReports.at("KDSM")->report.m_stationFlags, 0x00FF);
    EXPECT_FALSE(simulator->m_stationReports.at("KDSM")->report.IsBadData());
    ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));
}

TEST_F(StationFinderTest, LatestObservationRowsAreSelectedSearchedAndMoved)
{
    SeedCompleteLocale();
    std::array<CityASOS*, ObservationCityCount>& cities = simulator->m_config.m_obsCities;
    OnlySection("Local");
    gui->Frames(2);
    const auto row = [&](int index) { return gui->IndexedItemId("locitieslb", index, cities[index]->m_name); };

    // Row 2, then Shift-click row 5: rows 2 to 5.
    ASSERT_TRUE(gui->ClickId(row(1)));
    ASSERT_TRUE(gui->ClickId(row(4), [](ImGuiIO& io) { io.KeyShift = true; }));
    ASSERT_NE(gui->FindWindow("locityedit"), nullptr);
    ASSERT_TRUE(gui->Click("locityedit", {"Find ASOS IDs...##findlo"}));
    ASSERT_TRUE(gui->PopupOpen(FinderTitle));
    WaitForReports();
    const StationSearch& search = HomeSearch();
    ASSERT_GE(search.results.size(), 6u);

    // Four stations at most: a fifth click is refused.
    std::vector<std::string> chosen;
    for (size_t i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(gui->Click("obschild", {search.results[i].first->m_id}));
        if (i < 4)
            chosen.push_back(search.results[i].first->m_id);
    }
    EXPECT_EQ(search.selectedCount, 4);
    const std::string untouched = cities[0]->m_station.m_id;
    const std::string sixth = cities[5]->m_station.m_id;
    ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(cities[i + 1]->m_station.m_id, chosen[i]) << i;
    EXPECT_EQ(cities[0]->m_station.m_id, untouched);
    EXPECT_EQ(cities[5]->m_station.m_id, sixth);

    // One row: the first cannot move up; down swaps it with the second, and
    // the edit area follows the moved city.
    ASSERT_TRUE(gui->ClickId(row(0)));
    CityASOS* first = cities[0];
    CityASOS* second = cities[1];
    const ImTextureID arrow = reinterpret_cast<ImTextureID>(simulator->m_textures.arrow->GetHandle());
    ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("locityedit", "up", arrow)));
    EXPECT_EQ(cities[0], first);
    ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("locityedit", "down", arrow)));
    EXPECT_EQ(cities[0], second);
    EXPECT_EQ(cities[1], first);
    // The identifier field now edits the moved city's station.
    ASSERT_TRUE(gui->Type("locityedit", {"ASOS ID##lo"}, "kotm"));
    EXPECT_EQ(first->m_station.m_id, "KOTM");
    EXPECT_NE(second->m_station.m_id, "KOTM");
    Screenshot("latest_observations");
}

// Ctrl with Shift adds a range to the rows already selected: the search is
// for every selected row, and the rows keep their count as they are
// unselected one by one.
TEST_F(StationFinderTest, ARangeAddedToSelectedLatestObservationRows)
{
    SeedCompleteLocale();
    std::array<CityASOS*, ObservationCityCount>& cities = simulator->m_config.m_obsCities;
    OnlySection("Local");
    gui->Frames(2);
    const auto row = [&](int index) { return gui->IndexedItemId("locitieslb", index, cities[index]->m_name); };
    const auto ctrl = [](ImGuiIO& io) { io.KeyCtrl = true; };
    const auto ctrlShift = [](ImGuiIO& io) {
        io.KeyCtrl = true;
        io.KeyShift = true;
    };
    // Row 1 alone, whatever an earlier test left selected; then none.
    ASSERT_TRUE(gui->ClickId(row(1)));
    ASSERT_TRUE(gui->ClickId(row(0)));
    ASSERT_TRUE(gui->ClickId(row(0), ctrl));

    // Rows 1 and 5, then rows 5 to 6 added: three rows.
    ASSERT_TRUE(gui->ClickId(row(1), ctrl));
    ASSERT_TRUE(gui->ClickId(row(5), ctrl));
    ASSERT_TRUE(gui->ClickId(row(6), ctrlShift));
    ASSERT_TRUE(gui->Click("locityedit", {"Find ASOS IDs...##findlo"}));
    ASSERT_TRUE(gui->PopupOpen(FinderTitle));
    WaitForReports();
    const StationSearch& search = HomeSearch();
    ASSERT_GE(search.results.size(), 4u);
    std::vector<std::string> chosen;
    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(gui->Click("obschild", {search.results[i].first->m_id}));
        if (i < 3)
            chosen.push_back(search.results[i].first->m_id);
    }
    EXPECT_EQ(search.selectedCount, 3);
    std::vector<std::string> before;
    for (const CityASOS* city : cities)
        before.push_back(city->m_station.m_id);
    ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));
    const std::map<int, std::string> given{{1, chosen[0]}, {5, chosen[1]}, {6, chosen[2]}};
    for (int i = 0; i < static_cast<int>(ObservationCityCount); ++i)
    {
        const auto found = given.find(i);
        EXPECT_EQ(cities[i]->m_station.m_id, found != given.end() ? found->second : before[i]) << i;
    }

    // Each of the three unselected, then row 3 alone: its fields edit it.
    for (int index : {1, 5, 6, 3})
        ASSERT_TRUE(gui->ClickId(row(index), ctrl));
    ASSERT_TRUE(gui->Type("locityedit", {"Name##lo"}, "Pella"));
    EXPECT_STREQ(cities[3]->m_name, "Pella");
}

// The two observation-city sub-sections share the home's search. After the
// home moves and one of them searches there, the other searches again when
// the home comes back: a finder always lists the stations near the home as
// it is now. The finder stands beside the button that opened it.
TEST_F(StationFinderTest, SharedSearchFollowsTheHomeAndStandsBesideItsButton)
{
    const glm::vec2 chicago{-87.6298f, 41.8781f};
    SeedCompleteLocale();
    glm::vec2& home = simulator->m_config.m_home.m_longLat;
    const std::array<CityASOS*, ObservationCityCount>& cities = simulator->m_config.m_obsCities;
    OnlySection("Local");
    gui->Frames(2);
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("locitieslb", 0, cities[0]->m_name)));

    const auto search = [&](const std::string& window, const std::string& button) {
        ASSERT_TRUE(gui->Click(window, {button}));
        ASSERT_TRUE(gui->PopupOpen(FinderTitle));
        WaitForReports();
    };
    const auto nearest = [&] { return HomeSearch().results.front().first->m_id; };

    search("locityedit", "...##locitypick");
    EXPECT_EQ(nearest(), "KDSM");
    ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));

    home = chicago;
    gui->Frames(2);
    search("cccities", "...##cccitypick");
    EXPECT_EQ(HomeSearch().position, chicago);
    const std::string chicagoNearest = nearest();
    EXPECT_NE(chicagoNearest, "KDSM");

    // Beside its button, not at the window's corner.
    const ImGuiWindow* popup = gui->FindWindow(FinderTitle);
    ASSERT_NE(popup, nullptr);
    const glm::vec2 buttonMin = simulator->m_stationFinderButtonMin;
    const glm::vec2 buttonMax = simulator->m_stationFinderButtonMax;
    EXPECT_GT(buttonMin.y, 0.0f);
    EXPECT_TRUE(popup->Pos.x >= buttonMax.x || popup->Pos.x + popup->Size.x <= buttonMin.x)
        << popup->Pos.x << " " << buttonMin.x << "-" << buttonMax.x;
    EXPECT_FLOAT_EQ(popup->Pos.y, std::min(buttonMin.y, static_cast<float>(simulator->m_renderHeight) - popup->Size.y));
    Screenshot("stations_beside_button");
    ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));

    home = apptest::DesMoines;
    gui->Frames(2);
    LogClearMemory();
    search("locityedit", "...##locitypick");
    EXPECT_EQ(HomeSearch().position, apptest::DesMoines);
    EXPECT_EQ(nearest(), "KDSM");
    EXPECT_EQ(apptest::CountLogLines("LOCitiesConfig1: reCalc has been forced"), 1u);
    ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));
}

// "Redownload" in a finder that lists no station (one far from every
// station) asks again for every report kept and closes at once. A finder
// opened while that download runs lists its stations only once it is done:
// their reports are the download thread's until then, and shown meanwhile
// they read as not downloaded.
TEST_F(StationFinderTest, AFinderWaitsForAnotherFindersDownloadOfItsStations)
{
    SeedCompleteLocale();
    OnlySection("Local");
    gui->Frames(2);
    const auto open = [&] {
        ASSERT_TRUE(gui->Click("cccities", {"...##cccitypick"}));
        ASSERT_TRUE(gui->PopupOpen(FinderTitle));
    };
    open();
    WaitForReports();
    ASSERT_TRUE(ListsStations());
    ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));

    Hold(true);
    StationSearch nothingNear;
    simulator->RedownloadStationReports(nothingNear);
    ASSERT_TRUE(apptest::WaitFor([&] { return MetricsAsked().size() == 2u; }, 30s));

    open();
    gui->Frames(3);
    EXPECT_TRUE(gui->PopupOpen(FinderTitle));
    EXPECT_FALSE(ListsStations());

    Hold(false);
    ASSERT_TRUE(apptest::WaitFor(
        [&] {
            gui->Frame();
            return ListsStations();
        },
        30s));
    EXPECT_TRUE(nothingNear.ready.load());
    EXPECT_EQ(MetricsAsked().size(), 2u);
    EXPECT_EQ(simulator->m_stationReports.at("KDSM")->report.m_stationFlags, 0x00FF);
    EXPECT_FALSE(simulator->m_stationReports.at("KDSM")->report.IsBadData());
    ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));
}

// The Flavors section's previews show the observation cities as the sections
// leave them: a station chosen for the primary current-conditions city
// expires its report, so the preview shows the backup city until the primary
// is downloaded again (and the primary's name, filled from the station when
// it was empty); an identifier typed for a latest-observations city without
// a name is what its row shows. After either, the preview chosen again is the
// one drawn afresh.
TEST_F(StationFinderTest, ObservationCityEditsRedrawTheFlavorPreviews)
{
    struct Case
    {
        const char* edit;
        int kind;
        std::function<void()> prepare;
        std::function<void()> apply;
    };
    ConfigData& config = simulator->m_config;
    const Case cases[] = {
        {"primary_station_chosen", segment_key::CurrentConditions,
         [&] {
             // A primary city without a name, shown for its current report.
             config.m_ccPrimary.SetName("");
             WeatherReport& report = config.m_ccPrimary.m_report;
             report.m_badData = false;
             report.m_expiresAt = std::chrono::system_clock::now() + 1h;
             report.m_observedAt = std::chrono::system_clock::now() - 10min;
             report.m_temperature = 20.0;
         },
         [&] {
             ASSERT_TRUE(gui->Click("cccities", {"...##cccitypick"}));
             WaitForReports();
             ASSERT_TRUE(gui->Click("obschild", {"KDSM"}));
             ASSERT_TRUE(gui->Click(FinderTitle, {"Done"}));
             ASSERT_EQ(config.m_ccPrimary.m_station.m_id, "KDSM");
         }},
        {"unnamed_city_identifier_typed", segment_key::LatestObservations,
         [&] {
             config.m_obsCities[0]->SetName("");
             config.m_obsCities[0]->m_station = ASOSInfo();
         },
         [&] {
             // The rows' selection outlives a window: a click on the second
             // row leaves none selected or only it, whatever came before.
             ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("locitieslb", 1, config.m_obsCities[1]->m_name)));
             ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("locitieslb", 0, "<Not Configured>")));
             ASSERT_TRUE(gui->Type("locityedit", {"ASOS ID##lo"}, "KXYZ"));
             ASSERT_EQ(config.m_obsCities[0]->m_station.m_id, "KXYZ");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edit);
        SeedCompleteLocale();
        c.prepare();
        MarkSaved();
        // The Local section above would push the preview out of the window.
        OnlySection("");
        OpenSegmentList();
        const std::string artefact = std::string("observation_preview_") + c.edit;
        ShowSegmentPreview(c.kind, artefact + "_before");
        OnlySection("Local");
        gui->Frames(2);
        c.apply();
        OnlySection("");
        gui->Frame();
        ExpectPreviewDrawnAfresh(c.kind, artefact);
    }
}
