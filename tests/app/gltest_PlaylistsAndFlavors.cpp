// The "Seasonal Playlists" and "Flavors" sections driven through Dear ImGui:
// seasons and their dates, playlist entries made, dropped (sound files of our
// own) and removed while the play-next mark keeps to its entry; flavors made
// and deleted, segments added from the catalogue with their preview, layouts,
// durations and on/off time lists.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <sndfile.h>

#include "app/GuiWidgets.h"
#include "app/ProfileFile.h"
#include "presentation/Flavor.h"
#include "presentation/Segment.h"
#include "presentation/SegmentFactory.h"
#include "support/ConfigurationFixture.h"
#include "support/MemoryLog.h"

using apptest::ConfigurationWindowTest;
namespace fs = std::filesystem;

namespace
{

// A 440 Hz tone of the seconds as Ogg Vorbis.
void WriteTone(const std::string& path, int seconds = 1)
{
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(static_cast<size_t>(22050 * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 22050.0));
    EXPECT_EQ(sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size())),
              static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// The descriptors of this process open on a file of the folder.
int OpenFilesIn(const fs::path& folder)
{
    int count = 0;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target.parent_path() == folder)
            ++count;
    }
    return count;
}

class ProfileEditorTest : public ConfigurationWindowTest
{
protected:
    // The profile's seasons back to the default ones, and an empty folder
    // for the test's songs.
    fs::path DefaultSeasonsAndMusicFolder()
    {
        simulator->m_profile.m_seasons.clear();
        simulator->m_profile.CreateDefaultSeasons();
        const fs::path music = fs::path(directory.Path()) / "music";
        fs::create_directories(music);
        return music;
    }

    // A row of the playlist, by its index (names are shown as text, never
    // used as ids).
    ImGuiID SongRow(int index) const
    {
        return gui->IndexedItemId("songlist", index, "##song");
    }

    void OnlyProfileSection(const std::string& label)
    {
        OnlySection("");
        for (const char* section : {"Flavors", "Seasonal Playlists", "Ad Crawl Messages", "Render Options",
                                    "Simulation Customization"})
            gui->SetSectionOpen(section, label == section);
        gui->Frames(2);
    }

    // The default seasons with one song, a second's tone, in Winter's
    // playlist, selected in the "Seasonal Playlists" section.
    std::shared_ptr<Song> SelectedWinterTone(bool narrationEnabled)
    {
        const fs::path music = DefaultSeasonsAndMusicFolder();
        WriteTone((music / "tone.ogg").string());
        const std::shared_ptr<Season> winter = simulator->m_profile.m_seasons[0];
        Season::PlaylistEntry entry;
        entry.song = std::make_shared<Song>((music / "tone.ogg").string());
        entry.song->m_narrationEnabled = narrationEnabled ? 1 : 0;
        winter->m_playlist.push_back(std::move(entry));
        OnlyProfileSection("Seasonal Playlists");
        EXPECT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 0, NameComboRowId /* Winter */));
        EXPECT_TRUE(gui->ClickId(SongRow(0)));
        return winter->m_playlist[0].song;
    }

    // The profile's only flavor becomes "Narrated", of one current-conditions
    // screen, which is selected in the Flavors section with its second
    // narration chosen (the first is none).
    Segment& ChooseANarratedScreen()
    {
        auto flavor = std::make_shared<Flavor>();
        std::snprintf(flavor->m_name, sizeof flavor->m_name, "%s", "Narrated");
        flavor->m_layouts[0].push_back(SegmentPrototypes().at(segment_key::CurrentConditions)->CreateNewDerived());
        Segment& segment = *flavor->m_layouts[0][0];
        EXPECT_GE(segment.m_narrationChoices.size(), 2u);
        simulator->m_profile.m_flavors = {flavor};
        OnlyProfileSection("Flavors");
        EXPECT_TRUE(gui->ChooseCombo("Configuration", "Selected Flavor", 0, NameComboRowId /* Narrated */));
        EXPECT_TRUE(gui->ClickId(gui->IndexedItemId("IncludedSegsList", 0, segment.GetName())));
        const char* narrationName = nullptr;
        NarrationNameGetter(&segment.m_narrationChoices, 1, &narrationName);
        EXPECT_TRUE(gui->ChooseCombo("SegEditContainer", "Narration", 1, narrationName));
        return segment;
    }

    // Two clicks of the pointer on a row of a list (a child window of
    // one-line rows): Dear ImGui tells a double click only from the pointer.
    bool DoubleClickRow(const std::string& window, int row)
    {
        const ImGuiWindow* list = gui->FindWindow(window);
        if (list == nullptr)
            return false;
        const float line = ImGui::GetTextLineHeightWithSpacing();
        const ImVec2 at(list->DC.CursorStartPos.x + 4.0f, list->DC.CursorStartPos.y + line * (row + 0.5f));
        // Frames under a loaded machine may be slow: any two clicks count.
        ImGui::GetIO().MouseDoubleClickTime = 60.0f;
        for (int click = 0; click < 2; ++click)
        {
            gui->Frame([&](ImGuiIO& io) {
                io.MousePos = at;
                io.MouseDown[0] = true;
            });
            gui->Frame([&](ImGuiIO& io) { io.MousePos = at; });
        }
        gui->Frame();
        return true;
    }
};

