// The profile's defaults, the crawl schedule, the seasons and the season in
// force through the year, playlist entry names, and the saved forms of the
// profile's parts (written here byte by byte from their layouts).
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cereal/archives/portable_binary.hpp>

#include "ByteWriter.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "locations/ProfileData.h"
#include "locations/Season.h"
#include "locations/Song.h"

namespace {

using testsupport::ByteWriter;

std::shared_ptr<Season> MakeSeason(const char* name, std::vector<Season::SeasonDate> dates)
{
    auto season = std::make_shared<Season>();
    CopyStringToBuffer(name, season->m_name, sizeof season->m_name);
    season->m_dates.insert(dates.begin(), dates.end());
    return season;
}

std::string NameOf(const Season* season)
{
    return season != nullptr ? season->m_name : "(none)";
}

template <class T>
std::vector<uint8_t> Save(const T& value)
{
    std::ostringstream stream(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        archive(value);
    }
    const std::string bytes = stream.str();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template <class T>
void Load(const std::vector<uint8_t>& bytes, T& value)
{
    membuf buffer(bytes.data(), bytes.data() + bytes.size());
    std::istream stream(&buffer);
    cereal::PortableBinaryInputArchive archive(stream);
    archive(value);
}

TEST(ProfileData, Defaults)
{
    const ProfileData profile;
    EXPECT_TRUE(profile.m_loadError.empty());
    EXPECT_TRUE(profile.m_flavors.empty());
    EXPECT_TRUE(profile.m_seasons.empty());
    for (size_t i = 0; i < ProfileData::CrawlMessageCount; ++i)
    {
        EXPECT_STREQ(profile.m_crawlMessages[i].title, ("Crawl Message " + std::to_string(i + 1)).c_str());
        EXPECT_STREQ(profile.m_crawlMessages[i].text, "This is a crawl message.");
        EXPECT_EQ(profile.m_crawlSchedule[i], -1);
    }
    EXPECT_EQ(profile.m_vsync, 1);
    EXPECT_EQ(profile.m_fullScreen, 0);
    EXPECT_EQ(profile.m_loopContinuously, 0);
    EXPECT_EQ(profile.m_dbzHide, 0);
    EXPECT_EQ(profile.m_crawlInterval, 15);
    EXPECT_EQ(profile.m_windowPosition, glm::ivec2(30, 30));
    EXPECT_EQ(profile.m_windowSize, glm::ivec2(640, 480));
    EXPECT_TRUE(profile.m_logoPath.empty());
    EXPECT_TRUE(profile.m_radarLogoPath.empty());
    EXPECT_TRUE(profile.m_defaultLocalePath.empty());
    EXPECT_EQ(profile.m_monitor.index, 0);
    EXPECT_TRUE(profile.m_monitor.name.empty());
    EXPECT_EQ(profile.m_monitor.width, 640);
    EXPECT_EQ(profile.m_monitor.height, 480);
    EXPECT_EQ(profile.m_monitor.refreshRate, 0);
    // A new profile crawls nothing at any time of day.
    for (uint8_t hour = 0; hour < 24; ++hour)
        EXPECT_EQ(profile.GetScheduledCrawlText(hour, 30), "");
}

TEST(ProfileData, DestructorLogs)
{
    LogToMemory() = true;
    LogClearMemory();
    {
        ProfileData profile;
    }
    const std::vector<std::string> lines = LogMemoryLines();
    LogToMemory() = false;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("] ProfileData dtor\n"), std::string::npos) << lines[lines.size() - 2];
}

TEST(ProfileData, CrawlSchedule)
{
    ProfileData profile;
    // Interval 15: the ten slots repeat every 150 minutes.
    EXPECT_EQ(profile.GetCrawlSlot(0, 0), 0u);
    EXPECT_EQ(profile.GetCrawlSlot(0, 14), 0u);
    EXPECT_EQ(profile.GetCrawlSlot(0, 15), 1u);
    EXPECT_EQ(profile.GetCrawlSlot(2, 15), 9u);
    EXPECT_EQ(profile.GetCrawlSlot(2, 29), 9u);
    EXPECT_EQ(profile.GetCrawlSlot(2, 30), 0u);
    EXPECT_EQ(profile.GetCrawlSlot(23, 59), (1439u / 15u) % 10u);

    // Interval 240: only slots 0 to 5 are ever used.
    profile.m_crawlInterval = 240;
    size_t highest = 0;
    for (uint8_t hour = 0; hour < 24; ++hour)
        for (uint8_t minute = 0; minute < 60; ++minute)
            highest = std::max(highest, profile.GetCrawlSlot(hour, minute));
    EXPECT_EQ(highest, 5u);

    // The slot names the message; -1 (or a value no message has) names none.
    CopyStringToBuffer("Buy a radio!", profile.m_crawlMessages[3].text, sizeof profile.m_crawlMessages[3].text);
    profile.m_crawlSchedule[1] = 3;
    profile.m_crawlSchedule[2] = 10;
    profile.m_crawlSchedule[3] = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(profile.GetScheduledCrawlText(4, 0), "Buy a radio!");
    EXPECT_EQ(profile.GetScheduledCrawlText(0, 0), "");
    EXPECT_EQ(profile.GetScheduledCrawlText(8, 0), "");
    EXPECT_EQ(profile.GetScheduledCrawlText(12, 0), "");

    // A stored interval of 0 does not divide by zero: the whole day is slot 0.
    profile.m_crawlInterval = 0;
    EXPECT_EQ(profile.GetCrawlSlot(13, 45), 0u);
}

TEST(ProfileData, DefaultSeasons)
{
    ProfileData profile;
    profile.m_seasons.push_back(MakeSeason("Old", {}));
    profile.CreateDefaultSeasons();
    ASSERT_EQ(profile.m_seasons.size(), 6u);
    const char* names[] = {"Old", "Winter", "Spring", "Summer", "Fall", "Christmas"};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_STREQ(profile.m_seasons[i]->m_name, names[i]);
        EXPECT_TRUE(profile.m_seasons[i]->m_playlist.empty());
    }
    using Dates = std::set<Season::SeasonDate>;
    EXPECT_EQ(profile.m_seasons[1]->m_dates, (Dates{{1, 1}, {12, 26}}));
    EXPECT_EQ(profile.m_seasons[2]->m_dates, (Dates{{3, 21}}));
    EXPECT_EQ(profile.m_seasons[3]->m_dates, (Dates{{6, 21}}));
    EXPECT_EQ(profile.m_seasons[4]->m_dates, (Dates{{9, 21}}));
    EXPECT_EQ(profile.m_seasons[5]->m_dates, (Dates{{12, 1}}));

