// The simulation driver without a display: the weighted choice of the
// playlist entry, references into playlists that survive edits, the cut to
// the warning flavor, the loader's phases from "Run Simulation" to the first
// segment, with the download thread's part played by the test, and what the
// end of a simulation lets go.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/PlaylistChoice.h"
#include "app/PlaylistEntryRef.h"
#include "app/Simulator.h"
#include "app/WarningCut.h"
#include "feeds/Version.h"
#include "foundation/Log.h"
#include "locations/Song.h"
#include "presentation/Flavor.h"
#include "presentation/LDLSegment.h"
#include "presentation/support/TestSegment.h"
#include "segments/LocalUpdate.h"
#include "segments/RadarSegment.h"
#include "segments/TravelCitiesForecast.h"
#include "support/MemoryLog.h"

namespace
{

using PresentationTest::TestNWSSegment;
using PresentationTest::TestSegment;

std::vector<Season::PlaylistEntry> Entries(std::vector<uint32_t> counters)
{
    std::vector<Season::PlaylistEntry> playlist(counters.size());
    for (size_t i = 0; i < counters.size(); ++i)
        playlist[i].counter = counters[i];
    return playlist;
}

// A segment that records its Init instead of loading pictures and fonts.
class CountingSegment : public TestSegment
{
public:
    void Init(Quorin::RenderManager& /*renderer*/, bool preview) override
    {
        ++inits;
        initPreview = preview;
    }
    std::shared_ptr<Segment> CreateNewDerived() override { return std::make_shared<CountingSegment>(); }

