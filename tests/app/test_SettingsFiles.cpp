// The profile file and the keeping of settings files that did not load.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>
#include <zephra/BuildSettings.h>

#include "app/ProfileFile.h"
#include "app/SeasonRules.h"
#include "presentation/BuiltInFlavors.h"
#include "presentation/Flavor.h"
#include "presentation/NWS_Segment.h"
#include "segments/RadarSegment.h"
#include "segments/CurrentConditions92.h"
#include "segments/LatestObs92.h"
#include "app/SettingsBackup.h"
#include "feeds/HMACArchive.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "support/MemoryLog.h"
#include "support/ProgramRun.h"

namespace
{

class SettingsFilesTest : public ::testing::Test
{
protected:
    SettingsFilesTest()
    {
        LogToMemory() = true;
        LogClearMemory();
    }

    ~SettingsFilesTest() override { LogToMemory() = false; }

    std::string Path(const std::string& name) const { return directory.File(name); }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Writes the profile to "profile.dat" and reads it into loaded.
    ::testing::AssertionResult SaveAndLoad(const ProfileData& profile, ProfileData& loaded) const
    {
        const OpResult written = WriteProfileFile(Path("profile.dat"), profile);
        if (!written.success)
            return ::testing::AssertionFailure() << "save: " << written.errorText;
        const OpResult read = ReadProfileFile(Path("profile.dat"), loaded);
        if (!read.success)
            return ::testing::AssertionFailure() << "load: " << read.errorText;
        return ::testing::AssertionSuccess();
    }

    apptest::ProgramDirectory directory{false};
};

std::shared_ptr<Song> MakeSong(const std::string& path)
{
    auto song = std::make_shared<Song>(path);
    song->m_start = 1500;
    song->m_volume = 0.5f;
    song->m_narrationEnabled = 1;
    return song;
}

} // namespace

TEST_F(SettingsFilesTest, EmptyProfileIsThe3143BytePayload)
{
    ProfileData profile;
    ASSERT_TRUE(WriteProfileFile(Path("profile.dat"), profile).success);
    EXPECT_EQ(std::filesystem::file_size(Path("profile.dat")), 32u + 3143u);
    EXPECT_TRUE(VerifyHMAC(Path("profile.dat"), BuildSettings::SeedProfileFile));
}

TEST_F(SettingsFilesTest, ProfileRoundTripKeepsSharedSongs)
{
    ProfileData profile;
    profile.CreateDefaultSeasons();
    auto shared = MakeSong("/music/one.ogg");
    shared->m_linked = MakeSong("/music/scroll.ogg");
    Season::PlaylistEntry first;
    std::strcpy(first.name, "First");
    first.song = shared;
    first.counter = 3;
    first.weight = 0.25f;
    Season::PlaylistEntry second;
    second.song = shared;
    profile.m_seasons[0]->m_playlist = {first, second};
    profile.m_seasons[1]->m_playlist = {second};
    profile.m_vsync = 0;
    profile.m_fullScreen = 1;
    profile.m_crawlInterval = 30;
    profile.m_crawlSchedule[3] = 7;
    std::strcpy(profile.m_crawlMessages[2].text, "Sale at the hardware store");
    profile.m_windowPosition = glm::ivec2(100, 200);
    profile.m_windowSize = glm::ivec2(1280, 960);
    profile.m_defaultLocalePath = "/home/user/desmoines.zqx";
    profile.m_monitor.index = 1;
    profile.m_monitor.name = "HDMI-1";
    profile.m_monitor.refreshRate = 60;
    ASSERT_TRUE(WriteProfileFile(Path("profile.dat"), profile).success);

    ProfileData loaded;
    const OpResult read = ReadProfileFile(Path("profile.dat"), loaded);
    ASSERT_TRUE(read.success) << read.errorText;
    ASSERT_EQ(loaded.m_seasons.size(), profile.m_seasons.size());
    for (size_t i = 0; i < loaded.m_seasons.size(); ++i)
    {
        EXPECT_STREQ(loaded.m_seasons[i]->m_name, profile.m_seasons[i]->m_name);
        EXPECT_EQ(loaded.m_seasons[i]->m_dates, profile.m_seasons[i]->m_dates);
    }
    const std::vector<Season::PlaylistEntry>& entries = loaded.m_seasons[0]->m_playlist;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].name, "First");
    EXPECT_EQ(entries[0].counter, 3u);
    EXPECT_EQ(entries[0].weight, 0.25f);
    ASSERT_NE(entries[0].song, nullptr);
    EXPECT_STREQ(entries[0].song->m_path, "/music/one.ogg");
    EXPECT_EQ(entries[0].song->m_start, 1500u);
    ASSERT_NE(entries[0].song->m_linked, nullptr);
    EXPECT_STREQ(entries[0].song->m_linked->m_path, "/music/scroll.ogg");
    // One song object, as in memory.
    EXPECT_EQ(entries[1].song, entries[0].song);
    EXPECT_EQ(loaded.m_seasons[1]->m_playlist[0].song, entries[0].song);

    EXPECT_EQ(loaded.m_vsync, 0);
    EXPECT_EQ(loaded.m_fullScreen, 1);
    EXPECT_EQ(loaded.m_crawlInterval, 30);
    EXPECT_EQ(loaded.m_crawlSchedule[3], 7);
    EXPECT_STREQ(loaded.m_crawlMessages[2].text, "Sale at the hardware store");
    EXPECT_EQ(loaded.m_windowPosition, glm::ivec2(100, 200));
    EXPECT_EQ(loaded.m_windowSize, glm::ivec2(1280, 960));
    EXPECT_EQ(loaded.m_defaultLocalePath, "/home/user/desmoines.zqx");
    EXPECT_EQ(loaded.m_monitor.index, 1);
    EXPECT_EQ(loaded.m_monitor.name, "HDMI-1");
    EXPECT_EQ(loaded.m_monitor.refreshRate, 60);
}