    EXPECT_TRUE(profile.HasSeasonNamed("Christmas"));
    EXPECT_FALSE(profile.HasSeasonNamed("christmas"));
    EXPECT_FALSE(profile.HasSeasonNamed("Christ"));
    EXPECT_TRUE(profile.IsSeasonDateUsed({12, 26}));
    EXPECT_FALSE(profile.IsSeasonDateUsed({12, 25}));

    const std::vector<ProfileData::SeasonStartDate> dates = profile.GetSeasonStartDates();
    ASSERT_EQ(dates.size(), 6u);
    const std::pair<int, int> expected[] = {{1, 1}, {3, 21}, {6, 21}, {9, 21}, {12, 1}, {12, 26}};
    for (size_t i = 0; i < dates.size(); ++i)
    {
        EXPECT_EQ(dates[i].month, expected[i].first);
        EXPECT_EQ(dates[i].day, expected[i].second);
    }
    EXPECT_EQ(dates[0].season, profile.m_seasons[1].get());
    EXPECT_EQ(dates[5].season, profile.m_seasons[1].get());
    EXPECT_EQ(dates[4].season, profile.m_seasons[5].get());
}

TEST(ProfileData, SeasonInForceThroughTheYear)
{
    struct Case
    {
        uint8_t month;
        uint8_t day;
        const char* season;
    };

    ProfileData defaults;
    defaults.CreateDefaultSeasons();
    const Case withDefaults[] = {
        {1, 1, "Winter"},   {3, 20, "Winter"}, {3, 21, "Spring"}, {6, 20, "Spring"}, {6, 21, "Summer"},
        {9, 21, "Fall"},    {11, 30, "Fall"},  {12, 1, "Christmas"}, {12, 25, "Christmas"},
        {12, 26, "Winter"}, {12, 31, "Winter"},
    };
    for (const Case& c : withDefaults)
        EXPECT_EQ(NameOf(defaults.GetCurrentSeason(c.month, c.day)), c.season) << +c.month << "/" << +c.day;

    // Before the first start date of the year, the season that began last in
    // the year before is still in force.
    ProfileData twoSeasons;
    twoSeasons.m_seasons.push_back(MakeSeason("Summer", {{6, 21}}));
    twoSeasons.m_seasons.push_back(MakeSeason("Spring", {{3, 21}}));
    const Case acrossNewYear[] = {
        {1, 1, "Summer"}, {3, 20, "Summer"}, {3, 21, "Spring"}, {6, 20, "Spring"}, {6, 21, "Summer"}, {12, 31, "Summer"},
    };
    for (const Case& c : acrossNewYear)
        EXPECT_EQ(NameOf(twoSeasons.GetCurrentSeason(c.month, c.day)), c.season) << +c.month << "/" << +c.day;

    // No seasons, or seasons without start dates: none.
    ProfileData empty;
    EXPECT_EQ(empty.GetCurrentSeason(6, 1), nullptr);
    empty.m_seasons.push_back(MakeSeason("Undated", {}));
    EXPECT_EQ(empty.GetCurrentSeason(6, 1), nullptr);
    EXPECT_TRUE(empty.GetSeasonStartDates().empty());

    // Today's season is the one of today's local date.
    const DateTime today = DateTime::Now();
    EXPECT_EQ(defaults.GetCurrentSeason(), defaults.GetCurrentSeason(today.month, today.day));
}

