// State 3 on the tick: segments play one after the other, each next one
// starting with the overrun of the one before, and the simulation ends (or
// starts again with "Loop continuously") after the last.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/Simulator.h"
#include "foundation/Log.h"
#include "support/MemoryLog.h"
#include "presentation/Segment.h"
#include "presentation/support/TestSegment.h"

namespace
{

constexpr double Tick = FixedTickClock::TickSeconds;

class PlaybackTest : public ::testing::Test
{
protected:
    PlaybackTest() : simulator(".", "./zephra", ".", ".", Quorin::Audio::OutputMode::Manual)
    {
        LogToMemory() = true;
        LogClearMemory();
        simulator.m_sound.Init();
        for (double duration : {1.0, 2.0, 0.5})
        {
            auto segment = std::make_shared<PresentationTest::TestSegment>();
            segment->m_duration = duration;
            simulator.m_activeSegments.push_back(segment);
        }
        simulator.m_currentPosition = simulator.m_activeSegments.begin();
        simulator.m_currentSegment = simulator.m_activeSegments.front();
        simulator.m_state = AppState::SimulationRunning;
        Segment::GlobalTime = 0.0;
    }

    ~PlaybackTest() override { LogToMemory() = false; }

    std::shared_ptr<Segment> SegmentAt(size_t index)
    {
        auto it = simulator.m_activeSegments.begin();
        std::advance(it, index);
        return *it;
    }

    // Ticks until the current segment changes; the number of ticks.
    int TicksUntilNextSegment(int limit)
    {
        const Segment* start = simulator.m_currentSegment.get();
        for (int ticks = 1; ticks <= limit; ++ticks)
        {
            simulator.Update(Tick);
            if (simulator.m_currentSegment.get() != start)
                return ticks;
        }
        return -1;
    }

    Simulator simulator;
};

} // namespace

TEST_F(PlaybackTest, SegmentsFollowWithTheirOverrunAndTheSimulationEnds)
{
    // The first segment is done once more than 1 s has passed (33 ticks);
    // the next tick moves on.
    EXPECT_EQ(TicksUntilNextSegment(100), 34);
    EXPECT_EQ(simulator.m_currentSegment, SegmentAt(1));
    // Its first update carries the overrun of the one before.
    EXPECT_DOUBLE_EQ(SegmentAt(1)->m_elapsed, 2 * Tick);
    EXPECT_DOUBLE_EQ(Segment::GlobalTime, 34 * Tick);

    EXPECT_EQ(TicksUntilNextSegment(100), 64);
    EXPECT_EQ(simulator.m_currentSegment, SegmentAt(2));
    EXPECT_EQ(apptest::CountLogLines("incrementing to next segment"), 2u);

    EXPECT_EQ(TicksUntilNextSegment(100), 16);
    EXPECT_EQ(simulator.m_currentSegment, nullptr);
    EXPECT_EQ(simulator.m_state, AppState::Configuration);
    EXPECT_EQ(apptest::CountLogLines("** END SIMULATION **"), 1u);
    EXPECT_FALSE(simulator.m_running.load());
    EXPECT_EQ(simulator.m_state, AppState::Configuration);
}

TEST_F(PlaybackTest, LoopContinuouslyStartsAgainAfterTheLast)
{
    simulator.m_profile.m_loopContinuously = 1;
    for (int i = 0; i < 200 && simulator.m_state == AppState::SimulationRunning; ++i)
        simulator.Update(Tick);
    EXPECT_EQ(apptest::CountLogLines("** END SIMULATION **"), 1u);
    // The next start is loading (this profile offers no entry for it).
    EXPECT_EQ(simulator.m_state, AppState::LoadingSimulation);
    EXPECT_EQ(simulator.m_loadPhase, Simulator::LoadPhase::NoEntry);
}

TEST_F(PlaybackTest, EscapeEndsTheSimulation)
{
    simulator.Update(Tick);
    simulator.OnKey(256, 0, 1, 0);
    EXPECT_EQ(simulator.m_state, AppState::Configuration);
    EXPECT_EQ(apptest::CountLogLines("** END SIMULATION **"), 1u);
}