TEST_F(SettingsFilesTest, FlavorsStaySharedWithThePlaylistEntries)
{
    ProfileData profile;
    profile.CreateDefaultSeasons();
    auto first = std::make_shared<Flavor>("First (1999)");
    first->m_layouts[0] = {std::make_shared<CurrentConditions92>(), std::make_shared<LatestObs92>()};
    first->m_layouts[0][1]->m_duration = 13.0;
    first->m_radarTimes[2] = {2.97, 4.3};
    first->m_warningFlavorMask = 2;
    auto second = std::make_shared<Flavor>("Second (1999)");
    // A flavor that no list names still travels with its entry.
    auto unlisted = std::make_shared<Flavor>("Unlisted (1999)");
    profile.m_flavors = {first, second};
    Season::PlaylistEntry a;
    a.flavor = second;
    Season::PlaylistEntry b;
    b.flavor = second;
    Season::PlaylistEntry c;
    c.flavor = unlisted;
    Season::PlaylistEntry d;
    profile.m_seasons[0]->m_playlist = {a, b, d};
    profile.m_seasons[3]->m_playlist = {c, a};
    ProfileData loaded;
    ASSERT_TRUE(SaveAndLoad(profile, loaded));
    ASSERT_EQ(loaded.m_flavors.size(), 2u);
    EXPECT_STREQ(loaded.m_flavors[0]->m_name, "First (1999)");
    ASSERT_EQ(loaded.m_flavors[0]->m_layouts[0].size(), 2u);
    EXPECT_EQ(loaded.m_flavors[0]->m_layouts[0][1]->m_duration, 13.0);
    EXPECT_EQ(loaded.m_flavors[0]->m_radarTimes[2], (std::vector<double>{2.97, 4.3}));
    EXPECT_EQ(loaded.m_flavors[0]->m_warningFlavorMask, 2u);
    const auto& winter = loaded.m_seasons[0]->m_playlist;
    const auto& fall = loaded.m_seasons[3]->m_playlist;
    ASSERT_EQ(winter.size(), 3u);
    ASSERT_EQ(fall.size(), 2u);
    EXPECT_EQ(winter[0].flavor, loaded.m_flavors[1]);
    EXPECT_EQ(winter[1].flavor, loaded.m_flavors[1]);
    EXPECT_EQ(fall[1].flavor, loaded.m_flavors[1]);
    EXPECT_EQ(winter[2].flavor, nullptr);
    ASSERT_NE(fall[0].flavor, nullptr);
    EXPECT_STREQ(fall[0].flavor->m_name, "Unlisted (1999)");
}

