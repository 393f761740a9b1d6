// The profile's sections of the configuration window driven through Dear
// ImGui: ad crawl messages and their schedule, render options, simulation
// customization with its logo path dialog, and the about section; and the
// path dialog's directory browser over temporary folders.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/DirectoryLister.h"
#include "app/Paths.h"
#include "foundation/Crypto.h"
#include "support/ConfigurationFixture.h"
#include "support/MemoryLog.h"

using apptest::ConfigurationWindowTest;
namespace fs = std::filesystem;

namespace
{

constexpr const char* ProfileSectionLabels[] = {"Ad Crawl Messages", "Render Options", "Simulation Customization"};

class ProfileSectionsTest : public ConfigurationWindowTest
{
protected:
    // Opens that one of the profile's sections and closes every other one.
    void OnlyProfileSection(const std::string& label)
    {
        OnlySection("");
        for (const char* section : ProfileSectionLabels)
            gui->SetSectionOpen(section, label == section);
        gui->Frames(2);
    }

    // Frames until the directory browser shows a finished listing.
    bool WaitForListing()
    {
        for (int i = 0; i < 500; ++i)
        {
            gui->Frame();
            const ImGuiWindow* list = gui->FindWindow("dirlist");
            if (list != nullptr && list->Active)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A selectable row of the browser's listing, by its index (names are
    // shown as text, never used as ids).
    ImGuiID Row(int index) const
    {
        return gui->IndexedItemId("dirlist", index, "##entry");
    }

    static void Touch(const fs::path& path)
    {
        std::ofstream(path) << "x";
    }
};

size_t CountLogMatches(const std::regex& pattern)
{
    size_t count = 0;
    for (const std::string& line : LogMemoryLines())
        count += std::regex_search(line, pattern) ? 1 : 0;
    return count;
}

TEST(ProfileSectionTables, CrawlSlotsShownPerInterval)
{
    const std::pair<uint16_t, size_t> cases[] = {{15, 10}, {30, 10}, {60, 10},  {120, 10}, {180, 8},
                                                 {240, 6}, {360, 4}, {480, 3}, {720, 2},   {1440, 1}};
    for (const auto& [minutes, slots] : cases)
        EXPECT_EQ(ShownCrawlSlots(minutes), slots) << minutes << " minutes";
    const char* label = nullptr;
    ASSERT_TRUE(CrawlIntervalGetter(nullptr, 4, &label));
    EXPECT_STREQ(label, "3 hours");
}

TEST(ProfileSectionTables, VideoModeTextsAndWindowPresets)
{
    GLFWvidmode mode{1920, 1080, 5, 6, 7, 60};
    // The blue depth stands before the green one.
    EXPECT_EQ(VideoModeText(mode), "1920 x 1080 @ 60 hz 5 7 6");
    EXPECT_EQ(FindWindowSizePreset(640, 480), 0);
    EXPECT_EQ(FindWindowSizePreset(800, 600), 1);
    EXPECT_EQ(FindWindowSizePreset(1600, 1200), 6);
    EXPECT_EQ(FindWindowSizePreset(900, 1000), -1);
}

TEST_F(ProfileSectionsTest, AdCrawlMessagesAndSchedule)
{
    ProfileData& profile = simulator->m_profile;
    OnlyProfileSection("Ad Crawl Messages");
    Screenshot("adcrawl_none_selected");

    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("crawl_list", 1, "Crawl Message 2")));
    // A title takes blanks, letters and digits only: "!" is refused.
    ASSERT_TRUE(gui->Type("crawl_msg_edit", {"Title"}, "Big Sale!"));
    EXPECT_STREQ(profile.m_crawlMessages[1].title, "Big Sale");
    // The message takes "!" but nothing above code 127 (the degree sign).
    ASSERT_TRUE(gui->Type("crawl_msg_edit", {"Crawl Message"}, "Big Sale! 72\xC2\xB0 & sunny (today)"));
    EXPECT_STREQ(profile.m_crawlMessages[1].text, "Big Sale! 72 & sunny (today)");
    // A title fills its 18 characters, all of them in the assign label.
    ASSERT_TRUE(gui->Type("crawl_msg_edit", {"Title"}, "ABCDEFGHIJKLMNOPQRSTUV"));
    EXPECT_STREQ(profile.m_crawlMessages[1].title, "ABCDEFGHIJKLMNOPQR");

    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("crawl_schedule_list", 3, "<Unassigned>")));
    ASSERT_TRUE(gui->Click("crawl_schedule_edit", {"Assign ABCDEFGHIJKLMNOPQR"}));
    EXPECT_EQ(profile.m_crawlSchedule[3], 1);
    gui->Frame();
    Screenshot("adcrawl_assigned");
    ASSERT_TRUE(gui->Click("crawl_schedule_edit", {"Unassign"}));
    EXPECT_EQ(profile.m_crawlSchedule[3], -1);

    // "3 hours" shows eight slots: the ninth cannot be chosen.
    profile.m_crawlSchedule[8] = 2;
    ASSERT_TRUE(gui->ChooseCombo("crawlcontainer", "Interval", 4, "3 hours"));
    EXPECT_EQ(profile.m_crawlInterval, 180);
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("crawl_schedule_list", 8, "Crawl Message 3")));
    gui->Click("crawl_schedule_edit", {"Unassign"});
    EXPECT_EQ(profile.m_crawlSchedule[8], 2) << "a slot beyond the shown ones keeps its message";
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("crawl_schedule_list", 7, "<Unassigned>")));
    ASSERT_TRUE(gui->Click("crawl_schedule_edit", {"Assign ABCDEFGHIJKLMNOPQR"}));
    EXPECT_EQ(profile.m_crawlSchedule[7], 1);

    // An interval of no row leaves the combo empty until a row is chosen.
    profile.m_crawlInterval = 17;
    gui->Frame();
    Screenshot("adcrawl_unknown_interval");
    ASSERT_TRUE(gui->ChooseCombo("crawlcontainer", "Interval", 0, "15 min"));
    EXPECT_EQ(profile.m_crawlInterval, 15);
}

