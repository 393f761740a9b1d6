// The configuration window in this process under the virtual X server,
// driven through Dear ImGui as a user would: each locale section drawn over a
// seeded locale (frame_config_*.png test artefacts), edits that change the
// locale and its fingerprint, the incomplete marks and the question before
// running, the city finder, and the locale file workflow of the File menu.
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <zephra/BuildSettings.h>

#include "app/ProfileFile.h"
#include "app/Simulator.h"
#include "feeds/HMACArchive.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "presentation/Flavor.h"
#include "presentation/Segment.h"
#include "presentation/SegmentFactory.h"
#include "support/ConfigurationFixture.h"
#include "support/GuiDriver.h"
#include "support/MemoryLog.h"
#include "support/ProgramRun.h"
#include "support/WindowCapture.h"

using namespace std::chrono_literals;

using apptest::ConfigurationWindowTest;

namespace
{

const RGBAColor IncompleteHeader{166, 166, 0, 255};
const RGBAColor IncompleteRowText{191, 191, 0, 255};
const glm::vec2 AtSea{-60.0f, 30.0f};
const glm::vec2 DesMoines = apptest::DesMoines;

// A profile.dat that is not genuine, in the program's folder before it starts.
class DamagedProfileWindowTest : public ConfigurationWindowTest
{
protected:
    DamagedProfileWindowTest() { apptest::WriteBytes(directory.File("profile.dat"), Damaged()); }

    static std::vector<uint8_t> Damaged() { return std::vector<uint8_t>(100, 0x5A); }
};

} // namespace

// The first thing the window shows: why the profile could not be read, that
// the defaults are in use, and where the unreadable file is kept (already
// there); the locale's question waits until it is closed.
TEST_F(DamagedProfileWindowTest, AnUnreadableProfileIsToldBeforeAnythingElse)
{
    const std::string path = directory.File("profile.dat");
    const std::string& notice = simulator->m_profileNotice;
    EXPECT_NE(notice.find("File " + path + " is corrupted"), std::string::npos) << notice;
    EXPECT_NE(notice.find("default settings are in use"), std::string::npos) << notice;
    EXPECT_NE(notice.find("kept as " + path + ".bak"), std::string::npos) << notice;
    EXPECT_EQ(apptest::ReadBytes(path + ".bak"), Damaged());

    simulator->m_config.m_loadError = "No path set for default locale";
    gui->Frames(2);
    EXPECT_TRUE(gui->PopupOpen("Failure reading profile.dat"));
    EXPECT_FALSE(gui->PopupOpen("Failure reading Locale file"));
    Screenshot("damaged_profile_notice");

    ASSERT_TRUE(gui->Click("Failure reading profile.dat", {"OK##profileread"}));
    gui->Frames(2);
    EXPECT_FALSE(gui->PopupOpen("Failure reading profile.dat"));
    EXPECT_TRUE(gui->PopupOpen("Failure reading Locale file"));
}

TEST_F(ConfigurationWindowTest, SectionsOfACompleteLocale)
{
    SeedCompleteLocale();
    gui->Frame();
    EXPECT_FALSE(simulator->HomeOutOfCoverage());
    EXPECT_TRUE(simulator->m_incomplete.empty());
    for (const char* section : {"Local", "Regional", "Travel Cities", "Radar"})
    {
        OnlySection(section);
        gui->Frames(3);
        std::string name = section;
        std::replace(name.begin(), name.end(), ' ', '_');
        const apptest::Frame frame = Screenshot(name);
        EXPECT_EQ(frame.CountColor(IncompleteHeader), 0u) << section;
    }
    // Drawing every section, the home city's first frame included, changed
    // nothing: the codes derived from the position are the seeded ones.
    EXPECT_FALSE(simulator->LocaleChanged());
    EXPECT_EQ(apptest::CountLogLines("Home city data invalidated"), 0u);
}

TEST_F(ConfigurationWindowTest, EditsChangeTheLocaleAndItsFingerprint)
{
    SeedCompleteLocale();
    OnlySection("Local");
    gui->Frames(2);
    ASSERT_FALSE(simulator->LocaleChanged());

    ASSERT_TRUE(gui->Type("Configuration", {"Extended Forecast title"}, "Iowa Weather"));
    EXPECT_STREQ(simulator->m_config.m_extendedForecastTitle, "Iowa Weather");
    EXPECT_TRUE(simulator->LocaleChanged());

    // A shorter name over a longer one leaves nothing behind it: the same
    // name set directly gives the same fingerprint.
    ASSERT_TRUE(gui->Type("cccities", {"Name##cc"}, "DSM"));
    EXPECT_STREQ(simulator->m_config.m_ccPrimary.m_name, "DSM");
    std::array<uint8_t, 32> typed{};
    simulator->m_config.Hash(typed.data());
    simulator->m_config.m_ccPrimary.SetName("DSM");
    std::array<uint8_t, 32> set{};
    simulator->m_config.Hash(set.data());
    EXPECT_EQ(typed, set);
    EXPECT_TRUE(simulator->m_previewsStale);

    // Typed positions out of range stop at the range's ends.
    ASSERT_TRUE(gui->Type("cccities", {"Longitude"}, "-150"));
    ASSERT_TRUE(gui->Type("cccities", {"Latitude"}, "60"));
    EXPECT_FLOAT_EQ(simulator->m_config.m_ccPrimary.m_longLat.x, -126.0f);
    EXPECT_FLOAT_EQ(simulator->m_config.m_ccPrimary.m_longLat.y, 50.0f);
    Screenshot("local_edited");
}