TEST_F(ProfileEditorTest, SeasonsAndTheirDates)
{
    ProfileData& profile = simulator->m_profile;
    profile.m_seasons.clear();
    profile.CreateDefaultSeasons();
    OnlyProfileSection("Seasonal Playlists");

    // Blank and taken names are refused.
    ASSERT_TRUE(gui->Click("Configuration", {"Create##newseasoncreate"}));
    EXPECT_TRUE(gui->PopupOpen("Unable to create season - bad name"));
    ASSERT_TRUE(gui->Click("Unable to create season - bad name", {"OK##addnewseasonnameblankfail"}));
    ASSERT_TRUE(gui->Type("Configuration", {"New Season Name##newseason"}, "Summer"));
    ASSERT_TRUE(gui->Click("Configuration", {"Create##newseasoncreate"}));
    EXPECT_TRUE(gui->PopupOpen("Season name already exists"));
    ASSERT_TRUE(gui->Click("Season name already exists", {"OK##addnewseasonnamefail"}));
    EXPECT_EQ(profile.m_seasons.size(), 5u);

    // A new season has no date and goes last.
    ASSERT_TRUE(gui->Type("Configuration", {"New Season Name##newseason"}, "Monsoon"));
    ASSERT_TRUE(gui->Click("Configuration", {"Create##newseasoncreate"}));
    ASSERT_EQ(profile.m_seasons.size(), 6u);
    EXPECT_STREQ(profile.m_seasons.back()->m_name, "Monsoon");
    EXPECT_TRUE(profile.m_seasons.back()->m_dates.empty());

    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 5, NameComboRowId /* Monsoon */));
    // The unchanged name is one that a season has.
    ASSERT_TRUE(gui->Click("add_date", {"Apply"}));
    EXPECT_TRUE(gui->PopupOpen("Name already in use"));
    ASSERT_TRUE(gui->Click("Name already in use", {"OK##name_exists"}));
    // February stops at 28; a date in use is refused.
    ASSERT_TRUE(gui->Type("add_date", {"/"}, "2"));
    ASSERT_TRUE(gui->Type("add_date", {"Date"}, "31"));
    ASSERT_TRUE(gui->Click("add_date", {"Add"}));
    const auto monsoon = std::find_if(profile.m_seasons.begin(), profile.m_seasons.end(),
                                      [](const auto& s) { return std::string(s->m_name) == "Monsoon"; });
    ASSERT_NE(monsoon, profile.m_seasons.end());
    EXPECT_EQ((*monsoon)->m_dates, (std::set<Season::SeasonDate>{{2, 28}}));
    ASSERT_TRUE(gui->Type("add_date", {"/"}, "6"));
    ASSERT_TRUE(gui->Type("add_date", {"Date"}, "21"));
    ASSERT_TRUE(gui->Click("add_date", {"Add"}));
    EXPECT_TRUE(gui->PopupOpen("Date already in use"));
    ASSERT_TRUE(gui->Click("Date already in use", {"OK##seasondateexists"}));
    gui->Frame();
    Screenshot("seasons");

    // The season of 1 January cannot lose that date or be deleted.
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 0, NameComboRowId /* Winter */));
    ASSERT_TRUE(DoubleClickRow("datelist", 0));
    EXPECT_TRUE(gui->PopupOpen("Cannot remove date"));
    ASSERT_TRUE(gui->Click("Cannot remove date", {"OK##remove_date_failed"}));
    ASSERT_TRUE(gui->Click("add_date", {"DELETE..."}));
    EXPECT_TRUE(gui->PopupOpen("Cannot delete season"));
    ASSERT_TRUE(gui->Click("Cannot delete season", {"OK##deleteseasonfailed"}));
    EXPECT_EQ(profile.m_seasons.size(), 6u);
}

TEST_F(ProfileEditorTest, PlaylistEntriesKeepThePlayNextMark)
{
    ProfileData& profile = simulator->m_profile;
    const fs::path music = DefaultSeasonsAndMusicFolder();
    WriteTone((music / "one.ogg").string());
    WriteTone((music / "two.OGG").string());
    std::ofstream(music / "notes.txt") << "not a song";
    OnlyProfileSection("Seasonal Playlists");
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 1, NameComboRowId /* Spring */));
    const std::shared_ptr<Season> spring = profile.m_seasons[1];
    ASSERT_STREQ(spring->m_name, "Spring");

    ASSERT_TRUE(gui->Click("songcontrols", {"Create new"}));
    ASSERT_TRUE(gui->Click("songcontrols", {"Create new"}));
    ASSERT_EQ(spring->m_playlist.size(), 2u);
    ASSERT_TRUE(gui->ClickId(SongRow(1) /* <Untitled> */));
    ASSERT_TRUE(gui->Type("songcontrols", {"Name##ple"}, "Second"));
    ASSERT_TRUE(gui->Click("songcontrols", {"Play next"}));
    ASSERT_EQ(simulator->m_playNextEntry.Get(), &spring->m_playlist[1]);

    // Dropping three files of which one is no sound adds two entries; the
    // playlist grows (and moves) under the mark, which keeps its entry.
    ASSERT_TRUE(gui->Click("songcontrols", {"Drag + Drop..."}));
    ASSERT_TRUE(gui->PopupOpen("Add multiple media files"));
    ASSERT_NE(simulator->m_dropHandler, nullptr);
    gui->Frame();
    Screenshot("drop_files");
    const std::string paths[] = {(music / "one.ogg").string(), (music / "notes.txt").string(),
                                 (music / "two.OGG").string()};
    const char* dropped[] = {paths[0].c_str(), paths[1].c_str(), paths[2].c_str()};
    (simulator.get()->*(simulator->m_dropHandler))(3, dropped);
    gui->Frame();
    EXPECT_FALSE(gui->PopupOpen("Add multiple media files"));
    EXPECT_EQ(simulator->m_dropHandler, nullptr);
    ASSERT_EQ(spring->m_playlist.size(), 4u);
    EXPECT_EQ(spring->m_playlist[2].GetDisplayName(), "one.ogg");
    EXPECT_EQ(spring->m_playlist[3].GetDisplayName(), "two.OGG");
    ASSERT_NE(simulator->m_playNextEntry.Get(), nullptr);
    EXPECT_STREQ(simulator->m_playNextEntry->name, "Second");

    // Removing the entry before it moves the mark along with its entry.
    ASSERT_TRUE(gui->ClickId(SongRow(0) /* <Untitled> */));
    ASSERT_TRUE(gui->Click("songcontrols", {"REMOVE playlist entry..."}));
    ASSERT_TRUE(gui->Click("Remove playlist entry?", {"Yes"}));
    ASSERT_EQ(spring->m_playlist.size(), 3u);
    ASSERT_EQ(simulator->m_playNextEntry.Get(), &spring->m_playlist[0]);
    EXPECT_STREQ(simulator->m_playNextEntry->name, "Second");

    // A loaded song shows its controls; removing the marked entry clears the mark.
    ASSERT_TRUE(gui->ClickId(SongRow(1) /* one.ogg */));
    gui->Frame();
    Screenshot("playlist_song");
    EXPECT_GT(spring->m_playlist[1].song->m_length, 900u);
    ASSERT_TRUE(gui->ClickId(SongRow(0) /* Second */));
    ASSERT_TRUE(gui->Click("songcontrols", {"REMOVE playlist entry..."}));
    ASSERT_TRUE(gui->Click("Remove playlist entry?", {"Yes"}));
    EXPECT_EQ(simulator->m_playNextEntry.Get(), nullptr);

    // Deleting the season clears a mark inside it.
    ASSERT_TRUE(gui->ClickId(SongRow(1) /* two.OGG */));
    ASSERT_TRUE(gui->Click("songcontrols", {"Play next"}));
    ASSERT_NE(simulator->m_playNextEntry.Get(), nullptr);
    ASSERT_TRUE(gui->Click("add_date", {"DELETE..."}));
    ASSERT_TRUE(gui->Click("Delete season?", {"Yes"}));
    EXPECT_EQ(profile.m_seasons.size(), 4u);
    EXPECT_EQ(simulator->m_playNextEntry.Get(), nullptr);
}

