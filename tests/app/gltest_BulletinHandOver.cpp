// The main loop's hand-over of the warning crawl and the bulletin scroll,
// with the Simulator's own window, renderer and sound engine (manual
// output): crawls and scrolls are left in the pending slots as the bulletin
// poll leaves them, and the tick takes them into play, replaces them by
// higher ones, holds the segments under a scroll's intro, switches the music
// back after the scroll, brings back what a crawl's beep lowered, gives the
// crawl the colours of the screen under it, lets the next warning crawl the
// moment the one before it ends, and drops what the poll replaced.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "app/Simulator.h"
#include "feeds/NWSBulletinData.h"
#include "foundation/Log.h"
#include "presentation/Flavor.h"
#include "presentation/LDLSegment.h"
#include "presentation/Segment.h"
#include "presentation/VerticalBulletinScroll.h"
#include "presentation/WarningCrawl.h"
#include "presentation/support/TestSegment.h"
#include "segments/RadarSegment.h"
#include "support/MemoryLog.h"
#include "support/ProgramRun.h"

namespace
{

constexpr double Tick = FixedTickClock::TickSeconds;

std::shared_ptr<NWSBulletinData> Bulletin(uint8_t category, uint64_t priority, const std::string& text)
{
    auto bulletin = std::make_shared<NWSBulletinData>();
    bulletin->m_text = text;
    bulletin->m_category = category;
    bulletin->m_active = true;
    bulletin->m_issued = NWSBulletinData::Clock::now();
    bulletin->m_expires = NWSBulletinData::Clock::now() + std::chrono::hours(1);
    bulletin->m_priority = priority;
    return bulletin;
}

class HandOver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        LogToMemory() = true;
        simulator = std::make_unique<Simulator>(directory.Path(), directory.Executable(), directory.Path(),
                                                directory.Path(), Quorin::Audio::OutputMode::Manual);
        simulator->Init();
        ASSERT_NE(simulator->m_state, AppState::InitFailure) << simulator->m_archiveError;

        // Segments of 3 s and 60 s, the music with its linked song playing.
        for (double duration : {3.0, 60.0})
        {
            auto segment = std::make_shared<PresentationTest::TestSegment>();
            segment->m_duration = duration;
            simulator->m_activeSegments.push_back(segment);
        }
        simulator->m_currentPosition = simulator->m_activeSegments.begin();
        simulator->m_currentSegment = simulator->m_activeSegments.front();
        song = MakeSong("main", 0.5f);
        song->m_linked = MakeSong("linked", 1.0f);
        song->Play();
        simulator->m_currentSong = song;
        simulator->m_state = AppState::SimulationRunning;
        Segment::NarrationVolumeScale = 1.0f;
        Segment::AllowNarration = true;
        LogClearMemory();
    }

    void TearDown() override
    {
        Segment::NarrationSettings = nullptr;
        if (simulator != nullptr)
        {
            simulator->DestroyBulletinPresentations(true);
            simulator.reset();
            song.reset();
        }
        LogToMemory() = false;
    }

    std::shared_ptr<Song> MakeSong(const std::string& name, float volume)
    {
        const std::string path = directory.Path() + "/" + name + ".wav";
        const AudioAsset wav = PresentationTest::SilentWav(600000);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.bytes->data()), static_cast<std::streamsize>(wav.size));
        auto song = std::make_shared<Song>(path);
        song->m_volume = volume;
        return song;
    }

    // As the bulletin poll leaves them, under the store mutex.
    std::shared_ptr<WarningCrawl> PendCrawl(uint64_t priority)
    {
        return PendCrawl(priority, "TORNADO WARNING " + std::to_string(priority));
    }

    std::shared_ptr<WarningCrawl> PendCrawl(uint64_t priority, const std::string& text)
    {
        auto crawl = std::make_shared<WarningCrawl>(Bulletin(NWSBulletinData::CategoryWarning, priority, text),
                                                    &simulator->m_sound, &simulator->m_currentSegment);
        std::lock_guard<std::mutex> lock(simulator->m_storeMutex);
        simulator->m_pendingCrawl = crawl;
        return crawl;
    }

    std::shared_ptr<VerticalBulletinScroll> PendScroll(uint64_t priority, const std::string& text = "FLOOD STATEMENT")
    {
        auto scroll =
            std::make_shared<VerticalBulletinScroll>(Bulletin(NWSBulletinData::CategoryStatement, priority, text));
        std::lock_guard<std::mutex> lock(simulator->m_storeMutex);
        simulator->m_pendingScroll = scroll;
        return scroll;
    }

    // A statement's scroll, ticked past its opening until its text moves.
    std::shared_ptr<VerticalBulletinScroll> ScrollingStatement()
    {
        auto scroll = PendScroll(10, "RIVER FLOOD STATEMENT");
        for (int ticks = 0; !scroll->m_scrolling && ticks < 400; ++ticks)
            Tick1();
        return scroll;
    }

    // One tick and the passes into textures of one frame.
    void Tick1()
    {
        simulator->Update(Tick);
        simulator->PreRenderSimulation(0.0);
    }

    float MusicVolume() const { return song->m_sound->GetVolume(); }

    apptest::ProgramDirectory directory;
    std::unique_ptr<Simulator> simulator;
    std::shared_ptr<Song> song;
};

} // namespace