    int inits = 0;
    bool initPreview = true;
};

std::shared_ptr<Segment> Plain(double seconds)
{
    auto segment = std::make_shared<CountingSegment>();
    segment->m_duration = seconds;
    return segment;
}

std::shared_ptr<Segment> Radar(double seconds, bool current = false)
{
    auto segment = std::make_shared<RadarSegment>(current);
    segment->m_duration = seconds;
    return segment;
}

// The travel forecast plays for a fixed time of its own, whatever its duration.
std::shared_ptr<Segment> Travel()
{
    return std::make_shared<GraphicalTCF>();
}

std::shared_ptr<Segment> Text(double pageSeconds)
{
    auto segment = std::make_shared<TestNWSSegment>();
    segment->m_pageDurations = {pageSeconds, pageSeconds, pageSeconds};
    segment->m_duration = 3 * pageSeconds;
    return segment;
}

// One second of silence as a mono 8 kHz 16-bit WAV file.
void WriteQuietWav(const std::string& path)
{
    constexpr uint32_t Rate = 8000;
    constexpr uint32_t DataBytes = Rate * 2;
    std::string bytes;
    const auto text = [&bytes](const char* four) { bytes.append(four, 4); };
    const auto number = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    text("RIFF");
    number(36 + DataBytes, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2); // PCM
    number(1, 2); // mono
    number(Rate, 4);
    number(Rate * 2, 4);
    number(2, 2);
    number(16, 2);
    text("data");
    number(DataBytes, 4);
    bytes.append(DataBytes, '\0');
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// ---- the weighted choice ----

TEST(PlaylistChoice, OneEntryIsChosenAtEveryStartAndKeepsCounterAndWeightAtZero)
{
    std::mt19937 random;
    auto playlist = Entries({0});
    for (int start = 0; start < 5; ++start)
    {
        EXPECT_EQ(ChoosePlaylistEntry(playlist, random), 0u);
        EXPECT_EQ(playlist[0].counter, 0u);
        EXPECT_EQ(playlist[0].weight, 0.0f);
    }
    std::vector<Season::PlaylistEntry> empty;
    EXPECT_EQ(ChoosePlaylistEntry(empty, random), 0u);
}

TEST(PlaylistChoice, EntriesNeverPlayedAreChosenEvenlyAndTheOthersCountOneMore)
{
    std::map<size_t, int> chosen;
    for (unsigned seed = 1; seed <= 3000; ++seed)
    {
        std::mt19937 random(seed);
        auto playlist = Entries({0, 0, 0});
        const size_t index = ChoosePlaylistEntry(playlist, random);
        ASSERT_LT(index, 3u);
        ++chosen[index];
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(playlist[i].counter, i == index ? 0u : 1u);
            EXPECT_EQ(playlist[i].weight, 0.0f);
        }
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(chosen[i], 1000, 120) << "entry " << i;
}

TEST(PlaylistChoice, WeightsFollowTheCountersAndTheLongestUnplayedLeads)
{
    // Counters above n are capped at n: weights 1, 2/3, 1/3, 0 for n = 4.
    std::mt19937 random;
    auto playlist = Entries({9, 3, 2, 1});
    const std::vector<Season::PlaylistEntry> before = playlist;
    ChoosePlaylistEntry(playlist, random);
    const std::array<float, 4> weights{1.0f, 0.75f, 0.5f, 0.25f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(playlist[i].weight, weights[i]) << i;

    // Over many runs the entry of weight 1 is chosen most often and the
    // just-played one (weight 1/4 here) least.
    std::map<size_t, int> chosen;
    for (unsigned seed = 1; seed <= 2000; ++seed)
    {
        std::mt19937 seeded(seed);
        auto copy = before;
        ++chosen[ChoosePlaylistEntry(copy, seeded)];
    }
    EXPECT_GT(chosen[0], chosen[1]);
    EXPECT_GT(chosen[1], chosen[3]);
}

TEST(PlaylistChoice, TheDefaultSeedRepeatsTheChoicesOfARun)
{
    auto run = [] {
        std::mt19937 random; // 5489, as the Simulator's
        auto playlist = Entries({0, 0, 0, 0, 0});
        std::vector<size_t> picks;
        for (int start = 0; start < 20; ++start)
            picks.push_back(ChoosePlaylistEntry(playlist, random));
        return picks;
    };
    const std::vector<size_t> first = run();
    EXPECT_EQ(first, run());
    // And the choice does vary over a run.
    EXPECT_GT(std::set<size_t>(first.begin(), first.end()).size(), 1u);
}

// ---- references into playlists ----

TEST(PlaylistEntryRef, KeepsItsEntryAcrossEditsAndClearsWithIt)
{
    auto season = std::make_shared<Season>();
    season->m_playlist.resize(3);
    std::strcpy(season->m_playlist[1].name, "second");
    PlaylistEntryRef ref(season, 1);
    ASSERT_STREQ(ref->name, "second");

    // Growing the playlist moves its entries: the reference follows.
    season->m_playlist.resize(200);
    EXPECT_STREQ(ref->name, "second");
    EXPECT_TRUE(ref.Designates(&season->m_playlist[1]));

    // An entry inserted or removed before it shifts it; one after does not.
    season->m_playlist.insert(season->m_playlist.begin(), Season::PlaylistEntry{});
    ref.EntryInserted(*season, 0);
    EXPECT_STREQ(ref->name, "second");
    season->m_playlist.erase(season->m_playlist.begin() + 5);
    ref.EntryRemoved(*season, 5);
    EXPECT_STREQ(ref->name, "second");
    season->m_playlist.erase(season->m_playlist.begin());
    ref.EntryRemoved(*season, 0);
    EXPECT_STREQ(ref->name, "second");

    // Edits of another season leave it alone.
    Season other;
    ref.EntryRemoved(other, 0);
    ref.SeasonRemoved(other);
    EXPECT_STREQ(ref->name, "second");

    // Removing the entry itself clears the reference.
    season->m_playlist.erase(season->m_playlist.begin() + 1);
    ref.EntryRemoved(*season, 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST(PlaylistEntryRef, ADeletedSeasonOrAShortenedPlaylistResolvesToNone)
{
    auto season = std::make_shared<Season>();
    season->m_playlist.resize(2);
    PlaylistEntryRef last(season, 1);
    // Even an edit that nobody reported cannot make it read past the end.
    season->m_playlist.pop_back();
    EXPECT_EQ(last.Get(), nullptr);

    PlaylistEntryRef first(season, 0);
    ASSERT_NE(first.Get(), nullptr);
    season.reset();
    EXPECT_EQ(first.Get(), nullptr);

    // A season taken out of the profile but still held elsewhere.
    auto kept = std::make_shared<Season>();
    kept->m_playlist.resize(1);
    PlaylistEntryRef ref(kept, 0);
    ref.SeasonRemoved(*kept);
    EXPECT_EQ(ref.Get(), nullptr);
}

// ---- the cut to the warning flavor ----

TEST(WarningCut, SumsWholeDurationsAndThreePagesOfTextScreens)
{
    SegmentList list{Plain(10), Text(5), Radar(30)};
    EXPECT_DOUBLE_EQ(SumSegmentDurations(list, 0), 55.0);
    EXPECT_DOUBLE_EQ(SumSegmentDurations(list, 1), 45.0);
    EXPECT_DOUBLE_EQ(SumSegmentDurations(list, 3), 0.0);
    EXPECT_DOUBLE_EQ(SumSegmentDurations(list, 7), 0.0);

    // A Local Update counts the pages its nowcast filled.
    auto update = std::make_shared<LocalUpdate>();
    update->m_pageDurations = {4.0, 6.0, 8.0};
    update->m_pageCount = 2;
    EXPECT_DOUBLE_EQ(SumSegmentDurations(SegmentList{update}, 0), 10.0);
}

TEST(WarningCut, KeepsTwoSegmentsThenLoopsTheLocalRadarForTheRest)
{
    struct Case
    {
        const char* what;
        std::vector<std::shared_ptr<Segment>> segments;
        size_t current;
        bool cut;
        double secondSeconds; // after the cut
        double radarSeconds;
    };
    const std::vector<Case> cases = {
        {"first plays: the second grows to 22 s", {Plain(10), Plain(8), Radar(60), Plain(20)}, 0, true, 22, 66},
        {"second plays: the radar takes the rest", {Plain(10), Plain(8), Radar(60), Plain(20)}, 1, true, 8, 80},
        {"a text screen second keeps its pages", {Plain(10), Text(4), Radar(40), Plain(20)}, 0, true, 12, 60},
        // It cannot be stretched to 22 s, so the radar has nothing to give back.
        {"a travel forecast second keeps its fixed time", {Plain(10), Travel(), Radar(60), Plain(20)}, 0, true,
         TravelCitiesLayout::Duration, 80},
        {"a rest too short leaves the radar no time, never less", {Plain(42), Plain(8), Radar(10)}, 0, true, 22, 0},
        {"59 s in all", {Plain(10), Plain(9), Radar(40)}, 0, false, 9, 40},
        {"two segments", {Plain(60), Radar(60)}, 0, false, 60, 0},
        {"past the second segment", {Plain(10), Plain(8), Radar(60), Plain(20)}, 2, false, 8, 60},
        {"only a current radar follows", {Plain(10), Plain(8), Radar(60, true)}, 0, false, 8, 60},
        {"the radar is the first segment", {Radar(42), Plain(8), Plain(10)}, 0, false, 8, 42},
        {"the radar is the second segment", {Plain(42), Radar(8), Plain(10)}, 0, false, 8, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SegmentList list(c.segments.begin(), c.segments.end());
        const std::optional<size_t> index = CutToWarningLayout(list, c.current);
        ASSERT_EQ(index.has_value(), c.cut);
        if (!c.cut)
        {
            EXPECT_EQ(list, SegmentList(c.segments.begin(), c.segments.end()));
            continue;
        }
        EXPECT_EQ(*index, c.current);
        ASSERT_EQ(list.size(), 3u);
        auto it = list.begin();
        EXPECT_EQ(*it++, c.segments[0]);
        EXPECT_EQ(*it++, c.segments[1]);
        auto radar = std::dynamic_pointer_cast<RadarSegment>(*it);
        ASSERT_NE(radar, nullptr);
        EXPECT_FALSE(radar->m_curRadar);
        EXPECT_TRUE(radar->m_loop);
        EXPECT_DOUBLE_EQ(radar->m_duration, c.radarSeconds);
        EXPECT_GE(radar->m_duration, 0.0);
        EXPECT_DOUBLE_EQ(c.segments[1]->GetDuration(-1), c.secondSeconds);
    }
}

// ---- the loader ----

namespace
{

class DriverTest : public ::testing::Test
{
protected:
    DriverTest() : simulator(".", "./zephra", ".", ".", Quorin::Audio::OutputMode::Manual)
    {
        LogToMemory() = true;
        LogClearMemory();
        simulator.m_profile.m_seasons.clear();
    }
    ~DriverTest() override { LogToMemory() = false; }

    // A season that began on 1 January, with entries of the given flavors.
    std::shared_ptr<Season> AddSeason(const std::vector<std::shared_ptr<Flavor>>& flavors)
    {
        auto season = std::make_shared<Season>();
        season->m_dates.insert(Season::SeasonDate{1, 1});
        season->m_playlist.resize(flavors.size());
        for (size_t i = 0; i < flavors.size(); ++i)
            season->m_playlist[i].flavor = flavors[i];
        simulator.m_profile.m_seasons.push_back(season);
        return season;
    }

    static std::shared_ptr<Flavor> MakeFlavor(const std::string& name, std::vector<std::shared_ptr<Segment>> layout0)
    {
        auto flavor = std::make_shared<Flavor>(name);
        flavor->m_layouts[0] = std::move(layout0);
        return flavor;
    }

    // What the download thread does with a batch: takes it and sets its flags.
    std::set<DownloadableData*> CompleteBatch()
    {
        std::lock_guard<std::mutex> lock(simulator.m_downloadMutex);
        std::set<DownloadableData*> taken;
        for (const Simulator::DownloadRequest& request : simulator.m_requests)
        {
            taken.insert(request.data.begin(), request.data.end());
            request.flag->store(true);
        }
        simulator.m_requests.clear();
        return taken;
    }

    Simulator simulator;
};

} // namespace

TEST_F(DriverTest, RunSimulationClonesTheLayoutRequestsTheLoginAndBegins)
{
    const std::vector<std::shared_ptr<Segment>> layout{Plain(3), Plain(4)};
    auto flavor = MakeFlavor("Test", layout);
    flavor->m_radarTimes[0] = {1.0, 2.0};
    AddSeason({flavor});

    simulator.StartSimulation();
    EXPECT_EQ(simulator.m_state, AppState::LoadingSimulation);
    EXPECT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::BuildAndRequest);
    EXPECT_EQ(simulator.m_currentFlavor, flavor);
    EXPECT_EQ(simulator.m_layoutIndex, 0u);

    simulator.LoadSimulationStep();
    EXPECT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::WaitDownloads);
    ASSERT_EQ(simulator.m_activeSegments.size(), 2u);
    auto it = simulator.m_activeSegments.begin();
    for (const std::shared_ptr<Segment>& original : layout)
    {
        // Fresh clones with the flavor's duration: the flavor's own segments never play.
        EXPECT_NE(*it, original);
        EXPECT_DOUBLE_EQ((*it)->m_duration, original->m_duration);
        ++it;
    }
    EXPECT_EQ(FrameTimings, &flavor->m_radarTimes[0]);

    // Nothing begins before the batch is complete.
    simulator.LoadSimulationStep();
    EXPECT_EQ(simulator.m_state, AppState::LoadingSimulation);
    const std::set<DownloadableData*> batch = CompleteBatch();
    EXPECT_EQ(batch.count(&simulator.m_auth), 1u);

    simulator.LoadSimulationStep();
    EXPECT_EQ(simulator.m_state, AppState::SimulationRunning);
    EXPECT_TRUE(simulator.m_running.load());
    EXPECT_EQ(simulator.m_currentSegment, simulator.m_activeSegments.front());
    for (const std::shared_ptr<Segment>& segment : simulator.m_activeSegments)
    {
        auto* counting = dynamic_cast<CountingSegment*>(segment.get());
        EXPECT_EQ(counting->inits, 1);
        EXPECT_FALSE(counting->initPreview);
    }
    for (const std::shared_ptr<Segment>& original : layout)
        EXPECT_EQ(dynamic_cast<CountingSegment*>(original.get())->inits, 0);
    const std::vector<std::string> order = {"Got a playlist entry", "Got flavor ptr", "constructing the download list...",
                                            "Loading done!", "Initializing segments...", "initialize Test Segment",
                                            "** BEGIN SIMULATION **"};
    for (const std::string& line : order)
        EXPECT_GE(apptest::CountLogLines(line), 1u) << line;
}

TEST_F(DriverTest, ALayoutWithoutPlayableSegmentsPlaysTwelveSecondsOfCurrentConditions)
{
    // Layout 0's Local Update is only the placeholder that measures the nowcast.
    auto update = std::make_shared<LocalUpdate>();
    AddSeason({MakeFlavor("Empty", {update})});
    simulator.StartSimulation();
    // The fresh nowcast needs its download first.
    EXPECT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::WaitLocalUpdate);
    EXPECT_EQ(simulator.m_measuredUpdate, update);
    EXPECT_FALSE(CompleteBatch().empty());

    // Skip the measuring Init (it needs the archive's fonts): no pages.
    simulator.m_loadPhase = Simulator::LoadPhase::BuildAndRequest;
    simulator.LoadSimulationStep();
    ASSERT_EQ(simulator.m_activeSegments.size(), 1u);
    const std::shared_ptr<Segment>& fallback = simulator.m_activeSegments.front();
    EXPECT_EQ(fallback->GetName().find("Current Conditions"), 0u) << fallback->GetName();
    EXPECT_DOUBLE_EQ(fallback->m_duration, 12.0);
}

// The measure of the nowcast (due at every start while the zone has none)
// asks for the Local Update's data sets that are due, not for all of them:
// the line's month-to-date precipitation is asked for twice a day, not at
// every start, and a failing host does not take away a fresh total.
TEST_F(DriverTest, TheNowcastsMeasureAsksOnlyForTheDataSetsThatAreDue)
{
    ConfigData& config = simulator.m_config;
    DownloadableData* const nowcast = &config.m_home.m_nowcast;
    const std::vector<DownloadableData*> line = {&config.m_ccPrimary.m_precip, &config.m_ccPrimary.m_report,
                                                 &config.m_ccBackup.m_precip, &config.m_ccBackup.m_report};
    struct Case
    {
        const char* what;
        std::vector<DownloadableData*> due;
    };
    const Case cases[] = {
        {"only the nowcast", {}},
        {"the nowcast and the primary city's observation", {&config.m_ccPrimary.m_report}},
    };
    AddSeason({MakeFlavor("Measured", {std::make_shared<LocalUpdate>(), Plain(5)})});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const DownloadableData::TimePoint now = DownloadableData::Clock::now();
        for (DownloadableData* data : line)
        {
            const bool due = std::find(c.due.begin(), c.due.end(), data) != c.due.end();
            data->downloadAt = due ? DownloadableData::TimePoint{} : now;
            data->m_expiresAt = now + std::chrono::hours(1);
            data->m_badData = false;
        }
        ASSERT_TRUE(nowcast->NeedsUpdate());

        simulator.StartSimulation();
        ASSERT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::WaitLocalUpdate);
        std::set<DownloadableData*> expected(c.due.begin(), c.due.end());
        expected.insert(nowcast);
        EXPECT_EQ(CompleteBatch(), expected);
        simulator.AbandonStart();
    }
}

TEST_F(DriverTest, WithoutAnEntryOrAFlavorTheLoaderStopsAtItsDialog)
{
    // No season at all.
    simulator.StartSimulation();
    EXPECT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::NoEntry);
    // A season without entries.
    AddSeason({});
    simulator.StartSimulation();
    EXPECT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::NoEntry);
    // An entry without a flavor.
    simulator.m_profile.m_seasons.clear();
    AddSeason({nullptr});
    simulator.StartSimulation();
    EXPECT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::NoFlavor);
    EXPECT_EQ(apptest::CountLogLines("There is no flavor assigned to the playlist entry!"), 1u);
    EXPECT_EQ(simulator.m_state, AppState::LoadingSimulation);
    EXPECT_TRUE(simulator.m_activeSegments.empty());
}