// A position typed as an operation on the field's text that makes no number
// ("*1e39" on 0.000 is zero times infinity, which a clamp keeps) leaves the
// position as it was: a city whose position is not set yet is at 0, 0.
TEST_F(ConfigurationWindowTest, TypedPositionsStayNumbers)
{
    SeedCompleteLocale();
    glm::vec2& position = simulator->m_config.m_ccPrimary.m_longLat;
    OnlySection("Local");
    gui->Frames(2);

    const struct
    {
        const char* field;
        float glm::vec2::*axis;
    } fields[] = {{"Longitude", &glm::vec2::x}, {"Latitude", &glm::vec2::y}};
    for (const auto& f : fields)
    {
        for (const char* text : {"*1e39", "*-1e39"})
        {
            position = glm::vec2(0.0f, 0.0f);
            gui->Frame();
            ASSERT_TRUE(gui->Type("cccities", {f.field}, text));
            gui->Frame();
            EXPECT_EQ(position.*f.axis, 0.0f) << f.field << " " << text;
        }
    }
}

TEST_F(ConfigurationWindowTest, IncompleteLocaleIsMarkedAndAskedAboutBeforeRunning)
{
    SeedCompleteLocale();
    ConfigData& config = simulator->m_config;
    config.m_travelCities.pop_back();
    config.m_obsCities[2]->m_station = ASOSInfo();
    OnlySection("Local");
    gui->SetSectionOpen("Travel Cities", true);
    gui->Frames(3);
    EXPECT_TRUE(simulator->IsSectionIncomplete(&config.m_home));
    EXPECT_TRUE(simulator->IsSectionIncomplete(&config.m_obsCities));
    EXPECT_TRUE(simulator->IsSectionIncomplete(config.m_obsCities[2]));
    EXPECT_TRUE(simulator->IsSectionIncomplete(&config.m_travelCities));
    const apptest::Frame marked = Screenshot("incomplete");
    // The "Local" and "Travel Cities" headers, and the row of the city.
    EXPECT_GT(marked.CountColor(IncompleteHeader), 1000u);
    EXPECT_GT(marked.CountColor(IncompleteRowText), 10u);

    // With every section closed "Run Simulation" is in view.
    OnlySection("");
    gui->Frame();
    ASSERT_TRUE(gui->Click("Configuration", {"Run Simulation"}));
    EXPECT_TRUE(gui->PopupOpen("Locale is not fully configured"));
    // A start shows as the loading state of the simulation driver.
    EXPECT_EQ(simulator->m_state, AppState::Configuration);
    gui->Frame();
    Screenshot("run_question");
    ASSERT_TRUE(gui->Click("Locale is not fully configured", {"Yes"}));
    EXPECT_EQ(simulator->m_state, AppState::LoadingSimulation);
    EXPECT_FALSE(gui->PopupOpen("Locale is not fully configured"));
    simulator->m_state = AppState::Configuration;

    // A complete locale runs at once.
    config.ResetTravelCities();
    config.m_obsCities[2]->m_station = Station("KDSM");
    ASSERT_TRUE(gui->Click("Configuration", {"Run Simulation"}));
    EXPECT_FALSE(gui->PopupOpen("Locale is not fully configured"));
    EXPECT_EQ(simulator->m_state, AppState::LoadingSimulation);
}

// A question open while the window becomes smaller (full screen left with
// Escape, or the window manager's doing) moves into the window: left where it
// showed first, its buttons or its close box lay outside the window, out of
// reach, while it kept the rest of the window from the user.
TEST_F(ConfigurationWindowTest, AnOpenQuestionStaysInAWindowMadeSmaller)
{
    struct Case
    {
        const char* title;
        const char* opener;
        const char* closer;
        const char* artefact;
    };
    const Case cases[] = {
        {"Locale is not fully configured", "Run Simulation", "No", "run"},
        // Half the window's size, closed by its close box alone.
        {"Past supporters", "Past supporters...", "#CLOSE", "supporters"},
    };
    SeedCompleteLocale();
    simulator->m_config.m_travelCities.pop_back();
    OnlySection("");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        ResizeWindow(1600, 1200);
        gui->Frame();
        ASSERT_TRUE(gui->Click("Configuration", {c.opener}));
        gui->Frames(2);
        ASSERT_TRUE(gui->PopupOpen(c.title));

        ResizeWindow(640, 480);
        gui->Frames(2);
        const ImGuiWindow* question = gui->FindWindow(c.title);
        ASSERT_NE(question, nullptr);
        EXPECT_GE(question->Pos.x, 0.0f);
        EXPECT_GE(question->Pos.y, 0.0f);
        EXPECT_LE(question->Pos.x + question->Size.x, 640.0f);
        EXPECT_LE(question->Pos.y + question->Size.y, 480.0f);
        Screenshot(std::string("question_in_smaller_window_") + c.artefact);
        ASSERT_TRUE(gui->Click(c.title, {c.closer}));
        gui->Frame();
        EXPECT_FALSE(gui->PopupOpen(c.title));
    }
}