TEST_F(HandOver, AHigherCrawlReplacesTheActiveOneAndALowerOneWaits)
{
    auto first = PendCrawl(10);
    Tick1();
    ASSERT_EQ(simulator->m_activeCrawl, first);
    EXPECT_EQ(simulator->m_pendingCrawl, nullptr);
    EXPECT_EQ(apptest::CountLogLines("Obtained lock on warn crawl store"), 1u);
    EXPECT_TRUE(first->m_musicLowered);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.2f * 0.5f);

    auto lower = PendCrawl(5);
    Tick1();
    EXPECT_EQ(simulator->m_activeCrawl, first);
    EXPECT_EQ(simulator->m_pendingCrawl, lower);

    auto higher = PendCrawl(20);
    Tick1();
    EXPECT_EQ(simulator->m_activeCrawl, higher);
    // The replaced crawl gave back what it had lowered before the new one beeps.
    EXPECT_FALSE(first->m_musicLowered);
    EXPECT_TRUE(higher->m_musicLowered);
    EXPECT_EQ(apptest::CountLogLines("Obtained lock on warn crawl store"), 2u);

    // The store busy on the download thread: nothing is handed over, the
    // tick does not wait.
    auto waiting = PendCrawl(30);
    {
        std::lock_guard<std::mutex> lock(simulator->m_storeMutex);
        simulator->Update(Tick);
    }
    EXPECT_EQ(simulator->m_activeCrawl, higher);
    Tick1();
    EXPECT_EQ(simulator->m_activeCrawl, waiting);
}

TEST_F(HandOver, TheCrawlTakesTheRadarColoursWithTheTickThatBringsTheRadarScreen)
{
    auto radar = std::make_shared<RadarSegment>(true);
    radar->m_duration = 60.0;
    simulator->m_activeSegments.back() = radar;
    auto crawl = PendCrawl(10);
    // Every tick is followed by a frame: the band drawn with it has the
    // colours of the screen under it, also on the radar screen's first.
    for (int tick = 0; tick < 240; ++tick)
    {
        simulator->Update(Tick);
        const bool onRadar = simulator->m_currentSegment == radar;
        ASSERT_EQ(crawl->m_radarMode, onRadar) << "tick " << tick;
        ASSERT_EQ(WarningCrawl::Band().m_color, onRadar ? WarningCrawl::RadarBandColor : WarningCrawl::BandColor)
            << "tick " << tick;
    }
    EXPECT_EQ(simulator->m_currentSegment, radar);
}

// A warning still in force when a simulation ends crawls on into the next
// one, whose first frame is drawn in the pass that begins it, before its
// first tick: the crawl has the colours of that first screen already. A
// warning cuts the flavor to end on the local radar, so with "Loop
// continuously" every new run under a warning began so.
TEST_F(HandOver, ACrawlCarriedIntoTheNextSimulationHasTheColoursOfItsFirstScreen)
{
    const struct
    {
        const char* what;
        bool endsOnRadar;
    } cases[] = {
        {"ended on the radar, begins on a plain screen", true},
        {"ended on a plain screen, begins on the radar", false},
    };
    uint64_t priority = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto screen = [](bool radar) -> std::shared_ptr<Segment> {
            std::shared_ptr<Segment> segment;
            if (radar)
                segment = std::make_shared<RadarSegment>(true);
            else
                segment = std::make_shared<PresentationTest::TestSegment>();
            segment->m_duration = 60.0;
            return segment;
        };
        simulator->m_activeSegments = {screen(c.endsOnRadar)};
        simulator->m_currentPosition = simulator->m_activeSegments.begin();
        simulator->m_currentSegment = simulator->m_activeSegments.front();
        auto crawl = PendCrawl(priority++);
        Tick1();
        ASSERT_EQ(simulator->m_activeCrawl, crawl);
        ASSERT_EQ(crawl->m_radarMode, c.endsOnRadar);
        simulator->EndSimulation();

        // What the loader does once the next start's data is in.
        simulator->m_activeSegments = {screen(!c.endsOnRadar)};
        simulator->BeginSimulation(false);
        ASSERT_EQ(simulator->m_state, AppState::SimulationRunning);
        ASSERT_TRUE(simulator->CrawlShowing());
        EXPECT_EQ(crawl->m_radarMode, !c.endsOnRadar);
        EXPECT_EQ(WarningCrawl::Band().m_color, c.endsOnRadar ? WarningCrawl::BandColor : WarningCrawl::RadarBandColor);
    }
}