// The playlist shows each entry's name whole: a dropped file's name and a
// typed one are text, and "##" in them hid the rest, a Dear ImGui label's id
// part ("hash##tone.ogg" read "hash", "Take ## two, live" read "Take ").
TEST_F(ProfileEditorTest, PlaylistShowsNamesWithHashesAsTheyAre)
{
    ProfileData& profile = simulator->m_profile;
    const fs::path music = DefaultSeasonsAndMusicFolder();
    const std::string fileName = "hash##tone.ogg";
    WriteTone((music / fileName).string());
    OnlyProfileSection("Seasonal Playlists");
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 1, NameComboRowId /* Spring */));
    const std::shared_ptr<Season> spring = profile.m_seasons[1];
    // The list is as wide as the name in full; a name cut at its "##" would
    // leave it as wide as the part before.
    const auto expectWholeName = [&](const std::string& name) {
        SCOPED_TRACE(name);
        gui->Frames(2);
        const ImGuiWindow* list = gui->FindWindow("songlist");
        ASSERT_NE(list, nullptr);
        EXPECT_GE(list->ContentSize.x, ImGui::CalcTextSize(name.c_str(), nullptr, false).x - 0.5f);
    };

    ASSERT_TRUE(gui->Click("songcontrols", {"Drag + Drop..."}));
    ASSERT_NE(simulator->m_dropHandler, nullptr);
    const std::string path = (music / fileName).string();
    const char* dropped[] = {path.c_str()};
    (simulator.get()->*(simulator->m_dropHandler))(1, dropped);
    gui->Frame();
    ASSERT_EQ(spring->m_playlist.size(), 1u);
    ASSERT_EQ(spring->m_playlist[0].GetDisplayName(), fileName);
    expectWholeName(fileName);

    // A typed name, on a row of its own, chosen by its index.
    ASSERT_TRUE(gui->Click("songcontrols", {"Create new"}));
    ASSERT_EQ(spring->m_playlist.size(), 2u);
    const std::string typed = "Take ## two, live";
    std::snprintf(spring->m_playlist[1].name, sizeof spring->m_playlist[1].name, "%s", typed.c_str());
    expectWholeName(typed);
    ASSERT_TRUE(gui->ClickId(SongRow(1)));
    ASSERT_TRUE(gui->Type("songcontrols", {"Name##ple"}, "Take ## three"));
    EXPECT_STREQ(spring->m_playlist[1].name, "Take ## three");
    gui->Frame();
    Screenshot("playlist_hash_names");
}

// Season and flavor names are shown whole in their combos and the combos'
// lists, as the user typed them: "##" in a name began the hidden id of a
// Dear ImGui label, so "Zeason ## two ABCDEF" read "Zeason" in "Selected
// Season" and its list, and "AA##hidden flavor" and "AA##other" both read
// "AA" in "Selected Flavor" and "Assigned flavor".
TEST_F(ProfileEditorTest, SeasonAndFlavorNamesWithHashesAreShownWhole)
{
    ProfileData& profile = simulator->m_profile;
    DefaultSeasonsAndMusicFolder();
    const std::string seasonName = "Zeason ## two ABCDEF";
    std::snprintf(profile.m_seasons[1]->m_name, sizeof profile.m_seasons[1]->m_name, "%s", seasonName.c_str());
    const std::vector<std::string> flavorNames = {"AA##hidden flavor", "AA##other"};
    profile.m_flavors.clear();
    for (const std::string& name : flavorNames)
    {
        auto flavor = std::make_shared<Flavor>();
        std::snprintf(flavor->m_name, sizeof flavor->m_name, "%s", name.c_str());
        profile.m_flavors.push_back(flavor);
    }
    // The rows of the open combo list.
    const auto openList = [&](const std::string& window, const std::string& combo) {
        EXPECT_TRUE(gui->Click(window, {combo}));
        gui->Frame();
        return gui->DrawnTexts("##Combo_00");
    };
    const auto contains = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    // The combo's preview: the text that the window drew beginning as the
    // names do.
    const auto preview = [&](const std::string& window, const std::string& start) {
        for (const std::string& text : gui->DrawnTexts(window))
        {
            if (text.compare(0, start.size(), start) == 0)
                return text;
        }
        return std::string();
    };

    OnlyProfileSection("Seasonal Playlists");
    std::vector<std::string> rows = openList("Configuration", "Selected Season");
    EXPECT_TRUE(contains(rows, seasonName)) << ::testing::PrintToString(rows);
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("##Combo_00", 1, NameComboRowId)));
    gui->Frame();
    // The box is narrower than the name: it shows as much as fits, past "##".
    std::string shown = preview("Configuration", "Zeason");
    EXPECT_GT(shown.size(), std::string("Zeason ##").size()) << shown;
    EXPECT_EQ(seasonName.compare(0, shown.size(), shown), 0) << shown;
    Screenshot("season_hash_name");

    ASSERT_TRUE(gui->Click("songcontrols", {"Create new"}));
    ASSERT_TRUE(gui->ClickId(SongRow(0) /* <Untitled> */));
    rows = openList("songcontrols", "Assigned flavor");
    EXPECT_TRUE(contains(rows, flavorNames[0]) && contains(rows, flavorNames[1])) << ::testing::PrintToString(rows);
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("##Combo_00", 1, NameComboRowId)));
    EXPECT_EQ(profile.m_seasons[1]->m_playlist[0].flavor, profile.m_flavors[1]);
    gui->Frame();
    EXPECT_EQ(preview("songcontrols", "AA"), flavorNames[1]);

    // The section opens for a home city inside the zones.
    SeedCompleteLocale();
    OnlyProfileSection("Flavors");
    rows = openList("Configuration", "Selected Flavor");
    EXPECT_TRUE(contains(rows, flavorNames[0]) && contains(rows, flavorNames[1])) << ::testing::PrintToString(rows);
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("##Combo_00", 0, NameComboRowId)));
    gui->Frame();
    EXPECT_EQ(preview("Configuration", "AA"), flavorNames[0]);
    // The preview stays while the list is open over it.
    rows = openList("Configuration", "Selected Flavor");
    EXPECT_EQ(preview("Configuration", "AA"), flavorNames[0]);
    Screenshot("flavor_hash_names");
}