TEST_F(ConfigurationWindowTest, HomeOutOfCoverageDisablesTheGatedSections)
{
    SeedCompleteLocale();
    simulator->m_config.m_home.m_longLat = AtSea;
    simulator->m_localeChanged = true;
    OnlySection("Local");
    gui->Frames(3);
    EXPECT_TRUE(simulator->HomeOutOfCoverage());
    EXPECT_EQ(apptest::CountLogLines("could not find zone"), 1u);
    EXPECT_EQ(apptest::CountLogLines("could not find fips"), 1u);
    Screenshot("out_of_coverage");

    OnlySection("");
    gui->Frame();
    ASSERT_TRUE(gui->Click("Configuration", {"Run Simulation"}));
    EXPECT_EQ(simulator->m_state, AppState::Configuration);
    ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "Simulation"}));
    ASSERT_TRUE(gui->Click("##Menu_00", {"Run Simulation"}));
    EXPECT_EQ(simulator->m_state, AppState::Configuration);
    // A disabled header cannot be opened.
    gui->SetSectionOpen("Regional", true);
    ASSERT_TRUE(gui->Click("Configuration", {"Regional"}));
    EXPECT_EQ(gui->FindWindow("regcities"), nullptr);
}

// With "Manual Edit" on, a home moved out of coverage and back is no dead
// end: the coverage follows the position, typed codes or not, also after the
// locale was read again while the home was out.
TEST_F(ConfigurationWindowTest, ManualEditHomeMovedOutOfCoverageAndBack)
{
    SeedCompleteLocale();
    CityHome& home = simulator->m_config.m_home;
    const std::string state = home.m_state;
    OnlySection("Local");
    gui->Frames(2);
    ASSERT_TRUE(gui->Click("hcinfo", {"Manual Edit"}));
    ASSERT_EQ(home.m_manualEdit, 1);

    ASSERT_TRUE(gui->Type("hclonglat", {"Longitude"}, "-70"));
    ASSERT_TRUE(gui->Type("hclonglat", {"Latitude"}, "30"));
    gui->Frame();
    ASSERT_EQ(simulator->FindZone(home.m_longLat), nullptr);
    EXPECT_TRUE(simulator->HomeOutOfCoverage());
    // As after the next read of the locale.
    simulator->m_localeChanged = true;
    gui->Frames(2);
    EXPECT_TRUE(simulator->HomeOutOfCoverage());
    Screenshot("manual_edit_out_of_coverage");

    ASSERT_TRUE(gui->Type("hclonglat", {"Longitude"}, "-93.6091"));
    ASSERT_TRUE(gui->Type("hclonglat", {"Latitude"}, "41.6005"));
    gui->Frame();
    EXPECT_FALSE(simulator->HomeOutOfCoverage());
    EXPECT_EQ(home.m_manualEdit, 1);
    EXPECT_EQ(home.m_state, state);
    ASSERT_NE(gui->FindWindow("hcinfo"), nullptr);
    ASSERT_TRUE(gui->Click("hcinfo", {"Manual Edit"}));
    EXPECT_EQ(home.m_manualEdit, 0);
    Screenshot("manual_edit_back_in_coverage");
    OnlySection("");
    gui->Frame();
    ASSERT_TRUE(gui->Click("Configuration", {"Run Simulation"}));
    EXPECT_EQ(simulator->m_state, AppState::LoadingSimulation);
}

TEST_F(ConfigurationWindowTest, FindCityByZipSetsTheHomeCityAndItsCodes)
{
    simulator->m_config.m_regionalMapOffset = glm::ivec2(5, 6);
    simulator->m_config.m_radarMapOffset = glm::ivec2(7, 8);
    OnlySection("Local");
    gui->Frames(2);
    EXPECT_TRUE(simulator->HomeOutOfCoverage());
    // A default locale's codes never matched its digest: they were
    // invalidated on the section's first frame.
    const size_t invalidated = apptest::CountLogLines("Home city data invalidated");
    ASSERT_TRUE(gui->Click("hclonglat", {"Find Long/Lat by Zip..."}));
    ASSERT_TRUE(gui->PopupOpen("Find City"));
    ASSERT_TRUE(gui->Type("Find City", {"Zip code"}, "50309"));
    gui->Frame();
    Screenshot("find_city");
    const std::vector<const CityDBInfo*> found = FindCities(simulator->m_citiesByZip, "50309", "", true);
    ASSERT_FALSE(found.empty());
    ASSERT_TRUE(gui->Click("##header", {found.front()->m_name + "##0"}));
    EXPECT_FALSE(gui->PopupOpen("Find City"));

    const CityHome& home = simulator->m_config.m_home;
    EXPECT_EQ(home.m_longLat, glm::vec2(found.front()->m_longitude, found.front()->m_latitude));
    EXPECT_EQ(simulator->m_config.m_regionalMapOffset, glm::ivec2(0, 0));
    EXPECT_EQ(simulator->m_config.m_radarMapOffset, glm::ivec2(0, 0));
    EXPECT_EQ(home.m_state, "IA");
    EXPECT_EQ(home.m_cwa, "DMX");
    EXPECT_EQ(home.m_zone.size(), 3u);
    EXPECT_EQ(home.m_fips.size(), 3u);
    EXPECT_FALSE(simulator->HomeOutOfCoverage());
    // The new codes are noticed on the next frame: the old place's data goes.
    gui->Frame();
    EXPECT_EQ(apptest::CountLogLines("Home city data invalidated"), invalidated + 1);
    EXPECT_TRUE(home.m_zoneForecast.IsExpired());
}