TEST_F(HandOver, AnEndedWarningGivesBackTheVolumesAndLetsTheScrollIn)
{
    auto crawl = PendCrawl(10);
    auto scroll = PendScroll(10);
    Tick1();
    ASSERT_TRUE(crawl->m_musicLowered);
    EXPECT_FLOAT_EQ(Segment::NarrationVolumeScale, 0.2f);
    // While the crawl shows, the scroll waits.
    EXPECT_EQ(simulator->m_activeScroll, nullptr);

    crawl->m_bulletin->m_expires = NWSBulletinData::Clock::now() - std::chrono::seconds(1);
    Tick1();
    EXPECT_FALSE(crawl->m_musicLowered);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(Segment::NarrationVolumeScale, 1.0f);
    EXPECT_EQ(simulator->m_activeScroll, scroll);
    EXPECT_EQ(apptest::CountLogLines("Obtained lock on vscrollstore"), 1u);
}

TEST_F(HandOver, TheScrollHoldsTheSegmentsThenTheMusicSwitchesBack)
{
    auto scroll = PendScroll(10, "RIVER FLOOD STATEMENT");
    const Segment* first = simulator->m_currentSegment.get();
    // The first segment is done after 3 s, but the intro holds it until the
    // text moves (event 5 at 154 ticks).
    int ticks = 0;
    while (!scroll->m_scrolling && ticks < 400)
    {
        Tick1();
        ++ticks;
        if (!scroll->m_scrolling)
        {
            ASSERT_EQ(simulator->m_currentSegment.get(), first) << ticks;
        }
    }
    EXPECT_EQ(ticks, 154);
    EXPECT_TRUE(song->m_linked->IsPlaying());
    EXPECT_FALSE(song->IsPlaying());
    EXPECT_TRUE(simulator->m_vscrollSongSwitched);
    // The segment that ended under the intro gives way as the text moves.
    EXPECT_NE(simulator->m_currentSegment.get(), first);

    // Two passes of one line, then the entry's own song again.
    while (!scroll->IsFinished() && ticks < 3000)
    {
        Tick1();
        ++ticks;
    }
    ASSERT_TRUE(scroll->IsFinished());
    Tick1();
    EXPECT_FALSE(simulator->m_vscrollSongSwitched);
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_FALSE(song->m_linked->IsPlaying());
    EXPECT_TRUE(Segment::AllowNarration);
}

// A newer statement taken into play while the first one is still in its
// intro goes straight to scrolling, and takes the screen over as the end of
// the intro would have: the music switches to the linked song and the
// screens that go on under the scroll do not narrate over it.
TEST_F(HandOver, AScrollThatReplacesOneInItsIntroTakesTheScreenOver)
{
    song->m_narrationEnabled = 1;
    Segment::NarrationSettings = song.get();
    const std::shared_ptr<Segment> second = simulator->m_activeSegments.back();
    second->m_narrationSound = simulator->m_sound.CreateSoundFromMemory(PresentationTest::SilentWav(1500));

    auto first = PendScroll(10, "RIVER FLOOD STATEMENT");
    for (int ticks = 0; ticks < 32; ++ticks)
        Tick1();
    ASSERT_FALSE(first->m_scrolling);
    ASSERT_TRUE(Segment::AllowNarration);

    auto replacement = PendScroll(20, "FLASH FLOOD STATEMENT");
    Tick1();
    ASSERT_EQ(simulator->m_activeScroll, replacement);
    ASSERT_TRUE(replacement->m_scrolling);
    EXPECT_EQ(replacement->m_underlying, nullptr);
    EXPECT_FALSE(Segment::AllowNarration);
    EXPECT_TRUE(song->m_linked->IsPlaying());
    EXPECT_FALSE(song->IsPlaying());

    // The first segment ends under the scroll; the next one plays past the
    // moment its narration would start.
    for (int ticks = 0; ticks < 160; ++ticks)
        Tick1();
    ASSERT_FALSE(replacement->IsFinished());
    ASSERT_EQ(simulator->m_currentSegment, second);
    EXPECT_FALSE(second->m_narrationStarted);
    EXPECT_TRUE(simulator->m_vscrollSongSwitched);
}