TEST_F(DriverTest, APlayNextEntryIsPlayedOnceWithoutTouchingTheCounters)
{
    auto a = MakeFlavor("A", {Plain(1)});
    auto b = MakeFlavor("B", {Plain(1)});
    auto season = AddSeason({a, b});
    season->m_playlist[0].counter = 7;
    season->m_playlist[1].counter = 5;
    simulator.SetPlayNextEntry(season, 1);
    // Entries added before the start move the playlist in memory.
    season->m_playlist.resize(50);
    simulator.PlaylistEntryInserted(*season, 2);

    simulator.StartSimulation();
    EXPECT_EQ(simulator.m_currentFlavor, b);
    EXPECT_TRUE(simulator.m_currentEntry.Designates(&season->m_playlist[1]));
    EXPECT_FALSE(simulator.m_playNextEntry);
    EXPECT_EQ(season->m_playlist[0].counter, 7u);
    EXPECT_EQ(season->m_playlist[1].counter, 5u);

    // The next start chooses by weight again.
    simulator.StartSimulation();
    EXPECT_NE(season->m_playlist[0].counter, 7u);
}

TEST_F(DriverTest, ARemovedPlayNextEntryIsForgotten)
{
    auto season = AddSeason({MakeFlavor("A", {Plain(1)}), MakeFlavor("B", {Plain(1)})});
    simulator.SetPlayNextEntry(season, 1);
    season->m_playlist.erase(season->m_playlist.begin() + 1);
    simulator.PlaylistEntryRemoved(*season, 1);
    EXPECT_FALSE(simulator.m_playNextEntry);
    simulator.StartSimulation();
    EXPECT_EQ(simulator.m_currentFlavor, season->m_playlist[0].flavor);
}