// The extended forecast is the forecast of the home city's position, not of
// its codes: a city found elsewhere that keeps the codes (the same zone and
// county, or codes typed by hand) must not play the old place's forecast.
// The same city found again keeps it.
TEST_F(ConfigurationWindowTest, ACityFoundElsewhereDropsTheExtendedForecastOfTheOldPlace)
{
    struct Case
    {
        const char* name;
        bool manualEdit;
        const char* zip;
        bool dropped;
    };
    const Case cases[] = {
        {"same zone and county", false, "50021", true}, // Ankeny, north of Des Moines
        {"typed codes", true, "60601", true},          // Chicago
        {"the same city again", false, "50309", false},
    };
    SeedCompleteLocale();
    CityHome& home = simulator->m_config.m_home;
    OnlySection("Local");
    gui->Frames(2);
    const auto pick = [&](const char* zip) {
        const std::vector<const CityDBInfo*> found = FindCities(simulator->m_citiesByZip, zip, "", true);
        ASSERT_FALSE(found.empty()) << zip;
        ASSERT_TRUE(gui->Click("hclonglat", {"Find Long/Lat by Zip..."}));
        ASSERT_TRUE(gui->Type("Find City", {"Zip code"}, zip));
        gui->Frame();
        ASSERT_TRUE(gui->Click("##header", {found.front()->m_name + "##0"}));
        gui->Frames(2);
        ASSERT_EQ(home.m_longLat, glm::vec2(found.front()->m_longitude, found.front()->m_latitude));
    };
    pick("50309");
    const std::string codes = home.m_state + home.m_cwa + home.m_zone + home.m_fips;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if ((home.m_manualEdit != 0) != c.manualEdit)
        {
            ASSERT_TRUE(gui->Click("hcinfo", {"Manual Edit"}));
        }
        WeatherForecast& forecast = home.m_forecast;
        forecast.m_days.assign(7, WeatherForecast::ForecastInfo{});
        forecast.m_badData = false;
        forecast.downloadAt = std::chrono::system_clock::now();
        forecast.m_expiresAt = forecast.downloadAt + 1h;
        ASSERT_FALSE(forecast.NeedsUpdate());

        pick(c.zip);
        ASSERT_EQ(home.m_state + home.m_cwa + home.m_zone + home.m_fips, codes);
        EXPECT_EQ(forecast.NeedsUpdate(), c.dropped);
        EXPECT_EQ(forecast.IsBadData(), c.dropped);
        if (c.manualEdit)
        {
            ASSERT_TRUE(gui->Click("hcinfo", {"Manual Edit"}));
        }
        pick("50309");
    }
}

// The regional map is drawn again half a second after the home city moved,
// also when the Local section was closed meanwhile (to reach the Regional
// section below it): the regional list marks its cities on the new map.
TEST_F(ConfigurationWindowTest, TheRegionalMapFollowsAHomeFoundJustBeforeTheLocalSectionCloses)
{
    SeedCompleteLocale();
    const std::shared_ptr<CityRegional> ames = simulator->m_config.m_regionalCities.front();
    gui->SetSectionOpen("Local", true);
    gui->SetSectionOpen("Regional", true);
    gui->Frames(2);
    ASSERT_TRUE(simulator->RegionalCityOnMap(*ames));

    const std::vector<const CityDBInfo*> found = FindCities(simulator->m_citiesByZip, "80202", "", true);
    ASSERT_FALSE(found.empty());
    ASSERT_TRUE(gui->Click("hclonglat", {"Find Long/Lat by Zip..."}));
    ASSERT_TRUE(gui->Type("Find City", {"Zip code"}, "80202"));
    gui->Frame();
    ASSERT_TRUE(gui->Click("##header", {found.front()->m_name + "##0"}));
    ASSERT_EQ(simulator->m_config.m_home.m_state, "CO");
    gui->SetSectionOpen("Local", false);
    gui->Frames(50);
    EXPECT_FALSE(simulator->RegionalCityOnMap(*ames));
    Screenshot("regional_after_home_moved");
}