// A whole folder dropped at once: each file is read to check that it plays,
// but only the selected entry's song stays open, as when entries are chosen
// one by one. Every dropped song kept its file open and its decoder in
// memory, so a large enough folder ran out of file descriptors (and a folder
// of MIDI songs held a synthesizer with its soundfont for each).
TEST_F(ProfileEditorTest, DroppedFilesAreNotKeptOpen)
{
    ProfileData& profile = simulator->m_profile;
    const fs::path music = DefaultSeasonsAndMusicFolder();
    constexpr int Count = 24;
    std::vector<std::string> paths;
    for (int i = 0; i < Count; ++i)
    {
        paths.push_back((music / ("tone" + std::to_string(i) + ".ogg")).string());
        WriteTone(paths.back());
    }
    const auto openInMusic = [&music] { return OpenFilesIn(music); };
    OnlyProfileSection("Seasonal Playlists");
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 1, NameComboRowId /* Spring */));
    const std::shared_ptr<Season> spring = profile.m_seasons[1];

    ASSERT_TRUE(gui->Click("songcontrols", {"Drag + Drop..."}));
    ASSERT_NE(simulator->m_dropHandler, nullptr);
    std::vector<const char*> dropped;
    for (const std::string& path : paths)
        dropped.push_back(path.c_str());
    (simulator.get()->*(simulator->m_dropHandler))(Count, dropped.data());
    gui->Frame();
    ASSERT_EQ(spring->m_playlist.size(), static_cast<size_t>(Count));
    EXPECT_EQ(openInMusic(), 0);
    for (const Season::PlaylistEntry& entry : spring->m_playlist)
    {
        ASSERT_NE(entry.song, nullptr);
        EXPECT_FALSE(entry.song->HasError());
        EXPECT_GT(entry.song->m_length, 900u);
    }

    // The selected entry's song is opened, and let go for the next one.
    ASSERT_TRUE(gui->ClickId(SongRow(3) /* tone3.ogg */));
    EXPECT_EQ(openInMusic(), 1);
    ASSERT_TRUE(gui->ClickId(SongRow(5) /* tone5.ogg */));
    EXPECT_EQ(openInMusic(), 1);
}

// An entry left for new ones, by "Create new" or by files dropped, lets its
// song go as an entry left for another one does: each entry so left kept its
// file and its decoder open, one more for every entry, until the program
// could open no more files.
TEST_F(ProfileEditorTest, AnEntryLeftForNewEntriesLetsItsSongGo)
{
    ProfileData& profile = simulator->m_profile;
    const fs::path music = DefaultSeasonsAndMusicFolder();
    const std::shared_ptr<Season> spring = profile.m_seasons[1];
    for (int i = 0; i < 3; ++i)
    {
        const std::string path = (music / ("tone" + std::to_string(i) + ".ogg")).string();
        WriteTone(path);
        Season::PlaylistEntry entry;
        entry.song = std::make_shared<Song>(path);
        spring->m_playlist.push_back(std::move(entry));
    }
    const std::string dropped = (music / "dropped.ogg").string();
    WriteTone(dropped);
    OnlyProfileSection("Seasonal Playlists");
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 1, NameComboRowId /* Spring */));

    const auto drop = [&] {
        ASSERT_TRUE(gui->Click("songcontrols", {"Drag + Drop..."}));
        ASSERT_NE(simulator->m_dropHandler, nullptr);
        const char* paths[] = {dropped.c_str()};
        (simulator.get()->*(simulator->m_dropHandler))(1, paths);
        gui->Frame();
    };
    const struct
    {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"Create new", [&] { ASSERT_TRUE(gui->Click("songcontrols", {"Create new"})); }},
        {"Drag + Drop", drop},
    };
    for (const auto& way : ways)
    {
        for (int row = 0; row < 3; ++row)
        {
            SCOPED_TRACE(std::string(way.way) + " after row " + std::to_string(row));
            ASSERT_TRUE(gui->ClickId(SongRow(row)));
            EXPECT_EQ(OpenFilesIn(music), 1);
            way.leave();
            EXPECT_EQ(OpenFilesIn(music), 0);
        }
    }
    EXPECT_EQ(spring->m_playlist.size(), 9u);
}