TEST_F(DriverTest, ANewerServerDataVersionAsksAndThenPlaysWithoutBulletins)
{
    AddSeason({MakeFlavor("A", {Plain(1)})});
    simulator.m_auth.m_dataVersion = GetVersion() + 1;
    simulator.StartSimulation();
    simulator.LoadSimulationStep();
    CompleteBatch();
    simulator.LoadSimulationStep();
    EXPECT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::OutdatedProgram);
    EXPECT_EQ(simulator.m_state, AppState::LoadingSimulation);

    // What the dialog's "OK" does.
    simulator.m_continueAnyway = true;
    simulator.m_loadPhase = Simulator::LoadPhase::WaitDownloads;
    simulator.LoadSimulationStep();
    EXPECT_EQ(simulator.m_state, AppState::SimulationRunning);
    EXPECT_FALSE(simulator.m_running.load());
}

TEST_F(DriverTest, TheCutRebuildsTheActiveListAroundThePlayingSegment)
{
    const std::vector<std::shared_ptr<Segment>> segments{Plain(10), Plain(8), Radar(60), Plain(20)};
    simulator.m_activeSegments.assign(segments.begin(), segments.end());
    simulator.m_currentPosition = std::next(simulator.m_activeSegments.begin());
    simulator.m_currentSegment = segments[1];
    simulator.CutToWarningFlavor();
    ASSERT_EQ(simulator.m_activeSegments.size(), 3u);
    EXPECT_EQ(*simulator.m_currentPosition, segments[1]);
    EXPECT_EQ(simulator.m_currentSegment, segments[1]);
    EXPECT_EQ(simulator.m_activeSegments.back(), segments[2]);
    EXPECT_DOUBLE_EQ(segments[2]->m_duration, 80.0);
}