TEST_F(ConfigurationWindowTest, LocaleFilesThroughTheFileMenu)
{
    namespace fs = std::filesystem;
    const std::string original = directory.File("desmoines.zqx");
    SeedCompleteLocale();
    ASSERT_TRUE(SaveHMACArchive<ConfigData>(original, simulator->m_config, BuildSettings::SeedLocaleFile).success);
    // Start over from the default locale, as after a start without a locale.
    {
        const ConfigData fresh;
        simulator->m_config = fresh;
    }
    MarkSaved();
    simulator->m_localeChanged = true;
    gui->Frames(2);

    const auto menu = [&](const std::string& item) {
        ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "File"}));
        ASSERT_TRUE(gui->Click("##Menu_00", {item}));
    };

    // Open: nothing is changed, so the dialog opens at once.
    menu("Open Locale...");
    ASSERT_TRUE(gui->PopupOpen("Open Locale"));
    ASSERT_TRUE(gui->Type("Open Locale", {"Path"}, original));
    ASSERT_TRUE(gui->Click("Open Locale", {"OK##loadfile"}));
    gui->Frame();
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, original);
    EXPECT_EQ(simulator->m_config.m_home.m_longLat, DesMoines);
    EXPECT_FALSE(simulator->LocaleChanged());
    EXPECT_FALSE(simulator->HomeOutOfCoverage());

    // Save As writes a copy (the extension added) and keeps the default path.
    OnlySection("Local");
    gui->Frame();
    ASSERT_TRUE(gui->Type("Configuration", {"Extended Forecast title"}, "Copy"));
    ASSERT_TRUE(simulator->LocaleChanged());
    const std::string copy = directory.File("copy");
    menu("Save Locale As..");
    ASSERT_TRUE(gui->Type("Save Locale", {"Path"}, copy));
    ASSERT_TRUE(gui->Click("Save Locale", {"OK##loadfile"}));
    EXPECT_TRUE(VerifyHMAC(copy + ".zqx", BuildSettings::SeedLocaleFile));
    EXPECT_FALSE(simulator->LocaleChanged());
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, original);

    // Save As over an existing file asks first; "No" writes nothing.
    const auto writtenAt = fs::last_write_time(copy + ".zqx");
    const auto sizeBefore = fs::file_size(copy + ".zqx");
    ASSERT_TRUE(gui->Type("Configuration", {"Extended Forecast title"}, "Copy two"));
    menu("Save Locale As..");
    ASSERT_TRUE(gui->Type("Save Locale", {"Path"}, copy + ".zqx"));
    ASSERT_TRUE(gui->Click("Save Locale", {"OK##loadfile"}));
    ASSERT_TRUE(gui->PopupOpen("Overwrite locale file?"));
    ASSERT_TRUE(gui->Click("Overwrite locale file?", {"No"}));
    EXPECT_EQ(fs::last_write_time(copy + ".zqx"), writtenAt);
    EXPECT_EQ(fs::file_size(copy + ".zqx"), sizeBefore);
    EXPECT_TRUE(simulator->LocaleChanged());

    // "Yes" writes over it; the locale counts as saved, its file stays.
    menu("Save Locale As..");
    ASSERT_TRUE(gui->Type("Save Locale", {"Path"}, copy + ".zqx"));
    ASSERT_TRUE(gui->Click("Save Locale", {"OK##loadfile"}));
    ASSERT_TRUE(gui->PopupOpen("Overwrite locale file?"));
    ASSERT_TRUE(gui->Click("Overwrite locale file?", {"Yes"}));
    EXPECT_FALSE(simulator->LocaleChanged());
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, original);
    ConfigData written;
    ASSERT_TRUE(LoadHMACArchive<ConfigData>(copy + ".zqx", written, BuildSettings::SeedLocaleFile).success);
    EXPECT_STREQ(written.m_extendedForecastTitle, "Copy two");
    ASSERT_TRUE(gui->Type("Configuration", {"Extended Forecast title"}, "Copy three"));
    ASSERT_TRUE(simulator->LocaleChanged());

    // New with changes asks first; "No" still opens the dialog, and the new
    // default locale counts as changed until it is saved.
    menu("New Locale");
    ASSERT_TRUE(gui->PopupOpen("Save changes?"));
    gui->Frame();
    Screenshot("save_changes");
    ASSERT_TRUE(gui->Click("Save changes?", {"No"}));
    ASSERT_TRUE(gui->PopupOpen("Specify save path for new locale file"));
    const std::string fresh = directory.File("fresh.zqx");
    ASSERT_TRUE(gui->Type("Specify save path for new locale file", {"Path"}, fresh));
    ASSERT_TRUE(gui->Click("Specify save path for new locale file", {"OK##loadfile"}));
    gui->Frame();
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, fresh);
    EXPECT_EQ(simulator->m_config.m_home.m_longLat, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(simulator->m_config.m_travelCities.size(), TravelCityCount);
    EXPECT_TRUE(simulator->LocaleChanged());
    EXPECT_FALSE(fs::exists(fresh));

    // An empty path is refused.
    menu("Save Locale As..");
    ASSERT_TRUE(gui->Type("Save Locale", {"Path"}, ""));
    ASSERT_TRUE(gui->Click("Save Locale", {"OK##loadfile"}));
    EXPECT_TRUE(gui->PopupOpen("Bad file name"));
}