// A file that is no sound: "Cannot read audio file", 400 pixels wide with a
// red title and "OK##songerror", as high as that error's text and the room
// for its title and button. An entry without a song has no tooltip.
TEST_F(ProfileEditorTest, AudioFileThatCannotBeReadAndAnEntryWithoutSong)
{
    ProfileData& profile = simulator->m_profile;
    const fs::path music = DefaultSeasonsAndMusicFolder();
    std::ofstream(music / "noise.ogg") << "not a song at all";
    OnlyProfileSection("Seasonal Playlists");
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 1, NameComboRowId /* Spring */));
    const std::shared_ptr<Season> spring = profile.m_seasons[1];
    ASSERT_TRUE(gui->Click("songcontrols", {"Create new"}));
    ASSERT_EQ(spring->m_playlist.size(), 1u);
    ASSERT_TRUE(gui->ClickId(SongRow(0) /* <Untitled> */));

    // The pointer on the entry: no tooltip.
    const ImGuiWindow* list = gui->FindWindow("songlist");
    ASSERT_NE(list, nullptr);
    const ImVec2 onRow(list->DC.CursorStartPos.x + 4.0f,
                       list->DC.CursorStartPos.y + ImGui::GetTextLineHeightWithSpacing() * 0.5f);
    for (int i = 0; i < 3; ++i)
        gui->Frame([&](ImGuiIO& io) { io.MousePos = onRow; });
    ASSERT_EQ(ImGui::GetCurrentContext()->HoveredWindow, list);
    const ImGuiWindow* tooltip = gui->FindWindow("##Tooltip_00");
    EXPECT_TRUE(tooltip == nullptr || !tooltip->Active);

    for (const fs::path& file : {music / "noise.ogg", music / "missing.ogg"})
    {
        SCOPED_TRACE(file.string());
        Song probe(file.string());
        probe.Load();
        ASSERT_TRUE(probe.HasError());
        ASSERT_TRUE(gui->Click("songcontrols", {"Assign Song..."}));
        ASSERT_TRUE(gui->PopupOpen("Choose audio file"));
        ASSERT_TRUE(gui->Type("Choose audio file", {"Path"}, file.string()));
        ASSERT_TRUE(gui->Click("Choose audio file", {"OK##loadfile"}));
        gui->Frames(2);
        ASSERT_TRUE(gui->PopupOpen("Cannot read audio file"));
        const ImGuiWindow* modal = gui->FindWindow("Cannot read audio file");
        ASSERT_NE(modal, nullptr);
        const float wrap = 400.0f - 2.0f * ImGui::GetStyle().WindowPadding.x;
        EXPECT_FLOAT_EQ(modal->Size.x, 400.0f);
        EXPECT_FLOAT_EQ(modal->Size.y, ImGui::CalcTextSize(probe.m_errorText.c_str(), nullptr, false, wrap).y + 75.0f);
        const apptest::Frame frame = Screenshot(file.stem().string() == "noise" ? "audio_error" : "audio_missing");
        EXPECT_GT(frame.CountColor(RGBAColor{204, 0, 0, 255}), 1000u);
        ASSERT_TRUE(gui->Click("Cannot read audio file", {"OK##songerror"}));
        EXPECT_FALSE(gui->PopupOpen("Cannot read audio file"));
        EXPECT_EQ(spring->m_playlist[0].song, nullptr);
    }
}

// Every song refused, through "Assign Song..." or as the VScroll song, for
// whatever reason (a damaged WAV, a missing file, a file of no sound at all),
// shows "Cannot read audio file" with its own text once and one "OK", inside
// the popup. The two ways drew the one popup each with a text of its own: a
// refused VScroll song showed an empty text and "OK" with its message below,
// past the popup's bottom edge, or the text of an earlier refusal of
// "Assign Song..." with its "OK" above its own.
TEST_F(ProfileEditorTest, EveryRefusedSongShowsOneMessage)
{
    const fs::path music = DefaultSeasonsAndMusicFolder();
    WriteTone((music / "tone.ogg").string());
    {
        // A WAV whose sound is in a format of no number.
        std::ofstream damaged(music / "damaged.wav", std::ios::binary);
        const char header[] = "RIFF\x24\x08\x00\x00" "WAVEfmt \x10\x00\x00\x00\x34\x12\x01\x00\x22\x56\x00\x00"
                              "\x44\xac\x00\x00\x02\x00\x10\x00" "data\x00\x08\x00\x00";
        damaged.write(header, sizeof header - 1);
        damaged << std::string(2048, '\x5a');
    }
    std::ofstream(music / "noise.ogg") << "not a song at all";
    const fs::path refused[] = {music / "damaged.wav", music / "missing.wav", music / "noise.ogg"};
    OnlyProfileSection("Seasonal Playlists");
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 1, NameComboRowId /* Spring */));
    const std::shared_ptr<Season> spring = simulator->m_profile.m_seasons[1];
    ASSERT_TRUE(gui->Click("songcontrols", {"Create new"}));
    ASSERT_TRUE(gui->ClickId(SongRow(0) /* <Untitled> */));

    const auto choose = [&](const std::string& button, const std::string& dialog, const fs::path& file) {
        ASSERT_TRUE(gui->Click("songcontrols", {button}));
        ASSERT_TRUE(gui->PopupOpen(dialog));
        ASSERT_TRUE(gui->Type(dialog, {"Path"}, file.string()));
        ASSERT_TRUE(gui->Click(dialog, {"OK##loadfile"}));
        gui->Frames(2);
    };
    const auto expectOneMessage = [&](const fs::path& file, const std::string& shot) {
        Song probe(file.string());
        probe.Load();
        ASSERT_TRUE(probe.HasError());
        ASSERT_TRUE(gui->PopupOpen("Cannot read audio file"));
        const ImGuiWindow* modal = gui->FindWindow("Cannot read audio file");
        ASSERT_NE(modal, nullptr);
        // The title, the message on its wrapped lines and "OK", nothing more.
        const std::vector<std::string> texts = gui->DrawnTexts("Cannot read audio file");
        ASSERT_GE(texts.size(), 3u) << ::testing::PrintToString(texts);
        EXPECT_EQ(texts.front(), "Cannot read audio file");
        EXPECT_EQ(texts.back(), "OK");
        std::string message = texts[1];
        for (size_t i = 2; i + 1 < texts.size(); ++i)
            message += " " + texts[i];
        EXPECT_EQ(message, probe.m_errorText) << ::testing::PrintToString(texts);
        // All of it in view: no scroll bar, and the content within the
        // window's inner area.
        EXPECT_FALSE(modal->ScrollbarY);
        EXPECT_LE(modal->ContentSize.y + 2.0f * ImGui::GetStyle().WindowPadding.y, modal->InnerRect.GetHeight());
        Screenshot(shot);
        ASSERT_TRUE(gui->Click("Cannot read audio file", {"OK##songerror"}));
        EXPECT_FALSE(gui->PopupOpen("Cannot read audio file"));
    };

    for (const fs::path& file : refused)
    {
        SCOPED_TRACE("Assign Song... " + file.filename().string());
        choose("Assign Song...", "Choose audio file", file);
        expectOneMessage(file, "refused_song_" + file.stem().string());
        EXPECT_EQ(spring->m_playlist[0].song, nullptr);
    }

    choose("Assign Song...", "Choose audio file", music / "tone.ogg");
    const std::shared_ptr<Song> song = spring->m_playlist[0].song;
    ASSERT_NE(song, nullptr);
    ASSERT_FALSE(song->HasError()) << song->m_errorText;
    for (const fs::path& file : refused)
    {
        SCOPED_TRACE("VScroll " + file.filename().string());
        choose("...##addvscrollsong", "Choose audio file##vscroll", file);
        expectOneMessage(file, "refused_vscroll_song_" + file.stem().string());
        EXPECT_EQ(song->m_linked, nullptr);
    }
}