TEST_F(HandOver, AnEmptyStatementNeverHoldsTheSegments)
{
    auto scroll = PendScroll(10, "   ");
    Tick1();
    EXPECT_EQ(simulator->m_activeScroll, scroll);
    EXPECT_TRUE(scroll->IsFinished());
    const Segment* first = simulator->m_currentSegment.get();
    for (int i = 0; i < 3 * 32 + 2; ++i)
        Tick1();
    EXPECT_NE(simulator->m_currentSegment.get(), first);
}

TEST_F(HandOver, EndingTheSimulationEndsTheScrollAndStopsTheBeep)
{
    auto crawl = PendCrawl(10);
    Tick1();
    crawl->m_bulletin->m_expires = NWSBulletinData::Clock::now() - std::chrono::seconds(1);
    auto scroll = PendScroll(10);
    for (int i = 0; i < 160; ++i)
        Tick1();
    ASSERT_TRUE(scroll->m_scrolling);
    simulator->EndSimulation();
    EXPECT_TRUE(scroll->IsFinished());
    EXPECT_EQ(simulator->m_activeScroll, nullptr);
    EXPECT_EQ(simulator->m_activeCrawl, crawl);
    EXPECT_FALSE(crawl->m_beep->IsPlaying());
    EXPECT_TRUE(Segment::AllowNarration);
    EXPECT_FALSE(song->IsPlaying());
    EXPECT_FALSE(song->m_linked->IsPlaying());
    EXPECT_EQ(apptest::CountLogLines("VerticalBulletinScroll::EndIt()"), 1u);
}

TEST_F(HandOver, TheWarningCutIsTriedOnceWhileACrawlShowsEarlyInAFlavorThatHasIt)
{
    const struct
    {
        const char* what;
        uint32_t mask;
        size_t position;
        size_t cuts;
    } cases[] = {
        {"the played layout's bit, first segment", 1u, 0, 1},
        {"the played layout's bit, second segment", 1u, 1, 1},
        {"past the second segment", 1u, 2, 0},
        {"another layout's bit", 2u, 0, 0},
    };
    auto third = std::make_shared<PresentationTest::TestSegment>();
    third->m_duration = 60.0;
    simulator->m_activeSegments.push_back(third);
    for (const auto& c : cases)
    {
        LogClearMemory();
        simulator->DestroyBulletinPresentations(true);
        simulator->m_warningCut = false;
        auto flavor = std::make_shared<Flavor>("Warning test");
        flavor->m_warningFlavorMask = c.mask;
        simulator->m_currentFlavor = flavor;
        simulator->m_layoutIndex = 0;
        simulator->m_currentPosition = std::next(simulator->m_activeSegments.begin(), static_cast<long>(c.position));
        simulator->m_currentSegment = *simulator->m_currentPosition;
        PendCrawl(10);
        for (int i = 0; i < 8; ++i)
            Tick1();
        EXPECT_EQ(apptest::CountLogLines("Cutting to warning flavor..."), c.cuts) << c.what;
        EXPECT_EQ(simulator->m_warningCut, c.cuts == 1) << c.what;
    }
}

TEST_F(HandOver, AWarningDuringTheScrollIntroLetsTheSegmentsAdvance)
{
    // The statement's intro has run 1 s (its text moves only at 4.8 s) when
    // a warning arrives; the 3-s first segment still ends on time, and the
    // next one after it.
    auto scroll = PendScroll(10, "RIVER FLOOD STATEMENT");
    for (int i = 0; i < 32; ++i)
        Tick1();
    ASSERT_EQ(simulator->m_activeScroll, scroll);
    ASSERT_FALSE(scroll->m_scrolling);
    const Segment* first = simulator->m_currentSegment.get();
    PendCrawl(10);
    int ticks = 32;
    while (simulator->m_currentSegment.get() == first && ticks < 32 * 10)
    {
        Tick1();
        ++ticks;
    }
    // The tick after the one that takes it past 3 s, as without a scroll.
    EXPECT_EQ(ticks, 3 * 32 + 2);
    EXPECT_TRUE(simulator->CrawlShowing());
    EXPECT_FALSE(scroll->m_scrolling);
}