TEST(Season, StartsBeforeSortsByEarliestDateAndUndatedLast)
{
    std::vector<std::shared_ptr<Season>> seasons = {
        MakeSeason("Undated", {}),         MakeSeason("Fall", {{9, 21}}), MakeSeason("Winter", {{12, 26}, {1, 1}}),
        MakeSeason("Spring", {{3, 21}}),
    };
    std::sort(seasons.begin(), seasons.end(),
              [](const auto& a, const auto& b) { return Season::StartsBefore(*a, *b); });
    EXPECT_STREQ(seasons[0]->m_name, "Winter");
    EXPECT_STREQ(seasons[1]->m_name, "Spring");
    EXPECT_STREQ(seasons[2]->m_name, "Fall");
    EXPECT_STREQ(seasons[3]->m_name, "Undated");

    const Season undated;
    EXPECT_FALSE(Season::StartsBefore(undated, undated));
    EXPECT_FALSE(Season::StartsBefore(undated, *seasons[0]));
    EXPECT_TRUE(Season::StartsBefore(*seasons[2], undated));
    EXPECT_TRUE(*seasons[1] < *seasons[2]);
}

TEST(Season, PlaylistEntryDisplayName)
{
    struct Case
    {
        const char* songPath; // null: no song
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"/music/a/b.ogg", "Ignored", "b.ogg"},
        {"C:\\music\\c.mp3", "", "c.mp3"},
        {"/music\\mixed/d.wav", "", "d.wav"},
        {"/music/a\\e.xm", "", "e.xm"},
        {"plain.mod", "", "plain.mod"},
        {"/music/", "", "/music/"},     // a separator last: the whole path
        {nullptr, "Morning", "Morning"},
        {nullptr, "  Padded ", "  Padded "},
        {nullptr, "   ", "<Untitled>"},
        {nullptr, " \t ", "<Untitled>"},
        {nullptr, "", "<Untitled>"},
    };
    for (const Case& c : cases)
    {
        Season::PlaylistEntry entry{};
        CopyStringToBuffer(c.name, entry.name, sizeof entry.name);
        if (c.songPath != nullptr)
            entry.song = std::make_shared<Song>(c.songPath);
        EXPECT_EQ(entry.GetDisplayName(), c.expected) << (c.songPath ? c.songPath : c.name);
    }
}