TEST_F(ProfileEditorTest, VScrollSongAndTheCutPreviewOffer)
{
    ProfileData& profile = simulator->m_profile;
    const fs::path music = DefaultSeasonsAndMusicFolder();
    WriteTone((music / "short.ogg").string());
    WriteTone((music / "long.ogg").string(), 12);
    WriteTone((music / "scroll.ogg").string(), 12);
    const std::shared_ptr<Season> winter = profile.m_seasons[0];
    for (const char* name : {"short.ogg", "long.ogg"})
    {
        Season::PlaylistEntry entry;
        entry.song = std::make_shared<Song>((music / name).string());
        winter->m_playlist.push_back(std::move(entry));
    }
    OnlyProfileSection("Seasonal Playlists");
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 0, NameComboRowId /* Winter */));

    for (int row : {0, 1})
    {
        const std::shared_ptr<Song> song = winter->m_playlist[row].song;
        ASSERT_TRUE(gui->ClickId(SongRow(row)));
        ASSERT_FALSE(song->HasError()) << song->m_errorText;
        ASSERT_TRUE(gui->Click("songcontrols", {"...##addvscrollsong"}));
        ASSERT_TRUE(gui->PopupOpen("Choose audio file##vscroll"));
        ASSERT_TRUE(gui->Type("Choose audio file##vscroll", {"Path"}, (music / "scroll.ogg").string()));
        ASSERT_TRUE(gui->Click("Choose audio file##vscroll", {"OK##loadfile"}));
        ASSERT_NE(song->m_linked, nullptr);
        EXPECT_EQ(song->m_offsetMax, static_cast<int32_t>(song->m_linked->m_length));
        gui->Frame();
        // Only a song and a VScroll part longer than 9 s offer the preview.
        simulator->m_previewSong.reset();
        ASSERT_TRUE(gui->Click("songcontrols", {"Preview cut at"}));
        EXPECT_EQ(simulator->m_previewSong == song, row == 1) << song->m_path;
    }
    gui->Frame();
    Screenshot("vscroll_song");

    // Unsetting the VScroll song stops the preview.
    ASSERT_TRUE(gui->Click("songcontrols", {"x##delvscrollsong"}));
    ASSERT_TRUE(gui->Click("Unset song?", {"Yes"}));
    EXPECT_EQ(winter->m_playlist[1].song->m_linked, nullptr);
    EXPECT_EQ(simulator->m_previewSong, nullptr);
}

// A song unassigned while its cut preview runs takes the preview with it:
// the song assigned next to the entry has its own play button at once.
TEST_F(ProfileEditorTest, ASongUnassignedDuringItsCutPreviewEndsThePreview)
{
    ProfileData& profile = simulator->m_profile;
    const fs::path music = DefaultSeasonsAndMusicFolder();
    WriteTone((music / "long.ogg").string(), 12);
    WriteTone((music / "scroll.ogg").string(), 12);
    WriteTone((music / "next.ogg").string());
    const std::shared_ptr<Season> winter = profile.m_seasons[0];
    Season::PlaylistEntry entry;
    entry.song = std::make_shared<Song>((music / "long.ogg").string());
    winter->m_playlist.push_back(std::move(entry));
    OnlyProfileSection("Seasonal Playlists");
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 0, NameComboRowId /* Winter */));
    ASSERT_TRUE(gui->ClickId(SongRow(0) /* long.ogg */));
    ASSERT_TRUE(gui->Click("songcontrols", {"...##addvscrollsong"}));
    ASSERT_TRUE(gui->Type("Choose audio file##vscroll", {"Path"}, (music / "scroll.ogg").string()));
    ASSERT_TRUE(gui->Click("Choose audio file##vscroll", {"OK##loadfile"}));
    gui->Frame();
    ASSERT_TRUE(gui->Click("songcontrols", {"Preview cut at"}));
    ASSERT_TRUE(gui->Click("songcontrols", {"Unassign song"}));
    ASSERT_TRUE(gui->Click("Confirm unassign song", {"Yes"}));
    EXPECT_EQ(simulator->m_previewSong, nullptr);

    ASSERT_TRUE(gui->Click("songcontrols", {"Assign Song..."}));
    ASSERT_TRUE(gui->Type("Choose audio file", {"Path"}, (music / "next.ogg").string()));
    ASSERT_TRUE(gui->Click("Choose audio file", {"OK##loadfile"}));
    const std::shared_ptr<Song> next = winter->m_playlist[0].song;
    ASSERT_NE(next, nullptr);
    gui->Frame();
    const ImTextureID play = reinterpret_cast<ImTextureID>(simulator->m_textures.controlPlay->GetHandle());
    ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("songcontrols", "playsong", play)));
    EXPECT_EQ(simulator->m_previewSong, next);
    EXPECT_TRUE(next->IsPlaying());
}

// A volume typed as an operation on the field's text ("*1e39" on 0.00 is
// zero times infinity) stays a number in 0..1: the sound layer refuses one
// that is no number, and a narration started at it ended the program.
TEST_F(ProfileEditorTest, TypedVolumesStayNumbers)
{
    const std::shared_ptr<Song> song = SelectedWinterTone(true);

    const struct
    {
        const char* field;
        float Song::*volume;
    } fields[] = {{"Volume", &Song::m_volume}, {"Narration Volume", &Song::m_narrationVolume}};
    for (const auto& f : fields)
    {
        ASSERT_TRUE(gui->Type("songcontrols", {f.field}, "0"));
        ASSERT_EQ((*song).*f.volume, 0.0f) << f.field;
        ASSERT_TRUE(gui->Type("songcontrols", {f.field}, "*1e39"));
        gui->Frame();
        EXPECT_EQ((*song).*f.volume, 1.0f) << f.field;
    }
    EXPECT_FALSE(song->HasError()) << song->m_errorText;
}