TEST_F(ProfileSectionsTest, RenderOptionsApplyToTheWindow)
{
    ProfileData& profile = simulator->m_profile;
    OnlyProfileSection("Render Options");
    Screenshot("render_options");

    ASSERT_TRUE(gui->Click("Configuration", {"Vertical Sync"}));
    EXPECT_EQ(profile.m_vsync, 0);

    // "Dump monitor info": the primary monitor and one line per mode.
    int modeCount = 0;
    glfwGetVideoModes(glfwGetPrimaryMonitor(), &modeCount);
    ASSERT_GT(modeCount, 0);
    LogClearMemory();
    ASSERT_TRUE(gui->Click("Configuration", {"Dump monitor info"}));
    EXPECT_EQ(apptest::CountLogLines("Monitor is "), 1u);
    EXPECT_EQ(CountLogMatches(std::regex("[0-9]+x[0-9]+ @ [0-9]+")), static_cast<size_t>(modeCount));

    // A preset resizes the window and is kept.
    ASSERT_TRUE(gui->ChooseCombo("windowedoptions", "Window size", 2, "1024 x 768"));
    EXPECT_EQ(profile.m_windowSize, glm::ivec2(1024, 768));
    ASSERT_TRUE(apptest::WaitFor(
        [&] {
            glfwPollEvents();
            return simulator->m_renderWidth == 1024 && simulator->m_renderHeight == 768;
        },
        std::chrono::seconds(10)));

    // Full screen in the mode the monitor shows keeps the window from
    // iconifying, on entry and on a resolution chosen while in it.
    const GLFWvidmode* current = glfwGetVideoMode(glfwGetPrimaryMonitor());
    profile.m_monitor.index = 0;
    profile.m_monitor.name = glfwGetMonitorName(glfwGetPrimaryMonitor());
    profile.m_monitor.width = current->width;
    profile.m_monitor.height = current->height;
    profile.m_monitor.refreshRate = current->refreshRate;
    LogClearMemory();
    ASSERT_TRUE(gui->Click("fullscreenoptions", {"Use Full Screen"}));
    EXPECT_EQ(profile.m_fullScreen, 1);
    EXPECT_EQ(apptest::CountLogLines("Turned off auto iconify"), 1u);
    EXPECT_EQ(glfwGetWindowMonitor(simulator->WindowHandle()), glfwGetPrimaryMonitor());
    EXPECT_EQ(glfwGetWindowAttrib(simulator->WindowHandle(), GLFW_AUTO_ICONIFY), GLFW_FALSE);
    ASSERT_TRUE(gui->ChooseCombo("fullscreenoptions", "Resolution", 0, VideoModeText(glfwGetVideoModes(
                                                                      glfwGetPrimaryMonitor(), &modeCount)[0])));
    EXPECT_EQ(apptest::CountLogLines("Turned off auto iconify"), 2u);
    ASSERT_TRUE(gui->Click("fullscreenoptions", {"Use Full Screen"}));
    EXPECT_EQ(profile.m_fullScreen, 0);
    EXPECT_EQ(glfwGetWindowMonitor(simulator->WindowHandle()), nullptr);
}