TEST(ProfileParts, SavedForms)
{
    // A crawl message: title and text written whole.
    ProfileData::CrawlMessage message;
    CopyStringToBuffer("Ad", message.title, sizeof message.title);
    CopyStringToBuffer("Text", message.text, sizeof message.text);
    ByteWriter crawl;
    crawl.ArchiveStart().ClassVersion("CrawlMessage", 1).Chars("Ad", 19).Chars("Text", 281);
    EXPECT_EQ(Save(message), crawl.Data());

    // The monitor: index, name, width, height and refresh rate only.
    ProfileData::MonitorConfig monitor;
    monitor.index = 2;
    monitor.name = "HDMI-1";
    monitor.width = 1920;
    monitor.height = 1080;
    monitor.redBits = 8;
    monitor.refreshRate = 60;
    ByteWriter screen;
    screen.ArchiveStart().ClassVersion("MonitorConfig", 1).I32(2).Text("HDMI-1").I32(1920).I32(1080).I32(60);
    EXPECT_EQ(Save(monitor), screen.Data());

    // A song with its linked song, each at its first occurrence.
    auto song = std::make_shared<Song>("/music/a.ogg");
    song->m_start = 1500;
    song->m_offset = -250;
    song->m_volume = 0.5f;
    song->m_narrationEnabled = 1;
    song->m_narrationVolume = 0.75f;
    song->m_linked = std::make_shared<Song>("/music/b.ogg");
    ByteWriter songs;
    songs.ArchiveStart().U32(0x80000001u).ClassVersion("Song", 1);
    songs.Chars("/music/a.ogg", 4096).U32(1500).I32(-250).F32(0.5f);
    songs.U32(0x80000002u).Chars("/music/b.ogg", 4096).U32(0).I32(0).F32(1.0f).U32(0).U8(0).F32(1.0f);
    songs.U8(1).F32(0.75f);
    EXPECT_EQ(Save(song), songs.Data());

    std::shared_ptr<Song> loaded;
    Load(songs.Data(), loaded);
    ASSERT_TRUE(loaded && loaded->m_linked);
    EXPECT_STREQ(loaded->m_path, "/music/a.ogg");
    EXPECT_EQ(loaded->m_start, 1500u);
    EXPECT_EQ(loaded->m_offset, -250);
    EXPECT_EQ(loaded->m_volume, 0.5f);
    EXPECT_EQ(loaded->m_narrationEnabled, 1);
    EXPECT_EQ(loaded->m_narrationVolume, 0.75f);
    EXPECT_STREQ(loaded->m_linked->m_path, "/music/b.ogg");
    EXPECT_EQ(loaded->m_linked->m_linked, nullptr);
    EXPECT_EQ(loaded->m_length, 0u);
    EXPECT_TRUE(loaded->m_errorText.empty());
    EXPECT_EQ(loaded->m_sound, nullptr);

    // A start date.
    ByteWriter date;
    date.ArchiveStart().ClassVersion("SeasonDate", 1).U8(12).U8(26);
    EXPECT_EQ(Save(Season::SeasonDate{12, 26}), date.Data());
}

// Character arrays end with a NUL after loading, whatever the file held.
TEST(ProfileParts, LoadedCharacterArraysAreTerminated)
{
    ByteWriter crawl;
    crawl.ArchiveStart().ClassVersion("CrawlMessage", 1).Fill(19, 'T').Fill(281, 'X');
    ProfileData::CrawlMessage message;
    Load(crawl.Data(), message);
    EXPECT_EQ(std::string(message.title), std::string(18, 'T'));
    EXPECT_EQ(std::string(message.text), std::string(280, 'X'));

    ByteWriter song;
    song.ArchiveStart().U32(0x80000001u).ClassVersion("Song", 1).Fill(4096, 'p');
    song.U32(0).I32(0).F32(1.0f).U32(0).U8(0).F32(1.0f);
    std::shared_ptr<Song> loaded;
    Load(song.Data(), loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::strlen(loaded->m_path), Song::PathSize - 1);
}

// Character arrays are raw bytes in every archive; loading leaves nothing
// after the terminator. A big-endian file swaps its numbers, not its texts.
TEST(ProfileParts, CharacterArraysAreRawBytesInBothByteOrders)
{
    for (ByteWriter::Order order : {ByteWriter::Order::Little, ByteWriter::Order::Big})
    {
        ByteWriter crawl(order);
        crawl.ArchiveStart().ClassVersion("CrawlMessage", 1);
        crawl.Chars(std::string("Ad\0old title", 12), 19).Chars("Buy a radio!", 281);
        ProfileData::CrawlMessage message;
        Load(crawl.Data(), message);
        EXPECT_EQ(std::string(message.title, 19), std::string("Ad") + std::string(17, '\0'));
        EXPECT_STREQ(message.text, "Buy a radio!");

        ByteWriter song(order);
        song.ArchiveStart().U32(0x80000001u).ClassVersion("Song", 1).Chars("/music/a.ogg", 4096);
        song.U32(1500).I32(-250).F32(0.5f).U32(0).U8(1).F32(0.75f);
        std::shared_ptr<Song> loaded;
        Load(song.Data(), loaded);
        ASSERT_TRUE(loaded);
        EXPECT_STREQ(loaded->m_path, "/music/a.ogg");
        EXPECT_EQ(loaded->m_start, 1500u);
        EXPECT_EQ(loaded->m_offset, -250);
        EXPECT_EQ(loaded->m_narrationVolume, 0.75f);
    }
}