// A whole number typed into an integer field, however long, stops at the
// end of the range it passes, as a typed decimal does: scanf's "%d" would
// wrap it into the range anywhere (2147483648 to the start, 4294967308 to
// 12). The field's operators still work on the value it started from.
TEST_F(ProfileEditorTest, TypedWholeNumbersPastTheirRangeStopAtItsEnd)
{
    const std::shared_ptr<Song> song = SelectedWinterTone(false);
    const uint32_t last = song->m_length - 1;
    ASSERT_EQ(last, 999u);

    const struct
    {
        const char* typed;
        uint32_t start;
    } cases[] = {
        {"2147483648", last},
        {"4294967308", last},
        {"99999999999999999999", last},
        {"*99999999999", last},
        {"-99999999999999999999", 0},
        {"+100", 600},
        {"/3", 166},
        {"1000", last},
        {"250", 250},
    };
    for (const auto& c : cases)
    {
        song->m_start = 500;
        gui->Frame();
        ASSERT_TRUE(gui->Type("songcontrols", {"Start At (ms)"}, c.typed));
        EXPECT_EQ(song->m_start, c.start) << c.typed;
    }
}

TEST_F(ProfileEditorTest, FlavorsLayoutsDurationsAndTimes)
{
    SeedCompleteLocale();
    ProfileData& profile = simulator->m_profile;
    profile.m_flavors.clear();
    OnlyProfileSection("Flavors");
    const ImTextureID plus = reinterpret_cast<ImTextureID>(simulator->m_textures.plusButton->GetHandle());
    const ImTextureID minus = reinterpret_cast<ImTextureID>(simulator->m_textures.minusButton->GetHandle());

    // Deleting with nothing selected only logs.
    LogClearMemory();
    ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("Configuration", "deleteflavor", minus)));
    EXPECT_EQ(apptest::CountLogLines("pushed"), 1u);
    EXPECT_EQ(apptest::CountLogLines("openpopup"), 0u);

    for (const char* name : {"Zed", "Abc", "Zed"})
    {
        ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("Configuration", "addflavor", plus)));
        ASSERT_TRUE(gui->PopupOpen("New Flavor"));
        ASSERT_TRUE(gui->Type("New Flavor", {"Name"}, name));
        ASSERT_TRUE(gui->Click("New Flavor", {"Create"}));
    }
    EXPECT_TRUE(gui->PopupOpen("Name already exists"));
    ASSERT_TRUE(gui->Click("Name already exists", {"OK##name_exists"}));
    ASSERT_TRUE(gui->ClickId(gui->ItemId("New Flavor", {"#CLOSE"})));
    ASSERT_EQ(profile.m_flavors.size(), 2u);
    EXPECT_STREQ(profile.m_flavors[0]->m_name, "Abc");
    Flavor& flavor = *profile.m_flavors[0];

    // The catalogue: a click shows the preview, a double click adds.
    gui->SetSectionOpen("Add a segment", true);
    gui->Frame();
    SegmentPrototypeMap& prototypes = SegmentPrototypes();
    const std::string radarName = prototypes.at(segment_key::LocalRadar)->GetName();
    const std::string updateName = prototypes.at(segment_key::LocalUpdate)->GetName();
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("AvailSegsList", segment_key::LocalRadar, radarName)));
    EXPECT_EQ(simulator->m_segmentPreviews.count(prototypes.at(segment_key::LocalRadar).get()), 1u);
    gui->Frame();
    Screenshot("flavor_preview");
    ASSERT_TRUE(DoubleClickRow("AvailSegsList", segment_key::LocalRadar));
    ASSERT_EQ(flavor.m_layouts[0].size(), 1u);
    // A locale change drops that kind's preview.
    simulator->DropSegmentPreviews(segment_key::LocalRadar);
    EXPECT_EQ(simulator->m_segmentPreviews.count(prototypes.at(segment_key::LocalRadar).get()), 0u);

    // A duration is clamped to 300 s.
    ASSERT_TRUE(gui->ClickId(gui->IndexedItemId("IncludedSegsList", 0, radarName)));
    ASSERT_TRUE(gui->Type("SegEditContainer", {"Duration (sec)##flavor"}, "500"));
    EXPECT_DOUBLE_EQ(flavor.m_layouts[0][0]->m_duration, 300.0);

    // A Local Update in layout 0 brings the "Layout" combo; in layout 2 the
    // only Local Update is selected, not removed, by a double click.
    ASSERT_TRUE(DoubleClickRow("AvailSegsList", segment_key::LocalUpdate));
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Layout", 2, "Local Update of 2 screens"));
    ASSERT_EQ(flavor.m_layouts[2].size(), 1u);
    ASSERT_TRUE(DoubleClickRow("IncludedSegsList", 0));
    EXPECT_EQ(flavor.m_layouts[2].size(), 1u);
    ASSERT_TRUE(DoubleClickRow("AvailSegsList", segment_key::LocalUpdate));
    ASSERT_EQ(flavor.m_layouts[2].size(), 2u);
    ASSERT_TRUE(DoubleClickRow("IncludedSegsList", 0));
    EXPECT_EQ(flavor.m_layouts[2].size(), 1u);

    // Time lists: 5 twice is one entry, 2 goes first, 0 becomes 0.5.
    ASSERT_TRUE(gui->Type("ldltimescontainer", {"LDL w/ crawl"}, "5"));
    // "Add" is scoped by its list's address.
    ImGuiWindow* container = gui->FindWindow("ldltimescontainer");
    ASSERT_NE(container, nullptr);
    const std::vector<double>* listAddress = &flavor.m_ldlTimes[2];
    const ImGuiID scoped = ImHashStr("Add", 0, ImHashData(&listAddress, sizeof listAddress, container->ID));
    ASSERT_TRUE(gui->ClickId(scoped));
    ASSERT_TRUE(gui->ClickId(scoped));
    EXPECT_EQ(flavor.m_ldlTimes[2], (std::vector<double>{5.0}));
    ASSERT_TRUE(gui->Type("ldltimescontainer", {"LDL w/ crawl"}, "2"));
    ASSERT_TRUE(gui->ClickId(scoped));
    ASSERT_TRUE(gui->Type("ldltimescontainer", {"LDL w/ crawl"}, "0"));
    ASSERT_TRUE(gui->ClickId(scoped));
    EXPECT_EQ(flavor.m_ldlTimes[2], (std::vector<double>{0.5, 2.0, 5.0}));

    // The check box lies below the window's edge: scrolled into view first.
    ImGuiWindow* configuration = gui->FindWindow("Configuration");
    ASSERT_NE(configuration, nullptr);
    ImGui::SetScrollY(configuration, configuration->ScrollMax.y);
    gui->Frames(2);
    ASSERT_TRUE(gui->Click("LayoutContainer", {"Enable Warning Crawl Flavor"}));
    EXPECT_EQ(flavor.m_warningFlavorMask, 1u << 2);
    gui->Frame();
    Screenshot("flavor_layout");

    // Deleting the selected flavor asks first.
    ImGui::SetScrollY(configuration, 0.0f);
    gui->Frames(2);
    ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("Configuration", "deleteflavor", minus)));
    ASSERT_TRUE(gui->Click("Confirm Delete Flavor", {"Yes"}));
    ASSERT_EQ(profile.m_flavors.size(), 1u);
    EXPECT_STREQ(profile.m_flavors[0]->m_name, "Zed");
}