// What a first run writes: every stored setting of the 24 built-in flavors'
// segments and every time list come back as they were.
TEST_F(SettingsFilesTest, TheBuiltInFlavorsComeBackAsSaved)
{
    ProfileData profile;
    profile.m_flavors = GetBuiltInFlavors();
    profile.CreateDefaultSeasons();
    ProfileData loaded;
    ASSERT_TRUE(SaveAndLoad(profile, loaded));
    EXPECT_EQ(apptest::CountLogLines("dropped"), 0u);

    ASSERT_EQ(loaded.m_flavors.size(), profile.m_flavors.size());
    for (size_t f = 0; f < profile.m_flavors.size(); ++f)
    {
        const Flavor& was = *profile.m_flavors[f];
        const Flavor& is = *loaded.m_flavors[f];
        EXPECT_EQ(std::memcmp(is.m_name, was.m_name, Flavor::NameSize), 0) << f;
        EXPECT_EQ(is.m_ldlTimes, was.m_ldlTimes) << was.m_name;
        EXPECT_EQ(is.m_ldlTimesNoCrawl, was.m_ldlTimesNoCrawl) << was.m_name;
        EXPECT_EQ(is.m_crawlTimes, was.m_crawlTimes) << was.m_name;
        EXPECT_EQ(is.m_radarTimes, was.m_radarTimes) << was.m_name;
        EXPECT_EQ(is.m_warningFlavorMask, was.m_warningFlavorMask) << was.m_name;
        for (size_t layout = 0; layout < Flavor::LayoutCount; ++layout)
        {
            ASSERT_EQ(is.m_layouts[layout].size(), was.m_layouts[layout].size()) << was.m_name << " " << layout;
            for (size_t i = 0; i < was.m_layouts[layout].size(); ++i)
            {
                const Segment& a = *was.m_layouts[layout][i];
                const Segment& b = *is.m_layouts[layout][i];
                const std::string where = std::string(was.m_name) + " layout " + std::to_string(layout) +
                                          " segment " + std::to_string(i);
                ASSERT_EQ(typeid(b), typeid(a)) << where;
                EXPECT_EQ(b.m_duration, a.m_duration) << where;
                EXPECT_EQ(b.m_narration, a.m_narration) << where;
                if (const auto* text = dynamic_cast<const NWS_Segment*>(&a))
                {
                    EXPECT_EQ(dynamic_cast<const NWS_Segment&>(b).m_pageDurations, text->m_pageDurations) << where;
                }
                if (const auto* radar = dynamic_cast<const RadarSegment*>(&a))
                {
                    EXPECT_EQ(dynamic_cast<const RadarSegment&>(b).m_curRadar, radar->m_curRadar) << where;
                }
            }
        }
    }
}

// An empty pointer in the flavor list would pass for a flavor everywhere the
// list is used; it is dropped with a log line. An entry without a flavor is
// an unassigned entry and stays.
TEST_F(SettingsFilesTest, AnEmptyFlavorInTheListIsDropped)
{
    ProfileData profile;
    profile.CreateDefaultSeasons();
    auto only = std::make_shared<Flavor>("Only (1999)");
    profile.m_flavors = {nullptr, only, nullptr};
    Season::PlaylistEntry unassigned;
    profile.m_seasons[0]->m_playlist = {unassigned};
    ProfileData loaded;
    ASSERT_TRUE(SaveAndLoad(profile, loaded));
    ASSERT_EQ(loaded.m_flavors.size(), 1u);
    EXPECT_STREQ(loaded.m_flavors[0]->m_name, "Only (1999)");
    ASSERT_EQ(loaded.m_seasons[0]->m_playlist.size(), 1u);
    EXPECT_EQ(loaded.m_seasons[0]->m_playlist[0].flavor, nullptr);
    EXPECT_EQ(apptest::CountLogLines("ProfileData: dropped 2 empty flavor entries"), 1u);
}