// The lower display line's name of a current-conditions city is not part of
// the locale's fingerprint, so "New Locale" asks nothing after an edit of it
// alone; the locale is written to its file first, as before an open, and the
// edit is in that file rather than lost with the replaced locale.
TEST_F(ConfigurationWindowTest, ALowerLineNameEditIsWrittenBeforeANewLocale)
{
    const std::string original = directory.File("desmoines.zqx");
    SeedCompleteLocale();
    simulator->m_profile.m_defaultLocalePath = original;
    ASSERT_TRUE(SaveHMACArchive<ConfigData>(original, simulator->m_config, BuildSettings::SeedLocaleFile).success);
    OnlySection("Local");
    gui->Frames(2);
    ASSERT_TRUE(gui->Type("cccities", {"LDL Name"}, "DSM AIRPORT"));
    ASSERT_FALSE(simulator->LocaleChanged());

    ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "File"}));
    ASSERT_TRUE(gui->Click("##Menu_00", {"New Locale"}));
    EXPECT_FALSE(gui->PopupOpen("Save changes?"));
    ASSERT_TRUE(gui->PopupOpen("Specify save path for new locale file"));
    ConfigData written;
    ASSERT_TRUE(LoadHMACArchive<ConfigData>(original, written, BuildSettings::SeedLocaleFile).success);
    EXPECT_STREQ(written.m_ccPrimary.m_ldlName, "DSM AIRPORT");
}

// The Flavors section's preview of the extended forecast shows the Local
// section's title as it is: after an edit there, the preview chosen again is
// the one drawn afresh, not the picture kept from before.
TEST_F(ConfigurationWindowTest, AnExtendedForecastTitleRedrawsItsFlavorPreview)
{
    SeedCompleteLocale();
    OnlySection("");
    OpenSegmentList();
    const int kind = segment_key::ExtendedForecast;
    ShowSegmentPreview(kind, "extended_title_before");

    // The Local section above would push the preview out of the window.
    OnlySection("Local");
    gui->Frame();
    ASSERT_TRUE(gui->Type("Configuration", {"Extended Forecast title"}, "Elsewhere"));
    OnlySection("");
    gui->Frame();
    ExpectPreviewDrawnAfresh(kind, "extended_title");
}

// A locale opened from the File menu is the one the Flavors section's
// previews show: a preview chosen again after the open is drawn afresh, not
// the picture of the cities of the locale it replaced.
TEST_F(ConfigurationWindowTest, AnOpenedLocaleRedrawsTheFlavorPreviews)
{
    const std::string original = directory.File("original.zqx");
    SeedCompleteLocale();
    ASSERT_TRUE(SaveHMACArchive<ConfigData>(original, simulator->m_config, BuildSettings::SeedLocaleFile).success);
    // The locale in the window names its cities otherwise.
    ConfigData& config = simulator->m_config;
    for (const auto& city : config.m_regionalCities)
        city->SetName("Renamed " + city->NameText().substr(0, 4));
    for (const auto& city : config.m_travelCities)
        city->SetName("Renamed " + city->NameText().substr(0, 4));
    for (CityASOS* city : config.m_obsCities)
        city->SetName("Renamed " + city->NameText().substr(0, 4));
    MarkSaved();
    OnlySection("");
    OpenSegmentList();

    const int kinds[] = {segment_key::RegionalObservations, segment_key::TravelForecast,
                         segment_key::LatestObservations};
    const auto artefact = [](int kind) { return "opened_locale_" + std::to_string(kind); };
    for (const int kind : kinds)
        ShowSegmentPreview(kind, artefact(kind) + "_before");

    ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "File"}));
    ASSERT_TRUE(gui->Click("##Menu_00", {"Open Locale..."}));
    ASSERT_TRUE(gui->PopupOpen("Open Locale"));
    ASSERT_TRUE(gui->Type("Open Locale", {"Path"}, original));
    ASSERT_TRUE(gui->Click("Open Locale", {"OK##loadfile"}));
    gui->Frames(2);
    ASSERT_EQ(config.m_regionalCities.front()->NameText().rfind("Renamed", 0), std::string::npos);

    for (const int kind : kinds)
    {
        SCOPED_TRACE(kind);
        ExpectPreviewDrawnAfresh(kind, artefact(kind));
    }
}