// "Run Simulation" ends what the window plays: an entry's song and a screen's
// narration, each started by its play button. The narration sounded on over
// the broadcast's first screen and its own narration.
TEST_F(ProfileEditorTest, RunSimulationEndsThePreviewsOfTheWindow)
{
    SeedCompleteLocale();
    ProfileData& profile = simulator->m_profile;
    const fs::path music = DefaultSeasonsAndMusicFolder();
    WriteTone((music / "tone.ogg").string(), 12);
    // An entry without a flavor: the start stops at its notice and asks no
    // server for anything.
    const std::shared_ptr<Season> winter = profile.m_seasons[0];
    Season::PlaylistEntry entry;
    entry.song = std::make_shared<Song>((music / "tone.ogg").string());
    winter->m_playlist.push_back(std::move(entry));
    const std::shared_ptr<Song> song = winter->m_playlist[0].song;
    const ImTextureID play = reinterpret_cast<ImTextureID>(simulator->m_textures.controlPlay->GetHandle());

    OnlyProfileSection("Seasonal Playlists");
    ASSERT_TRUE(gui->ChooseCombo("Configuration", "Selected Season", 0, NameComboRowId /* Winter */));
    ASSERT_TRUE(gui->ClickId(SongRow(0) /* tone.ogg */));
    ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("songcontrols", "playsong", play)));
    ASSERT_TRUE(song->IsPlaying());

    ChooseANarratedScreen();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(gui->ClickId(gui->PictureButtonId("SegEditContainer", "playnarration", play)));
    ASSERT_NE(simulator->m_narrationPreview, nullptr);
    ASSERT_TRUE(simulator->m_narrationPreview->IsPlaying());

    OnlyProfileSection("");
    gui->Frame();
    ASSERT_TRUE(gui->Click("Configuration", {"Run Simulation"}));
    ASSERT_EQ(simulator->m_state, AppState::LoadingSimulation);
    EXPECT_FALSE(song->IsPlaying());
    EXPECT_TRUE(simulator->m_narrationPreview == nullptr || !simulator->m_narrationPreview->IsPlaying());
}

// The play button of a segment's narration plays it from the archive. A
// narration the archive does not hold (a profile written elsewhere) cannot
// end the program: the error is told, the window goes on, and the edits
// made before it are saved when the program closes.
TEST_F(ProfileEditorTest, NarrationPlayButtonAndAnErrorThatDoesNotEndTheProgram)
{
    SeedCompleteLocale();
    Segment& segment = ChooseANarratedScreen();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(segment.m_narration, segment.m_narrationChoices[1]);
    ASSERT_FALSE(segment.m_narration.empty());

    const ImTextureID play = reinterpret_cast<ImTextureID>(simulator->m_textures.controlPlay->GetHandle());
    const ImGuiID playButton = gui->PictureButtonId("SegEditContainer", "playnarration", play);
    ASSERT_TRUE(gui->ClickId(playButton));
    ASSERT_NE(simulator->m_narrationPreview, nullptr);
    EXPECT_TRUE(simulator->m_narrationPreview->IsPlaying());
    EXPECT_EQ(simulator->m_state, AppState::Configuration);

    // An edit, then a narration that the archive lacks.
    ASSERT_TRUE(gui->Type("SegEditContainer", {"Duration (sec)##flavor"}, "42"));
    simulator->m_narrationPreview.reset();
    segment.m_narration = "_99_NOT_IN_ARCHIVE";
    ASSERT_TRUE(gui->ClickId(playButton));
    gui->Frame();
    EXPECT_EQ(simulator->m_state, AppState::Configuration);
    EXPECT_TRUE(gui->PopupOpen("Something went wrong"));
    EXPECT_EQ(apptest::CountLogLines("Error in the configuration window"), 1u);
    Screenshot("editing_error");
    ASSERT_TRUE(gui->Click("Something went wrong", {"OK##editingerror"}));
    EXPECT_FALSE(gui->PopupOpen("Something went wrong"));
    // The window works on.
    ASSERT_TRUE(gui->Type("SegEditContainer", {"Duration (sec)##flavor"}, "43"));
    EXPECT_DOUBLE_EQ(segment.m_duration, 43.0);

    simulator->m_profile.m_defaultLocalePath = directory.File("narrated.zqx");
    EXPECT_FALSE(simulator->CloseSequence());
    ProfileData saved;
    ASSERT_TRUE(ReadProfileFile(directory.File("profile.dat"), saved).success);
    ASSERT_EQ(saved.m_flavors.size(), 1u);
    EXPECT_STREQ(saved.m_flavors[0]->m_name, "Narrated");
    EXPECT_DOUBLE_EQ(saved.m_flavors[0]->m_layouts[0][0]->m_duration, 43.0);
}

} // namespace