// "Window size" shows the preset of the size the window has, and no choice
// for a size of no preset: it kept the size of the section's first frame or
// of the last choice, so a window of 1024 x 768 made 1200 x 980 afterwards
// still showed "1024 x 768", and a window that came to a preset's size
// showed nothing.
TEST_F(ProfileSectionsTest, WindowSizeShowsTheSizeTheWindowHas)
{
    using Texts = std::vector<std::string>;
    const auto expectShown = [&](const Texts& texts) {
        gui->Frame();
        EXPECT_EQ(gui->DrawnTexts("windowedoptions"), texts);
    };
    ResizeWindow(640, 480);
    OnlyProfileSection("Render Options");
    expectShown({"Windowed mode options", "640 x 480", "Window size"});
    ResizeWindow(1200, 980);
    expectShown({"Windowed mode options", "Window size"});

    ASSERT_TRUE(gui->ChooseCombo("windowedoptions", "Window size", 2, "1024 x 768"));
    ASSERT_TRUE(apptest::WaitFor(
        [&] {
            glfwPollEvents();
            return simulator->m_renderWidth == 1024 && simulator->m_renderHeight == 768;
        },
        std::chrono::seconds(10)));
    expectShown({"Windowed mode options", "1024 x 768", "Window size"});
    // Made larger from outside, as a window manager may.
    ResizeWindow(1200, 980);
    expectShown({"Windowed mode options", "Window size"});
    Screenshot("window_size_of_no_preset");
}