// A locale write that fails keeps the changes unsaved, shows why, and does
// not go on to replace the locale.
TEST_F(ConfigurationWindowTest, FailedSaveKeepsTheUnsavedStateAndShowsTheError)
{
    apptest::WriteBytes(directory.File("plainfile"), {1, 2, 3});
    const std::string unwritable = directory.File("plainfile") + "/locale.zqx";
    SeedCompleteLocale();
    simulator->m_profile.m_defaultLocalePath = unwritable;
    OnlySection("Local");
    gui->Frames(2);
    ASSERT_TRUE(gui->Type("Configuration", {"Extended Forecast title"}, "Changed"));
    ASSERT_TRUE(simulator->LocaleChanged());

    ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "File"}));
    ASSERT_TRUE(gui->Click("##Menu_00", {"New Locale"}));
    ASSERT_TRUE(gui->PopupOpen("Save changes?"));
    ASSERT_TRUE(gui->Click("Save changes?", {"Yes"}));
    gui->Frame();
    EXPECT_TRUE(gui->PopupOpen("Failure writing Locale file"));
    EXPECT_FALSE(gui->PopupOpen("Specify save path for new locale file"));
    EXPECT_TRUE(simulator->LocaleChanged());
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, unwritable);
    EXPECT_STREQ(simulator->m_config.m_extendedForecastTitle, "Changed");
    Screenshot("write_failed");
    ASSERT_TRUE(gui->Click("Failure writing Locale file", {"OK##localewrite"}));
    EXPECT_FALSE(gui->PopupOpen("Failure writing Locale file"));

    // The same for a copy into a directory that cannot hold it.
    ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "File"}));
    ASSERT_TRUE(gui->Click("##Menu_00", {"Save Locale As.."}));
    ASSERT_TRUE(gui->Type("Save Locale", {"Path"}, directory.File("plainfile") + "/copy.zqx"));
    ASSERT_TRUE(gui->Click("Save Locale", {"OK##loadfile"}));
    gui->Frame();
    EXPECT_TRUE(gui->PopupOpen("Failure writing Locale file"));
    EXPECT_TRUE(simulator->LocaleChanged());
}

TEST_F(ConfigurationWindowTest, LocaleThatFailedToLoadOffersAnother)
{
    const std::string good = directory.File("good.zqx");
    SeedCompleteLocale();
    ASSERT_TRUE(SaveHMACArchive<ConfigData>(good, simulator->m_config, BuildSettings::SeedLocaleFile).success);
    apptest::WriteBytes(directory.File("broken.zqx"), std::vector<uint8_t>(100, 7));

    simulator->m_profile.m_defaultLocalePath = directory.File("broken.zqx");
    simulator->ReadLocale(directory.File("broken.zqx"));
    ASSERT_FALSE(simulator->m_config.m_loadError.empty());
    gui->Frame();
    ASSERT_TRUE(gui->PopupOpen("Failure reading Locale file"));
    gui->Frame();
    Screenshot("load_failed");

    ASSERT_TRUE(gui->Click("Failure reading Locale file", {"Load existing..."}));
    ASSERT_TRUE(gui->PopupOpen("Load Locale file"));
    ASSERT_TRUE(gui->Type("Load Locale file", {"Path"}, good));
    ASSERT_TRUE(gui->Click("Load Locale file", {"OK##loadfile"}));
    gui->Frame();
    EXPECT_FALSE(gui->PopupOpen("Failure reading Locale file"));
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, good);
    EXPECT_TRUE(simulator->m_config.IsComplete());
    EXPECT_FALSE(simulator->LocaleChanged());
}

// A locale file whose digest is right but whose content is damaged (another
// locale cut short after its first cities, signed again) is refused as a
// whole: the locale in use and its file stay as they were, and the exit
// writes that locale, not a mix of the two, to its own file.
TEST_F(ConfigurationWindowTest, SignedButDamagedLocaleLeavesTheLocaleInUse)
{
    const std::string current = directory.File("current.zqx");
    const std::string damaged = directory.File("damaged.zqx");
    SeedCompleteLocale();
    simulator->m_profile.m_defaultLocalePath = current;
    ASSERT_TRUE(SaveHMACArchive<ConfigData>(current, simulator->m_config, BuildSettings::SeedLocaleFile).success);
    gui->Frames(2);
    std::array<uint8_t, 32> before{};
    simulator->m_config.Hash(before.data());

    ConfigData other;
    other.m_home.m_longLat = glm::vec2(-87.6298f, 41.8781f);
    other.m_timeZone = "Chicago";
    const std::string whole = directory.File("whole.zqx");
    ASSERT_TRUE(SaveHMACArchive<ConfigData>(whole, other, BuildSettings::SeedLocaleFile).success);
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadFile(whole, file).success);
    const std::vector<uint8_t> cut(file.begin() + 32, file.begin() + 32 + (file.size() - 32) * 6 / 10);
    ASSERT_TRUE(WriteGuardedFile(damaged, cut, BuildSettings::SeedLocaleFile, nullptr).success);
    {
        // The cut lies after the home city: a read stops half-way.
        ConfigData probe;
        ASSERT_FALSE(LoadHMACArchive<ConfigData>(damaged, probe, BuildSettings::SeedLocaleFile).success);
        ASSERT_EQ(probe.m_home.m_longLat, other.m_home.m_longLat);
    }

    simulator->ReadLocale(damaged);
    gui->Frame();
    EXPECT_TRUE(gui->PopupOpen("Failure reading Locale file"));
    gui->Frame();
    Screenshot("load_damaged");
    std::array<uint8_t, 32> after{};
    simulator->m_config.Hash(after.data());
    EXPECT_EQ(after, before);
    EXPECT_EQ(simulator->m_config.m_home.m_longLat, DesMoines);
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, current);
    EXPECT_FALSE(simulator->LocaleChanged());
    EXPECT_FALSE(simulator->HomeOutOfCoverage());

    EXPECT_FALSE(simulator->CloseSequence());
    ConfigData written;
    ASSERT_TRUE(LoadHMACArchive<ConfigData>(current, written, BuildSettings::SeedLocaleFile).success);
    std::array<uint8_t, 32> saved{};
    written.Hash(saved.data());
    EXPECT_EQ(saved, before);
}