// The sound layer refuses a volume that is no number, so a narration
// started at one ended the program; the editor keeps both volumes in 0..1,
// and a damaged file's come back there too, no number as a new song's 1.
TEST(ProfileParts, DamagedSongVolumesLoadWithinTheEditorsRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float stored;
        float loaded;
    } cases[] = {{nan, 1.0f}, {inf, 1.0f}, {-inf, 0.0f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases)
    {
        ByteWriter song;
        song.ArchiveStart().U32(0x80000001u).ClassVersion("Song", 1).Chars("/music/a.ogg", 4096);
        song.U32(0).I32(0).F32(c.stored).U32(0).U8(1).F32(c.stored);
        std::shared_ptr<Song> loaded;
        Load(song.Data(), loaded);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->m_volume, c.loaded) << c.stored;
        EXPECT_EQ(loaded->m_narrationVolume, c.loaded) << c.stored;
    }
}

// Every song of a chain checked the whole chain after it for a loop, so a
// profile of one chain of 24,000 linked songs (99 MB) took 14 s to read; the
// editor links only a song of its own, so a chain longer than the limit is
// refused as damage. Each song of a chain is read inside the one before it:
// the chain of 24,000, a file just under the size that settings files may
// have, was read to its end before the refusal, and from 20,000 songs on
// that ran the stack out.
TEST(ProfileParts, LongChainsOfLinkedSongsAreRefused)
{
    const auto chainOf = [](size_t links) {
        ByteWriter chain;
        chain.ArchiveStart();
        for (size_t i = 0; i <= links; ++i)
        {
            chain.U32(0x80000000u | static_cast<uint32_t>(i + 1));
            if (i == 0)
                chain.ClassVersion("Song", 1);
            chain.Chars("/music/" + std::to_string(i) + ".ogg", 4096).U32(0).I32(0).F32(1.0f);
        }
        chain.U32(0); // the last song links to none
        for (size_t i = 0; i <= links; ++i)
            chain.U8(0).F32(1.0f);
        return chain.Data();
    };
    for (const size_t links : {Song::MaxLinkedSongs, Song::MaxLinkedSongs + 1, size_t{24000}})
    {
        std::shared_ptr<Song> song;
        if (links <= Song::MaxLinkedSongs)
        {
            Load(chainOf(links), song);
            size_t count = 0;
            for (const Song* linked = song->m_linked.get(); linked != nullptr; linked = linked->m_linked.get())
                ++count;
            EXPECT_EQ(count, links);
        }
        else
        {
            EXPECT_THROW(Load(chainOf(links), song), cereal::Exception) << links;
        }
    }
}

TEST(ProfileParts, DamagedPartsFailCleanly)
{
    // A negative monitor index loads as 0.
    ByteWriter negative;
    negative.ArchiveStart().ClassVersion("MonitorConfig", 1).I32(-1).Text("DP-2").I32(800).I32(600).I32(75);
    ProfileData::MonitorConfig monitor;
    Load(negative.Data(), monitor);
    EXPECT_EQ(monitor.index, 0);
    EXPECT_EQ(monitor.name, "DP-2");
    EXPECT_EQ(monitor.refreshRate, 75);

    // A monitor name that claims far more bytes than there are.
    ByteWriter hugeName;
    hugeName.ArchiveStart().ClassVersion("MonitorConfig", 1).I32(0).U64(uint64_t{1} << 60).Fill(40, 'M');
    EXPECT_THROW(Load(hugeName.Data(), monitor), cereal::Exception);

    // Linked songs that lead back to themselves: A -> B -> A.
    ByteWriter loop;
    loop.ArchiveStart().U32(0x80000001u).ClassVersion("Song", 1);
    loop.Chars("a", 4096).U32(0).I32(0).F32(1.0f);
    loop.U32(0x80000002u).Chars("b", 4096).U32(0).I32(0).F32(1.0f).U32(1).U8(0).F32(1.0f);
    loop.U8(0).F32(1.0f);
    std::shared_ptr<Song> looped;
    EXPECT_THROW(Load(loop.Data(), looped), cereal::Exception);

    // A song linked to itself.
    ByteWriter self;
    self.ArchiveStart().U32(0x80000001u).ClassVersion("Song", 1);
    self.Chars("a", 4096).U32(0).I32(0).F32(1.0f).U32(1).U8(0).F32(1.0f);
    EXPECT_THROW(Load(self.Data(), looped), cereal::Exception);

    // Every cut of a good song.
    auto chain = std::make_shared<Song>("a");
    chain->m_linked = std::make_shared<Song>("b");
    const std::vector<uint8_t> good = Save(chain);
    for (size_t size = 0; size < good.size(); ++size)
    {
        std::shared_ptr<Song> cut;
        EXPECT_THROW(Load(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)), cut),
                     cereal::Exception)
            << size;
    }
}

} // namespace