TEST_F(ProfileSectionsTest, SimulationCustomizationLoopAndLogoThroughTheBrowser)
{
    ProfileData& profile = simulator->m_profile;
    const fs::path pictures = fs::path(directory.Path()) / "pictures";
    fs::create_directories(pictures / "sub");
    Touch(pictures / "notes.txt");
    Touch(pictures / "Logo.PNG");
    OnlyProfileSection("Simulation Customization");

    ASSERT_TRUE(gui->Click("Configuration", {"Loop continuously"}));
    EXPECT_EQ(profile.m_loopContinuously, 1);

    simulator->m_previewsStale = false;
    ASSERT_TRUE(gui->Type("Configuration", {"Logo image path"}, "/typed/logo.png"));
    EXPECT_EQ(profile.m_logoPath, "/typed/logo.png");
    EXPECT_TRUE(simulator->m_previewsStale);

    // "..." opens the dialog on the field's text; the browser lists the
    // folder part of it: folders first, pictures by lower-case extension.
    const std::string dialog = "Load PNG file##mainlogo";
    ASSERT_TRUE(gui->Type("Configuration", {"Logo image path"}, (pictures / "missing.png").string()));
    ASSERT_TRUE(gui->Click("Configuration", {"...##mainlogo"}));
    ASSERT_TRUE(gui->PopupOpen(dialog));
    ASSERT_TRUE(gui->Click(dialog, {"..."}));
    ASSERT_TRUE(gui->PopupOpen("Directory browser"));
    ASSERT_TRUE(WaitForListing());
    Screenshot("logo_browser");
    // ".", "..", "sub", then the picture; the text file is not listed.
    ASSERT_TRUE(gui->ClickId(Row(3) /* Logo.PNG */));
    EXPECT_FALSE(gui->PopupOpen("Directory browser"));
    ASSERT_TRUE(gui->PopupOpen(dialog));
    simulator->m_previewsStale = false;
    ASSERT_TRUE(gui->Click(dialog, {"OK##loadfile"}));
    EXPECT_EQ(profile.m_logoPath, fs::canonical(pictures).string() + "/Logo.PNG");
    EXPECT_TRUE(simulator->m_previewsStale);
    EXPECT_FALSE(gui->PopupOpen(dialog));
}

// A logo's path dialog closed with its close box leaves the logo field as it
// was: the path typed in the dialog neither stays in the field nor reaches
// the profile through the field's next edit.
TEST_F(ProfileSectionsTest, ClosedLogoDialogLeavesTheLogoField)
{
    struct LogoField
    {
        const char* section;
        const char* window;
        const char* field;
        const char* button;
        const char* dialog;
        std::string ProfileData::*path;
    };
    const LogoField fields[] = {
        {"Simulation Customization", "Configuration", "Logo image path", "...##mainlogo", "Load PNG file##mainlogo",
         &ProfileData::m_logoPath},
        {"Radar", "radar", "Radar logo image path", "...##radar", "Load PNG file", &ProfileData::m_radarLogoPath},
    };
    SeedCompleteLocale();
    ProfileData& profile = simulator->m_profile;
    for (const LogoField& logo : fields)
    {
        SCOPED_TRACE(logo.section);
        OnlyProfileSection(logo.section);
        OnlySection(std::string(logo.section) == "Radar" ? "Radar" : "");
        gui->Frames(2);
        ASSERT_TRUE(gui->Type(logo.window, {logo.field}, "/kept/logo.png"));
        ASSERT_EQ(profile.*logo.path, "/kept/logo.png");

        ASSERT_TRUE(gui->Click(logo.window, {logo.button}));
        ASSERT_TRUE(gui->PopupOpen(logo.dialog));
        ASSERT_TRUE(gui->Type(logo.dialog, {"Path"}, "/cancelled/logo.png"));
        ASSERT_TRUE(gui->ClickId(gui->ItemId(logo.dialog, {"#CLOSE"})));
        gui->Frame();
        EXPECT_FALSE(gui->PopupOpen(logo.dialog));
        EXPECT_EQ(profile.*logo.path, "/kept/logo.png");
        const auto bound = simulator->m_stringToBuffer.find(&(profile.*logo.path));
        ASSERT_NE(bound, simulator->m_stringToBuffer.end());
        EXPECT_STREQ(bound->second.first, "/kept/logo.png");
        Screenshot(std::string("logo_dialog_closed_") + (logo.path == &ProfileData::m_logoPath ? "main" : "radar"));
    }
}