// The season list holds no empty pointer either: the seasonal playlists'
// section lists the seasons by name and sorts them, and a file that stored
// one (id 0 in the list) ended the program when the season combo was opened
// or a season was created or given a date there.
TEST_F(SettingsFilesTest, AnEmptySeasonInTheListIsDropped)
{
    ProfileData profile;
    profile.CreateDefaultSeasons();
    profile.m_seasons.insert(profile.m_seasons.begin() + 2, nullptr);
    profile.m_seasons.push_back(nullptr);
    ProfileData loaded;
    ASSERT_TRUE(SaveAndLoad(profile, loaded));
    ASSERT_EQ(loaded.m_seasons.size(), 5u);
    EXPECT_EQ(std::count(loaded.m_seasons.begin(), loaded.m_seasons.end(), nullptr), 0);
    SortSeasons(loaded.m_seasons);
    std::vector<std::string> names;
    for (const std::shared_ptr<Season>& season : loaded.m_seasons)
        names.push_back(season->m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Winter", "Spring", "Summer", "Fall", "Christmas"}));
    EXPECT_EQ(apptest::CountLogLines("ProfileData: dropped 2 empty season entries"), 1u);
}

TEST_F(SettingsFilesTest, DamagedOrForeignProfilesAreRefused)
{
    ProfileData profile;
    ASSERT_TRUE(WriteProfileFile(Path("profile.dat"), profile).success);
    std::vector<uint8_t> file = apptest::ReadBytes(Path("profile.dat"));

    // One changed byte: the digest no longer matches; nothing is read.
    std::vector<uint8_t> damaged = file;
    damaged[40] ^= 0x01;
    apptest::WriteBytes(Path("damaged.dat"), damaged);
    ProfileData untouched;
    untouched.m_vsync = 0;
    OpResult read = ReadProfileFile(Path("damaged.dat"), untouched);
    EXPECT_FALSE(read.success);
    EXPECT_EQ(read.errorText, "File " + Path("damaged.dat") + " is corrupted");
    EXPECT_EQ(untouched.m_vsync, 0);

    // A genuine file that holds a segment of a kind this program does not know.
    auto flavor = std::make_shared<Flavor>("Foreign (1999)");
    flavor->m_layouts[0] = {std::make_shared<CurrentConditions92>()};
    ProfileData foreign;
    foreign.m_flavors = {flavor};
    ASSERT_TRUE(WriteProfileFile(Path("foreign.dat"), foreign).success);
    std::vector<uint8_t> payload = apptest::ReadBytes(Path("foreign.dat"));
    payload.erase(payload.begin(), payload.begin() + 32);
    const std::string known = "CurrentConditions92";
    const std::string strange = "CurrentConditions99";
    const auto at = std::search(payload.begin(), payload.end(), known.begin(), known.end());
    ASSERT_NE(at, payload.end());
    std::copy(strange.begin(), strange.end(), at);
    ASSERT_TRUE(WriteGuardedFile(Path("foreign.dat"), payload, BuildSettings::SeedProfileFile, nullptr).success);
    ProfileData other;
    read = ReadProfileFile(Path("foreign.dat"), other);
    EXPECT_FALSE(read.success);
    EXPECT_EQ(read.errorText.rfind("Failure deserializing " + Path("foreign.dat") +
                                       ": Trying to load an unregistered polymorphic type (CurrentConditions99)",
                                   0),
              0u)
        << read.errorText;

    // A missing file.
    read = ReadProfileFile(Path("missing.dat"), other);
    EXPECT_FALSE(read.success);
    EXPECT_EQ(read.errorText.rfind("Unable to open '", 0), 0u) << read.errorText;
}

// Seasons and songs share one numbering of shared pointers in the file. A
// payload whose song id names a season, or whose season id names a song, must
// fail to load rather than hand one kind of object over as the other.
TEST_F(SettingsFilesTest, IdsThatNameTheOtherKindOfObjectAreRefused)
{
    // The payload of a profile, as the file holds it after its digest.
    auto payloadOf = [this](const ProfileData& profile) {
        EXPECT_TRUE(WriteProfileFile(Path("profile.dat"), profile).success);
        const std::vector<uint8_t> file = apptest::ReadBytes(Path("profile.dat"));
        return std::vector<uint8_t>(file.begin() + 32, file.end());
    };
    auto firstDifference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        return at;
    };
    auto setId = [](std::vector<uint8_t>& payload, size_t at, uint32_t id) {
        for (int i = 0; i < 4; ++i)
            payload[at + i] = static_cast<uint8_t>(id >> (8 * i));
    };

    // Season 1 holds one entry: with a song (id 2) or without (id 0).
    auto season = std::make_shared<Season>();
    std::strcpy(season->m_name, "Winter");
    Season::PlaylistEntry entry;
    entry.song = MakeSong("/music/one.ogg");
    season->m_playlist = {entry};
    ProfileData withSong;
    withSong.m_seasons = {season};
    const std::vector<uint8_t> songPayload = payloadOf(withSong);
    season->m_playlist[0].song = nullptr;
    ProfileData withoutSong;
    withoutSong.m_seasons = {season};
    std::vector<uint8_t> songNamesSeason = payloadOf(withoutSong);
    setId(songNamesSeason, firstDifference(songPayload, songNamesSeason), 1);

    ProfileData loaded;
    OpResult read = ReadProfilePayload(songNamesSeason.data(), songNamesSeason.size(), loaded);
    EXPECT_FALSE(read.success);
    EXPECT_EQ(read.errorText.rfind("Failure deserializing profile.dat: ", 0), 0u) << read.errorText;
    for (const std::shared_ptr<Season>& held : loaded.m_seasons)
    {
        for (const Season::PlaylistEntry& item : held->m_playlist)
            EXPECT_NE(static_cast<const void*>(item.song.get()), static_cast<const void*>(held.get()));
    }

    // The season list: season 1 (with the song, id 2), then season 1 again
    // or a season of its own; the repeat is made to name the song.
    season->m_playlist[0].song = MakeSong("/music/one.ogg");
    ProfileData repeated;
    repeated.m_seasons = {season, season};
    std::vector<uint8_t> seasonNamesSong = payloadOf(repeated);
    ProfileData twoSeasons;
    twoSeasons.m_seasons = {season, std::make_shared<Season>()};
    setId(seasonNamesSong, firstDifference(payloadOf(twoSeasons), seasonNamesSong), 2);

    ProfileData other;
    read = ReadProfilePayload(seasonNamesSong.data(), seasonNamesSong.size(), other);
    EXPECT_FALSE(read.success);
    EXPECT_EQ(read.errorText, "Failure deserializing profile.dat: object 2 is named as an object of another kind");
    for (const std::shared_ptr<Season>& held : other.m_seasons)
    {
        ASSERT_NE(held, nullptr);
        for (const Season::PlaylistEntry& item : other.m_seasons.front()->m_playlist)
            EXPECT_NE(static_cast<const void*>(item.song.get()), static_cast<const void*>(held.get()));
    }
}