TEST_F(HandOver, UnderAWarningTheScreensLookAndSoundAsWithoutTheScroll)
{
    auto scroll = ScrollingStatement();
    ASSERT_TRUE(scroll->m_scrolling);
    auto& clock = LDLSegment::Clock;
    ASSERT_NE(clock.m_timePosition, clock.m_timeHome);
    ASSERT_TRUE(LDLSegment::LDL.m_state.forcedOn);
    ASSERT_FALSE(Segment::AllowNarration);
    ASSERT_TRUE(song->m_linked->IsPlaying());

    // The warning: clock home, narration allowed, the line on its own
    // schedule, the entry's own song back and lowered by the beep; the
    // running segment is drawn, not the scroll.
    auto crawl = PendCrawl(10);
    Tick1();
    EXPECT_EQ(clock.m_timePosition, clock.m_timeHome);
    EXPECT_TRUE(clock.m_visible);
    EXPECT_TRUE(Segment::AllowNarration);
    EXPECT_FALSE(LDLSegment::LDL.m_state.forcedOn);
    EXPECT_FALSE(VerticalBulletinScroll::Background().m_visible);
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_FALSE(song->m_linked->IsPlaying());
    EXPECT_TRUE(crawl->m_musicLowered);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.2f * 0.5f);
    EXPECT_FALSE(simulator->ScrollRunning());
    EXPECT_TRUE(scroll->IsSuspended());
    EXPECT_EQ(scroll->m_underlying, nullptr);
    const float textY = scroll->m_scroll.position.y;
    for (int i = 0; i < 64; ++i)
        Tick1();
    EXPECT_EQ(clock.m_timePosition, clock.m_timeHome);
    EXPECT_TRUE(Segment::AllowNarration);
    EXPECT_EQ(scroll->m_scroll.position.y, textY);

    // The warning over: the statement scrolls on where it was, without its
    // intro, over the linked song again, and finishes as usual.
    crawl->m_bulletin->m_expires = NWSBulletinData::Clock::now() - std::chrono::seconds(1);
    Tick1();
    EXPECT_FALSE(scroll->IsSuspended());
    EXPECT_TRUE(simulator->ScrollRunning());
    EXPECT_NE(clock.m_timePosition, clock.m_timeHome);
    EXPECT_TRUE(LDLSegment::LDL.m_state.forcedOn);
    EXPECT_FALSE(Segment::AllowNarration);
    EXPECT_TRUE(song->m_linked->IsPlaying());
    EXPECT_LT(scroll->m_scroll.position.y, textY);
    for (int ticks = 0; !scroll->IsFinished() && ticks < 3000; ++ticks)
        Tick1();
    ASSERT_TRUE(scroll->IsFinished());
    Tick1();
    EXPECT_TRUE(Segment::AllowNarration);
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_EQ(clock.m_timePosition, clock.m_timeHome);
}

// A scroll's statement counts as shown (for the poll's comparison and in the
// saved locale) from the tick that takes it into play, not before.
TEST_F(HandOver, AScrollsBulletinIsRecordedWhenItIsTakenIntoPlay)
{
    auto crawl = PendCrawl(10);
    auto scroll = PendScroll(10);
    Tick1();
    EXPECT_EQ(simulator->m_pendingScroll, scroll);
    EXPECT_EQ(simulator->m_config.m_lastScrollBulletin, nullptr);

    simulator->DestroyBulletinPresentations(false);
    Tick1();
    ASSERT_EQ(simulator->m_activeScroll, scroll);
    EXPECT_EQ(simulator->m_config.m_lastScrollBulletin, scroll->m_bulletin);
}