TEST_F(ProfileSectionsTest, BrowserShowsNamesWithHashesAsTheyAre)
{
    ProfileData& profile = simulator->m_profile;
    const fs::path pictures = fs::path(directory.Path()) / "hashes";
    fs::create_directories(pictures);
    // In byte order after "." and "..": "#" sorts before "h".
    const std::vector<std::string> names = {"###.png", "hash##x.png", "hash##y.png"};
    for (const std::string& name : names)
        Touch(pictures / name);
    OnlyProfileSection("Simulation Customization");
    const std::string dialog = "Load PNG file##mainlogo";
    const std::string canonical = fs::canonical(pictures).string();

    for (size_t i = 0; i < names.size(); ++i)
    {
        ASSERT_TRUE(gui->Type("Configuration", {"Logo image path"}, (pictures / "x").string()));
        ASSERT_TRUE(gui->Click("Configuration", {"...##mainlogo"}));
        ASSERT_TRUE(gui->Click(dialog, {"..."}));
        ASSERT_TRUE(WaitForListing());
        if (i == 0)
        {
            gui->Frame();
            Screenshot("browser_hash_names");
            // The list is as wide as the longest name in full; a name cut at
            // its "##" would leave it as wide as "hash".
            const ImGuiWindow* list = gui->FindWindow("dirlist");
            ASSERT_NE(list, nullptr);
            EXPECT_GE(list->ContentSize.x, ImGui::CalcTextSize("hash##y.png", nullptr, false).x - 0.5f);
        }
        ASSERT_TRUE(gui->ClickId(Row(static_cast<int>(i) + 2)));
        EXPECT_FALSE(gui->PopupOpen("Directory browser"));
        ASSERT_TRUE(gui->Click(dialog, {"OK##loadfile"}));
        EXPECT_EQ(profile.m_logoPath, canonical + "/" + names[i]);
        gui->Frames(2);
    }
}