TEST_F(SettingsFilesTest, AnUnreadableFileIsKeptBeforeTheFirstSave)
{
    const std::string damaged = Path("damaged.zqx");
    const std::string good = Path("good.zqx");
    const std::string missing = Path("missing.zqx");
    apptest::WriteBytes(damaged, {1, 2, 3});
    apptest::WriteBytes(good, {4, 5, 6});

    SettingsBackup backup;
    backup.NoteLoad(damaged, false);
    backup.NoteLoad(good, true);
    backup.NoteLoad(missing, false);
    EXPECT_TRUE(backup.IsMarked(damaged));
    EXPECT_FALSE(backup.IsMarked(good));
    EXPECT_FALSE(backup.IsMarked(missing));

    ASSERT_TRUE(backup.KeepBeforeSave(damaged).success);
    EXPECT_EQ(apptest::ReadBytes(damaged + ".bak"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(apptest::CountLogLines("Kept the settings file " + damaged), 1u);

    // Only the first save keeps a copy: later saves replace our own file.
    apptest::WriteBytes(damaged, {9});
    ASSERT_TRUE(backup.KeepBeforeSave(damaged).success);
    EXPECT_EQ(apptest::ReadBytes(damaged + ".bak"), (std::vector<uint8_t>{1, 2, 3}));

    ASSERT_TRUE(backup.KeepBeforeSave(good).success);
    ASSERT_TRUE(backup.KeepBeforeSave(missing).success);
    EXPECT_FALSE(std::filesystem::exists(good + ".bak"));
    EXPECT_FALSE(std::filesystem::exists(missing + ".bak"));
}

TEST_F(SettingsFilesTest, NoSaveOverAFileThatCouldNotBeKept)
{
    const std::string damaged = Path("profile.dat");
    apptest::WriteBytes(damaged, {1, 2, 3});
    // A directory where the copy would go.
    std::filesystem::create_directory(damaged + ".bak");
    SettingsBackup backup;
    backup.NoteLoad(damaged, false);
    const OpResult kept = backup.KeepBeforeSave(damaged);
    EXPECT_FALSE(kept.success);
    EXPECT_NE(kept.errorText.find("Unable to keep the unreadable file '" + damaged + "'"), std::string::npos);
    EXPECT_TRUE(backup.IsMarked(damaged));
}

// A copy that cannot be written whole (here the process may write files of
// 4 KB at most; a full disk fails the same way part way through) fails with
// the system's own reason, and the copy kept before stays as it was: no
// truncated copy takes its place.
TEST_F(SettingsFilesTest, ACopyThatCannotBeWrittenWholeKeepsTheOlderCopy)
{
    const std::string damaged = Path("profile.dat");
    apptest::WriteBytes(damaged, std::vector<uint8_t>(64 * 1024, 0xA5));
    std::filesystem::permissions(damaged, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::vector<uint8_t> older{'o', 'l', 'd', 'e', 'r'};
    apptest::WriteBytes(damaged + ".bak", older);
    SettingsBackup backup;
    backup.NoteLoad(damaged, false);
    const std::set<std::string> names = Names();

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit capped = saved;
    capped.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const bool limited = ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
    const OpResult kept = limited ? backup.KeepBeforeSave(damaged) : OpResult::Ok();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(limited);

    EXPECT_EQ(kept.errorText, "Unable to keep the unreadable file '" + damaged + "' as '" + damaged +
                                  ".bak' before saving over it: Unable to write '" + damaged +
                                  ".bak': File too large");
    EXPECT_EQ(apptest::ReadBytes(damaged + ".bak"), older);
    EXPECT_EQ(Names(), names); // no temporary left beside it
    EXPECT_TRUE(backup.IsMarked(damaged));

    // With room again the copy is made, as private as the file.
    ASSERT_TRUE(backup.KeepBeforeSave(damaged).success);
    EXPECT_EQ(apptest::ReadBytes(damaged + ".bak"), apptest::ReadBytes(damaged));
    EXPECT_EQ(std::filesystem::status(damaged + ".bak").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A settings file far larger than any the program writes (here a sparse one
// larger than the memory) is refused without being read into memory, and is
// not copied beside itself either: the save is held back instead.
TEST_F(SettingsFilesTest, AFileLargerThanASettingsFileIsNeitherReadNorCopied)
{
    const std::string huge = Path("profile.dat");
    apptest::WriteBytes(huge, {1, 2, 3});
    std::filesystem::resize_file(huge, uint64_t{1} << 40);
    ProfileData profile;
    const OpResult read = ReadProfileFile(huge, profile);
    EXPECT_FALSE(read.success);
    EXPECT_EQ(read.errorText, "File " + huge + " is corrupted");

    std::filesystem::resize_file(huge, GuardedFileMaxSize + 1);
    SettingsBackup backup;
    backup.NoteLoad(huge, false);
    const OpResult kept = backup.KeepBeforeSave(huge);
    EXPECT_FALSE(kept.success);
    EXPECT_EQ(kept.errorText, "Unable to keep the unreadable file '" + huge + "' as '" + huge +
                                  ".bak' before saving over it: it is larger than a settings file can be");
    EXPECT_FALSE(std::filesystem::exists(huge + ".bak"));
    EXPECT_TRUE(backup.IsMarked(huge));
}

// Every song of a playlist takes its whole path field in the file, over
// 4 kB: a season of 25,000 songs (a large music library dropped in) makes a
// profile larger than any settings file is read. Written, it would be
// refused at the next start, could not be kept beside itself either, and
// every later save would be held back: the save fails instead, and the
// profile written before stays as it was.
TEST_F(SettingsFilesTest, AProfileLargerThanASettingsFileIsNotWritten)
{
    ProfileData saved;
    saved.m_defaultLocalePath = "/home/user/desmoines.zqx";
    ASSERT_TRUE(WriteProfileFile(Path("profile.dat"), saved).success);
    const std::vector<uint8_t> before = apptest::ReadBytes(Path("profile.dat"));

    ProfileData profile;
    profile.CreateDefaultSeasons();
    std::vector<Season::PlaylistEntry>& playlist = profile.m_seasons[0]->m_playlist;
    playlist.resize(25000);
    for (size_t i = 0; i < playlist.size(); ++i)
        playlist[i].song = std::make_shared<Song>("/music/" + std::to_string(i) + ".ogg");
    const OpResult written = WriteProfileFile(Path("profile.dat"), profile);
    EXPECT_FALSE(written.success);
    EXPECT_EQ(written.errorText.rfind("Unable to write '" + Path("profile.dat") + "': ", 0), 0u) << written.errorText;
    EXPECT_NE(written.errorText.find("larger than a settings file can be"), std::string::npos) << written.errorText;
    EXPECT_EQ(apptest::ReadBytes(Path("profile.dat")), before);
    ProfileData loaded;
    const OpResult read = ReadProfileFile(Path("profile.dat"), loaded);
    EXPECT_TRUE(read.success) << read.errorText;
    EXPECT_EQ(loaded.m_defaultLocalePath, "/home/user/desmoines.zqx");
}