// The gate: a shape database that did not load replaces the window's body by
// its error and "Retry" (no menu bar); a retry that loads brings it back.
TEST_F(ConfigurationWindowTest, ShapeFailureAndRetry)
{
    simulator->m_shapes.m_zonesLoaded = false;
    simulator->m_shapes.m_zonesError = "Zone database missing from the archive";
    gui->Frames(2);
    Screenshot("shape_failure");
    EXPECT_EQ(gui->FindWindow("Configuration")->Flags & ImGuiWindowFlags_MenuBar, 0);
    ASSERT_TRUE(gui->Click("Configuration", {"Retry"}));
    // Loading again: only the progress, no menu bar.
    ASSERT_TRUE(apptest::WaitFor(
        [&] {
            gui->Frame();
            return simulator->m_shapes.IsDone();
        },
        120s));
    gui->Frames(2);
    EXPECT_TRUE(simulator->m_shapes.m_zonesLoaded);
    EXPECT_NE(gui->FindWindow("Configuration")->Flags & ImGuiWindowFlags_MenuBar, 0);
    ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "Support"}));
    ASSERT_TRUE(gui->Click("##Menu_00", {"Create Info Header..."}));
    EXPECT_TRUE(gui->PopupOpen("Support Information Header"));
    gui->Frame();
    Screenshot("support_header");
}

// Opening checks the file's kind: a profile file (its digest keyed for
// profiles) is refused as a locale, and the locale and its file stay. An
// unchanged locale is written to its own file before the dialog opens.
TEST_F(ConfigurationWindowTest, OpenRefusesAFileOfAnotherKind)
{
    namespace fs = std::filesystem;
    const std::string current = directory.File("current.zqx");
    const std::string profile = directory.File("profile.zqx");
    SeedCompleteLocale();
    simulator->m_profile.m_defaultLocalePath = current;
    ASSERT_TRUE(WriteProfileFile(profile, simulator->m_profile).success);
    gui->Frames(2);
    ASSERT_FALSE(simulator->LocaleChanged());
    ASSERT_FALSE(fs::exists(current));

    ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "File"}));
    ASSERT_TRUE(gui->Click("##Menu_00", {"Open Locale..."}));
    EXPECT_TRUE(VerifyHMAC(current, BuildSettings::SeedLocaleFile));
    ASSERT_TRUE(gui->PopupOpen("Open Locale"));
    ASSERT_TRUE(gui->Type("Open Locale", {"Path"}, profile));
    ASSERT_TRUE(gui->Click("Open Locale", {"OK##loadfile"}));
    gui->Frame();
    EXPECT_TRUE(gui->PopupOpen("Failure reading Locale file"));
    gui->Frame();
    Screenshot("open_wrong_kind");
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, current);
    EXPECT_EQ(simulator->m_config.m_home.m_longLat, DesMoines);
    EXPECT_TRUE(simulator->m_config.IsComplete());
    EXPECT_FALSE(simulator->LocaleChanged());
}

// What drops the Flavors section's previews in the frame that shows one (a
// start from the menu, a new logo path in the Simulation Customization
// section) leaves its texture to that frame's GUI: drawn with the texture
// deleted, the preview showed the GUI's font picture stretched in its place,
// and the driver refused the texture's name.
TEST_F(ConfigurationWindowTest, PreviewsDroppedInTheFrameThatShowsOneStayUntilItIsDrawn)
{
    struct Case
    {
        const char* name;
        glm::ivec2 window;
        std::function<bool()> drop;
    };
    const Case cases[] = {
        {"Run Simulation from the menu", {900, 1000},
         [&] {
             return gui->Click("Configuration", {"##menubar", "Simulation"}) &&
                    gui->Click("##Menu_00", {"Run Simulation"});
         }},
        // The whole window in view: the logo field and the preview together.
        {"a new logo path", {900, 2600},
         [&] { return gui->Type("Configuration", {"Logo image path"}, "/new/logo.png"); }},
    };
    SeedCompleteLocale();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        simulator->m_state = AppState::Configuration;
        ResizeWindow(c.window.x, c.window.y);
        OnlySection("");
        gui->SetSectionOpen("Simulation Customization", true);
        OpenSegmentList();
        ShowSegmentPreview(segment_key::Almanac, "dropped_preview_before");
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        ASSERT_TRUE(c.drop());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}