TEST_F(ProfileSectionsTest, LocaleBrowserMarksBadFilesAndSavesWithTheExtension)
{
    const fs::path folder = fs::path(directory.Path()) / "locales";
    fs::create_directories(folder / "inner");
    Touch(folder / "broken.zqx");
    {
        // A locale file of our own key: digest, then the payload.
        const std::vector<uint8_t> payload(40, 7);
        std::vector<uint8_t> bytes(HMACDigestSize);
        ComputeHMAC(payload, bytes.data(), FileKinds::Locale);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        std::ofstream(folder / "good.zqx", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const auto menu = [&](const std::string& item) {
        ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "File"}));
        ASSERT_TRUE(gui->Click("##Menu_00", {item}));
    };

    menu("Open Locale...");
    ASSERT_TRUE(gui->PopupOpen("Open Locale"));
    ASSERT_TRUE(gui->Type("Open Locale", {"Path"}, (folder / "x").string()));
    ASSERT_TRUE(gui->Click("Open Locale", {"..."}));
    ASSERT_TRUE(WaitForListing());
    Screenshot("locale_browser_bad_file");
    // The damaged file cannot be chosen; the good one can.
    gui->ClickId(Row(3) /* broken.zqx */);
    EXPECT_TRUE(gui->PopupOpen("Directory browser"));
    // A folder lists anew, and ".." back.
    ASSERT_TRUE(gui->ClickId(Row(2) /* inner */));
    ASSERT_TRUE(WaitForListing());
    ASSERT_TRUE(gui->ClickId(Row(1) /* .. */));
    ASSERT_TRUE(WaitForListing());
    ASSERT_TRUE(gui->ClickId(Row(4) /* good.zqx */));
    EXPECT_FALSE(gui->PopupOpen("Directory browser"));
    ASSERT_TRUE(gui->PopupOpen("Open Locale"));
    gui->Frame();
    Screenshot("locale_path_chosen");
    ASSERT_TRUE(gui->ClickId(gui->ItemId("Open Locale", {"#CLOSE"})));
    EXPECT_FALSE(gui->PopupOpen("Open Locale"));
    gui->Frames(2);

    // Save mode: no file is marked; a name gets the locale extension, one
    // that already ends in it (any case) gets nothing more.
    const std::string canonical = fs::canonical(folder).string();
    for (const auto& [typed, expected] : {std::pair<std::string, std::string>{"mine", "mine.zqx"},
                                          std::pair<std::string, std::string>{"OTHER.ZQX", "OTHER.ZQX"}})
    {
        menu("Save Locale As..");
        ASSERT_TRUE(gui->PopupOpen("Save Locale"));
        ASSERT_TRUE(gui->Type("Save Locale", {"Path"}, (folder / "x").string()));
        ASSERT_TRUE(gui->Click("Save Locale", {"..."}));
        ASSERT_TRUE(WaitForListing());
        ASSERT_TRUE(gui->Type("Directory browser", {"File name"}, typed));
        ASSERT_TRUE(gui->Click("Directory browser", {"Save"}));
        EXPECT_FALSE(gui->PopupOpen("Directory browser"));
        ASSERT_TRUE(gui->Click("Save Locale", {"OK##loadfile"}));
        gui->Frames(2);
        EXPECT_TRUE(fs::exists(canonical + "/" + expected)) << expected;
    }
    // A name that ends in "/" names a folder and is no more taken than an
    // empty one: it gave "inner/.zqx", a hidden file of the extension alone.
    menu("Save Locale As..");
    ASSERT_TRUE(gui->Type("Save Locale", {"Path"}, (folder / "x").string()));
    ASSERT_TRUE(gui->Click("Save Locale", {"..."}));
    ASSERT_TRUE(WaitForListing());
    ASSERT_TRUE(gui->Type("Directory browser", {"File name"}, "inner/"));
    ASSERT_TRUE(gui->Click("Directory browser", {"Save"}));
    EXPECT_TRUE(gui->PopupOpen("Directory browser"));
    ASSERT_TRUE(gui->ClickId(gui->ItemId("Directory browser", {"#CLOSE"})));
    gui->Frame();
    EXPECT_FALSE(gui->PopupOpen("Directory browser"));
    ASSERT_TRUE(gui->ClickId(gui->ItemId("Save Locale", {"#CLOSE"})));
    gui->Frames(2);
    EXPECT_FALSE(fs::exists(canonical + "/inner/.zqx"));

    // A missing folder: "Failure opening directory" with the system's reason.
    menu("Open Locale...");
    ASSERT_TRUE(gui->Type("Open Locale", {"Path"}, (folder / "nowhere" / "x").string()));
    ASSERT_TRUE(gui->Click("Open Locale", {"..."}));
    for (int i = 0; i < 200 && !gui->PopupOpen("Failure opening directory"); ++i)
        gui->Frame();
    ASSERT_TRUE(gui->PopupOpen("Failure opening directory"));
    EXPECT_FALSE(gui->PopupOpen("Directory browser"));
    Screenshot("browser_failure");
    ASSERT_TRUE(gui->Click("Failure opening directory", {"OK##direrror"}));
    EXPECT_FALSE(gui->PopupOpen("Failure opening directory"));
}

// A new locale's path in a folder that does not exist is refused when it is
// chosen, not when the locale is written at the program's end.
TEST_F(ProfileSectionsTest, SavePathInAMissingFolderIsRefusedWhenChosen)
{
    const std::string title = "Specify save path for new locale file";
    const std::string before = simulator->m_profile.m_defaultLocalePath;
    OnlyProfileSection("");
    ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "File"}));
    ASSERT_TRUE(gui->Click("##Menu_00", {"New Locale"}));
    if (gui->PopupOpen("Save changes?"))
    {
        ASSERT_TRUE(gui->Click("Save changes?", {"No"}));
    }
    ASSERT_TRUE(gui->PopupOpen(title));

    const std::string missing = directory.Path() + "/nowhere/deeper";
    ASSERT_TRUE(gui->Type(title, {"Path"}, missing + "/mine.zqx"));
    ASSERT_TRUE(gui->Click(title, {"OK##loadfile"}));
    EXPECT_TRUE(gui->PopupOpen("Folder not found"));
    EXPECT_TRUE(gui->PopupOpen(title));
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, before);
    gui->Frame();
    Screenshot("save_path_missing_folder");
    ASSERT_TRUE(gui->Click("Folder not found", {"OK##folder_err"}));
    EXPECT_FALSE(gui->PopupOpen("Folder not found"));

    // A file where a folder should be is refused too; an existing folder is
    // taken.
    std::ofstream(directory.Path() + "/plain") << "x";
    ASSERT_TRUE(gui->Type(title, {"Path"}, directory.Path() + "/plain/mine.zqx"));
    ASSERT_TRUE(gui->Click(title, {"OK##loadfile"}));
    EXPECT_TRUE(gui->PopupOpen("Folder not found"));
    ASSERT_TRUE(gui->Click("Folder not found", {"OK##folder_err"}));
    ASSERT_TRUE(gui->Type(title, {"Path"}, directory.Path() + "/mine"));
    ASSERT_TRUE(gui->Click(title, {"OK##loadfile"}));
    gui->Frame();
    EXPECT_FALSE(gui->PopupOpen(title));
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, directory.Path() + "/mine.zqx");
}