// A statement that ends while a warning shows over its scroll is not read on
// once the warning is over: the screens go on as they are.
TEST_F(HandOver, AStatementThatEndedUnderAWarningDoesNotComeBack)
{
    auto scroll = ScrollingStatement();
    ASSERT_TRUE(scroll->m_scrolling);
    auto crawl = PendCrawl(10);
    Tick1();
    ASSERT_TRUE(scroll->IsSuspended());

    scroll->m_bulletin->m_expires = NWSBulletinData::Clock::now() - std::chrono::seconds(1);
    crawl->m_bulletin->m_expires = NWSBulletinData::Clock::now() - std::chrono::seconds(1);
    Tick1();
    EXPECT_FALSE(simulator->ScrollRunning());
    EXPECT_TRUE(scroll->IsFinished());
    auto& clock = LDLSegment::Clock;
    EXPECT_EQ(clock.m_timePosition, clock.m_timeHome);
    EXPECT_FALSE(LDLSegment::LDL.m_state.forcedOn);
    EXPECT_FALSE(VerticalBulletinScroll::Background().m_visible);
    EXPECT_TRUE(Segment::AllowNarration);
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_FALSE(song->m_linked->IsPlaying());
    EXPECT_TRUE(simulator->ScrollAllowsAdvance());
    for (int i = 0; i < 32; ++i)
        Tick1();
    EXPECT_FALSE(simulator->ScrollRunning());
    EXPECT_TRUE(Segment::AllowNarration);
}

// A warning whose text is nothing but blanks (line feeds among them, which
// the crawl turns into spaces) has nothing to crawl: it shows nothing, so it
// must not take the screen from a statement's scroll either.
TEST_F(HandOver, AWarningWithoutTextLeavesTheScrollRunning)
{
    auto scroll = ScrollingStatement();
    ASSERT_TRUE(scroll->m_scrolling);
    uint64_t priority = 20;
    for (const char* text : {"", "\n", " \n\n "})
    {
        auto crawl = PendCrawl(priority++, text);
        const float textY = scroll->m_scroll.position.y;
        Tick1();
        ASSERT_EQ(simulator->m_activeCrawl, crawl);
        EXPECT_FALSE(simulator->CrawlShowing()) << testing::PrintToString(text);
        EXPECT_FALSE(scroll->IsSuspended());
        EXPECT_TRUE(simulator->ScrollRunning());
        EXPECT_LT(scroll->m_scroll.position.y, textY);
        EXPECT_TRUE(song->m_linked->IsPlaying());
    }
}

// A statement scrolls and a tornado warning crawls over it, the next warning
// in force waiting behind it in the store (as the bulletin poll leaves it):
// the tick on which the tornado warning ends takes the next one into play,
// and the scroll stays suspended, its text where it was.
TEST_F(HandOver, TheNextWarningCrawlsOnTheTickTheOneBeforeItEndsAndTheScrollStaysSuspended)
{
    auto scroll = ScrollingStatement();
    ASSERT_TRUE(scroll->m_scrolling);
    auto tornado = PendCrawl(20, "TORNADO WARNING");
    Tick1();
    ASSERT_EQ(simulator->m_activeCrawl, tornado);
    ASSERT_TRUE(scroll->IsSuspended());
    auto thunderstorm = PendCrawl(10, "SEVERE THUNDERSTORM WARNING");
    Tick1();
    ASSERT_EQ(simulator->m_activeCrawl, tornado);
    const float textY = scroll->m_scroll.position.y;

    tornado->m_bulletin->m_expires = NWSBulletinData::Clock::now() - std::chrono::seconds(1);
    Tick1();
    EXPECT_EQ(simulator->m_activeCrawl, thunderstorm);
    EXPECT_TRUE(simulator->CrawlShowing());
    EXPECT_TRUE(scroll->IsSuspended());
    EXPECT_FALSE(simulator->ScrollRunning());
    EXPECT_FALSE(LDLSegment::LDL.m_state.forcedOn);
    EXPECT_EQ(scroll->m_scroll.position.y, textY);
    EXPECT_TRUE(song->IsPlaying());
    // Shown now: the poll compares new warnings with this one.
    EXPECT_EQ(simulator->m_config.m_lastCrawlBulletin, thunderstorm->m_bulletin);
}

// What the bulletin poll replaced in the pending store goes with the next
// tick that gets the store, on the main thread.
TEST_F(HandOver, ATickDropsWhatThePollReplaced)
{
    std::weak_ptr<VerticalBulletinScroll> replaced;
    {
        auto scroll =
            std::make_shared<VerticalBulletinScroll>(Bulletin(NWSBulletinData::CategoryStatement, 10, "OLD STATEMENT"));
        replaced = scroll;
        std::lock_guard<std::mutex> lock(simulator->m_storeMutex);
        simulator->m_replacedPresentations.push_back(std::move(scroll));
    }
    {
        // The store busy on the download thread: the tick does not wait.
        std::lock_guard<std::mutex> lock(simulator->m_storeMutex);
        simulator->Update(Tick);
    }
    EXPECT_FALSE(replaced.expired());
    Tick1();
    EXPECT_TRUE(replaced.expired());
}