// Every start plays its entry's song, with the linked song that a bulletin
// scroll switches to; the end of the simulation lets both go, as the
// configuration window keeps no song of an unselected entry open. A user who
// went back and forth over a long playlist left every song that had played
// open, a descriptor and a decoder each, until the program could open no
// more files.
TEST_F(DriverTest, AnEndedSimulationKeepsNoSongOpen)
{
    const std::filesystem::path music = std::filesystem::temp_directory_path() /
                                        ("zephra-driver-songs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(music);
    const auto openInMusic = [&music] {
        int count = 0;
        for (const std::filesystem::directory_entry& fd : std::filesystem::directory_iterator("/proc/self/fd"))
        {
            std::error_code error;
            count += std::filesystem::read_symlink(fd.path(), error).parent_path() == music ? 1 : 0;
        }
        return count;
    };
    simulator.m_sound.Init();
    Song::Engine = &simulator.m_sound;
    auto flavor = MakeFlavor("A", {Plain(1)});
    auto season = AddSeason({flavor, flavor, flavor});
    for (size_t i = 0; i < season->m_playlist.size(); ++i)
    {
        const std::string path = (music / ("song" + std::to_string(i) + ".wav")).string();
        WriteQuietWav(path);
        season->m_playlist[i].song = std::make_shared<Song>(path);
    }
    const std::string linked = (music / "scroll.wav").string();
    WriteQuietWav(linked);
    season->m_playlist[0].song->m_linked = std::make_shared<Song>(linked);

    // Each entry once, and the first again: it plays after it was let go.
    for (const size_t entry : {0u, 1u, 2u, 0u})
    {
        SCOPED_TRACE("entry " + std::to_string(entry));
        simulator.SetPlayNextEntry(season, entry);
        simulator.StartSimulation();
        simulator.LoadSimulationStep();
        CompleteBatch();
        simulator.LoadSimulationStep();
        ASSERT_EQ(simulator.m_state, AppState::SimulationRunning);
        EXPECT_TRUE(season->m_playlist[entry].song->IsPlaying());
        EXPECT_EQ(openInMusic(), entry == 0 ? 2 : 1);
        // What Escape does.
        simulator.EndSimulation();
        EXPECT_EQ(openInMusic(), 0);
        EXPECT_FALSE(season->m_playlist[entry].song->HasError()) << season->m_playlist[entry].song->m_errorText;
    }
    std::filesystem::remove_all(music);
}

// After a simulation ran, the application object goes: nothing process-wide
// may keep pointing at its flavor, the flavor's radar times or its song.
TEST(SimulatorShutdown, NoProcessWidePointerOutlivesTheObjectsOfASimulation)
{
    LogMuted() = true;
    {
        Simulator simulator(".", "./zephra", ".", ".", Quorin::Audio::OutputMode::Manual);
        simulator.m_sound.Init();
        Song::Engine = &simulator.m_sound;
        simulator.m_profile.m_seasons.clear();
        auto flavor = std::make_shared<Flavor>("Test");
        flavor->m_layouts[0] = {Plain(3)};
        auto season = std::make_shared<Season>();
        season->m_dates.insert(Season::SeasonDate{1, 1});
        season->m_playlist.resize(1);
        season->m_playlist[0].flavor = flavor;
        season->m_playlist[0].song = std::make_shared<Song>("./no-such-song.ogg");
        simulator.m_profile.m_seasons.push_back(season);

        simulator.StartSimulation();
        simulator.LoadSimulationStep();
        simulator.m_batchLoaded.store(true);
        simulator.LoadSimulationStep();
        ASSERT_EQ(simulator.m_state, AppState::SimulationRunning);
        ASSERT_EQ(LDLSegment::CurrentFlavor, flavor.get());
        ASSERT_EQ(FrameTimings, &flavor->m_radarTimes[0]);
        ASSERT_EQ(Segment::NarrationSettings, season->m_playlist[0].song.get());
        simulator.EndSimulation();
    }
    EXPECT_EQ(LDLSegment::CurrentFlavor, nullptr);
    EXPECT_EQ(FrameTimings, nullptr);
    EXPECT_EQ(Segment::NarrationSettings, nullptr);
    EXPECT_EQ(Segment::Config, nullptr);
    EXPECT_EQ(Segment::Profile, nullptr);
    EXPECT_EQ(Song::Engine, nullptr);
    LogMuted() = false;
}