// A path that ends in "/" names a folder and no file. It was taken as a
// save path: the extension alone became the name, so the locale went into a
// hidden file ".zqx" in that folder (or became the new locale's file) while
// the dialog closed as if all was well.
TEST_F(ProfileSectionsTest, APathEndingInASeparatorIsNoFileName)
{
    struct Case
    {
        const char* menuItem;
        std::string title;
    };
    const Case cases[] = {{"Save Locale As..", "Save Locale"},
                          {"New Locale", "Specify save path for new locale file"}};
    const std::string before = simulator->m_profile.m_defaultLocalePath;
    OnlyProfileSection("");
    for (const Case& c : cases)
    {
        ASSERT_TRUE(gui->Click("Configuration", {"##menubar", "File"}));
        ASSERT_TRUE(gui->Click("##Menu_00", {c.menuItem}));
        if (gui->PopupOpen("Save changes?"))
        {
            ASSERT_TRUE(gui->Click("Save changes?", {"No"}));
        }
        ASSERT_TRUE(gui->PopupOpen(c.title)) << c.menuItem;
        ASSERT_TRUE(gui->Type(c.title, {"Path"}, directory.Path() + "/"));
        ASSERT_TRUE(gui->Click(c.title, {"OK##loadfile"}));
        gui->Frame();
        ASSERT_TRUE(gui->PopupOpen("Bad file name")) << c.menuItem;
        ASSERT_TRUE(gui->Click("Bad file name", {"OK##filename_err"}));
        EXPECT_TRUE(gui->PopupOpen(c.title)) << c.menuItem;
        ASSERT_TRUE(gui->ClickId(gui->ItemId(c.title, {"#CLOSE"})));
        gui->Frame();
        EXPECT_FALSE(gui->PopupOpen(c.title)) << c.menuItem;
    }
    EXPECT_FALSE(fs::exists(directory.Path() + "/.zqx"));
    EXPECT_EQ(simulator->m_profile.m_defaultLocalePath, before);
}

TEST_F(ProfileSectionsTest, AboutShowsVersionSupportersAndLicences)
{
    OnlyProfileSection("");
    gui->Frame();
    const apptest::Frame about = Screenshot("about");
    // The library wordmarks (dark text made for the intro's white) stand on
    // white cards: 81,000 pixels for the four at 3/4 size, less their text.
    EXPECT_GT(about.CountColor(RGBAColor{255, 255, 255, 255}), 50000u);
    ASSERT_TRUE(gui->Click("Configuration", {"Past supporters..."}));
    EXPECT_TRUE(gui->PopupOpen("Past supporters"));
    gui->Frame();
    Screenshot("about_supporters");
    ASSERT_TRUE(gui->ClickId(gui->ItemId("Past supporters", {"#CLOSE"})));
    gui->Frame();
    EXPECT_FALSE(gui->PopupOpen("Past supporters"));
    ASSERT_TRUE(gui->Click("Configuration", {"Licenses..."}));
    gui->Frame();
    EXPECT_NE(gui->FindWindow("Licenses"), nullptr);
    Screenshot("about_licences");
}

} // namespace
