// The main loop's arithmetic with an injected timer, without a window: ticks
// per pass, no cap after a stall, the intro's overlay and its state changes,
// the skip by key, the keys of the other states, worker failures, and the
// pacing of frames at the display's rate.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/FixedTickClock.h"
#include "app/FramePacer.h"
#include "app/Simulator.h"
#include "foundation/Log.h"

namespace
{

constexpr uint64_t Nanoseconds = 1000000000ull;

// Ticks of each pass for passes spaced by the given number of timer units.
std::vector<int> TicksPerPass(uint64_t frequency, uint64_t unitsPerPass, int passes)
{
    FixedTickClock clock;
    uint64_t now = 12345;
    clock.Start(frequency, now);
    std::vector<int> ticks;
    for (int i = 0; i < passes; ++i)
    {
        now += unitsPerPass;
        clock.Accumulate(now);
        int n = 0;
        while (clock.TakeTick())
            ++n;
        ticks.push_back(n);
        EXPECT_LT(clock.RemainderSeconds(), FixedTickClock::TickSeconds);
    }
    return ticks;
}

int Sum(const std::vector<int>& values)
{
    int sum = 0;
    for (int v : values)
        sum += v;
    return sum;
}

// A Simulator without window or files, its sound on the manual output, its
// timer under the test's control.
class MainLoopTest : public ::testing::Test
{
protected:
    MainLoopTest() : simulator(".", "./zephra", ".", ".", Quorin::Audio::OutputMode::Manual)
    {
        LogMuted() = true;
        simulator.m_sound.Init();
        simulator.SetTimer([this] { return now; }, Nanoseconds);
        simulator.AdvanceTime();
    }

    ~MainLoopTest() override { LogMuted() = false; }

    // Moves the timer on by the given seconds and runs the ticks that are due.
    int Pass(double seconds)
    {
        now += static_cast<uint64_t>(seconds * static_cast<double>(Nanoseconds));
        return simulator.AdvanceTime();
    }

    // Runs single ticks until the state changes (at most limit ticks);
    // returns the number of ticks run.
    int TicksUntilStateChanges(int limit)
    {
        const AppState start = simulator.m_state;
        for (int ticks = 1; ticks <= limit; ++ticks)
        {
            Pass(FixedTickClock::TickSeconds);
            if (simulator.m_state != start)
                return ticks;
        }
        return -1;
    }

    uint64_t now = 5 * Nanoseconds;
    Simulator simulator;
};

} // namespace

TEST(FixedTickClock, TicksFollowTheFrameRate)
{
    // 60 frames a second: at most one tick a pass, about every second pass.
    const std::vector<int> at60 = TicksPerPass(Nanoseconds, Nanoseconds / 60, 120);
    for (int n : at60)
        EXPECT_LE(n, 1);
    EXPECT_GE(Sum(at60), 63);
    EXPECT_LE(Sum(at60), 64);

    // 20 frames a second: one or two ticks every pass.
    const std::vector<int> at20 = TicksPerPass(Nanoseconds, Nanoseconds / 20, 40);
    for (int n : at20)
    {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 2);
    }
    EXPECT_EQ(Sum(at20), 64);

}

TEST(FixedTickClock, NoCapAfterAStallAndNoTimeFromABackwardTimer)
{
    FixedTickClock clock;
    clock.Start(Nanoseconds, 100);
    clock.Accumulate(100 + 2 * Nanoseconds);
    int ticks = 0;
    while (clock.TakeTick())
        ++ticks;
    EXPECT_EQ(ticks, 64);

    clock.Accumulate(50);
    EXPECT_FALSE(clock.TakeTick());
    // Time that is rebased away is not simulated.
    clock.Rebase(50 + Nanoseconds);
    clock.Accumulate(50 + Nanoseconds);
    EXPECT_FALSE(clock.TakeTick());
}

// Frames that take `cost` timer units each, for one second of the timer:
// the frames begun and the units slept after the second frame (after the
// first, whose start the pacer does not know, it waits a whole period).
struct PacedSecond
{
    int frames = 0;
    uint64_t slept = 0;
};

PacedSecond PaceOneSecond(FramePacer& pacer, uint64_t cost)
{
    PacedSecond result;
    uint64_t now = 777;
    const uint64_t end = now + Nanoseconds;
    while (now < end)
    {
        ++result.frames;
        now += cost;
        const uint64_t wake = pacer.NextWake(now);
        EXPECT_GE(wake, now);
        if (result.frames > 1)
            result.slept += wake - now;
        now = wake;
    }
    return result;
}

TEST(FramePacer, FramesFollowTheDisplayRateWhateverTheFrameCosts)
{
    struct Case
    {
        double rate;        // as the display reports it
        uint64_t cost;      // timer units a frame takes, the swap included
        int frames;         // frames begun in one second
        bool sleeps;
    };
    const Case cases[] = {
        {60.0, 0, 60, true},                      // a swap that does not wait
        {60.0, Nanoseconds / 500, 60, true},      // 2 ms of drawing
        {0.0, Nanoseconds / 1000, 60, true},      // rate unknown: 60 Hz
        {75.0, Nanoseconds / 1000, 75, true},
        {144.0, Nanoseconds / 1000, 144, true},
        {60.0, Nanoseconds / 60, 60, false},      // a swap that waits for the blank
        {60.0, Nanoseconds / 40, 40, false},      // slower than the display: never sleeps
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", cost " << c.cost);
        FramePacer pacer;
        pacer.SetRate(c.rate, Nanoseconds);
        const PacedSecond second = PaceOneSecond(pacer, c.cost);
        EXPECT_NEAR(second.frames, c.frames, 1);
        EXPECT_EQ(second.slept > 0, c.sleeps);
    }
}

TEST(FramePacer, AStallStartsANewScheduleInsteadOfRacingToCatchUp)
{
    FramePacer pacer;
    pacer.SetRate(60.0, Nanoseconds);
    uint64_t now = 1000;
    EXPECT_EQ(pacer.NextWake(now), now + pacer.Period());
    now += pacer.Period() + Nanoseconds / 100;
    EXPECT_EQ(pacer.NextWake(now), 1000 + 2 * pacer.Period());
    // Half a second without a frame: the next frames are a period apart from
    // the late one, not drawn back to back.
    now += Nanoseconds / 2;
    EXPECT_EQ(pacer.NextWake(now), now);
    const uint64_t late = now;
    now += 1000;
    EXPECT_EQ(pacer.NextWake(now), late + pacer.Period());
}

TEST_F(MainLoopTest, PassesArePacedAtSixtyWithoutADisplayAndTheTickStaysFixed)
{
    // No window, so no rate from a display: 60 Hz. The sleeper moves the
    // injected timer on as a real sleep would.
    int sleeps = 0;
    simulator.SetTimer([this] { return now; }, Nanoseconds, [this, &sleeps](uint64_t wake) {
        ++sleeps;
        now = wake;
    });
    simulator.AdvanceTime();
    const uint64_t start = now;
    int passes = 0;
    int ticks = 0;
    while (now - start < 2 * Nanoseconds)
    {
        // A pass that costs 1 ms, then the pace.
        ticks += Pass(0.001);
        simulator.PaceFrame();
        ++passes;
    }
    EXPECT_NEAR(passes, 120, 1);
    EXPECT_GE(sleeps, passes - 2);
    EXPECT_NEAR(ticks, 64, 1);
}

TEST_F(MainLoopTest, AStallRunsEveryMissedTickInTheNextPass)
{
    EXPECT_EQ(Pass(2.0), 64);
    EXPECT_EQ(Pass(FixedTickClock::TickSeconds / 2), 0);
    EXPECT_EQ(Pass(FixedTickClock::TickSeconds / 2), 1);
}

TEST_F(MainLoopTest, IntroOverlayAndStatesFourFiveOne)
{
    ASSERT_EQ(simulator.m_state, AppState::IntroLogo);
    // Transparent until 3.0 s into the logo phase.
    for (int tick = 0; tick < 96; ++tick)
    {
        Pass(FixedTickClock::TickSeconds);
        ASSERT_EQ(simulator.m_intro.m_fade.a, 0.0f) << "tick " << tick;
    }
    EXPECT_DOUBLE_EQ(simulator.m_intro.m_timer, 3.0);
    // Opaque 0.25 s later.
    Pass(0.25);
    EXPECT_FLOAT_EQ(simulator.m_intro.m_fade.a, 1.0f);
    EXPECT_EQ(simulator.m_state, AppState::IntroLogo);

    // The credits begin once the timer passes 3.5 s: 113 ticks in all.
    EXPECT_EQ(TicksUntilStateChanges(100), 113 - 96 - 8);
    EXPECT_EQ(simulator.m_state, AppState::IntroCredits);
    EXPECT_DOUBLE_EQ(simulator.m_intro.m_timer, 0.0);
    EXPECT_FLOAT_EQ(simulator.m_intro.m_fade.a, 1.0f);

    // Covered until 0.5 s, clear a tick after 1.0 s, covered again from 3.0 s.
    Pass(0.5);
    EXPECT_FLOAT_EQ(simulator.m_intro.m_fade.a, 1.0f);
    Pass(0.5 + FixedTickClock::TickSeconds);
    EXPECT_NEAR(simulator.m_intro.m_fade.a, 0.0f, 1e-6);
    Pass(2.0 - FixedTickClock::TickSeconds);
    EXPECT_NEAR(simulator.m_intro.m_fade.a, 0.0f, 1e-6);
    Pass(0.25);
    EXPECT_FLOAT_EQ(simulator.m_intro.m_fade.a, 1.0f);
    EXPECT_EQ(simulator.m_state, AppState::IntroCredits);

    EXPECT_EQ(TicksUntilStateChanges(100), 113 - 104);
    EXPECT_EQ(simulator.m_state, AppState::Configuration);
    EXPECT_EQ(simulator.m_renderer.m_clearColor, RGBAColor(14, 14, 14, 255));
    EXPECT_EQ(simulator.m_renderWidth, 640);
    EXPECT_EQ(simulator.m_renderHeight, 480);
}

TEST_F(MainLoopTest, AKeyPressEarlyInAPhaseSkipsToTwoAndAHalfSeconds)
{
    Pass(1.0);
    // Releases and repeats do nothing.
    simulator.OnKey(GLFW_KEY_A, 0, GLFW_RELEASE, 0);
    simulator.OnKey(GLFW_KEY_A, 0, GLFW_REPEAT, 0);
    EXPECT_DOUBLE_EQ(simulator.m_intro.m_timer, 1.0);

    simulator.OnKey(GLFW_KEY_A, 0, GLFW_PRESS, 0);
    EXPECT_DOUBLE_EQ(simulator.m_intro.m_timer, 2.5);
    // A second press is too late to skip again.
    simulator.OnKey(GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    EXPECT_DOUBLE_EQ(simulator.m_intro.m_timer, 2.5);

    // The overlay covers from 3.0 s and the credits begin after 3.5 s.
    Pass(0.5);
    EXPECT_EQ(simulator.m_intro.m_fade.a, 0.0f);
    Pass(0.25);
    EXPECT_FLOAT_EQ(simulator.m_intro.m_fade.a, 1.0f);
    EXPECT_EQ(TicksUntilStateChanges(20), 9);
    EXPECT_EQ(simulator.m_state, AppState::IntroCredits);

    // The same in the credits.
    Pass(0.25);
    simulator.OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    EXPECT_DOUBLE_EQ(simulator.m_intro.m_timer, 2.5);
    EXPECT_EQ(TicksUntilStateChanges(40), 33);
    EXPECT_EQ(simulator.m_state, AppState::Configuration);
}

TEST_F(MainLoopTest, KeysOfTheOtherStates)
{
    simulator.m_state = AppState::MapOptions;
    simulator.OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    EXPECT_EQ(simulator.m_state, AppState::Configuration);
    simulator.m_state = AppState::RadarMapCenter;
    simulator.OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    EXPECT_EQ(simulator.m_state, AppState::Configuration);

    simulator.m_profile.m_windowPosition = glm::ivec2(-900, 5000);
    simulator.OnKey(GLFW_KEY_F9, 0, GLFW_PRESS, 0);
    EXPECT_EQ(simulator.m_profile.m_windowPosition, glm::ivec2(30, 30));

    simulator.m_profile.m_windowPosition = glm::ivec2(5, -20);
    simulator.PlaceWindowAtSavedPosition();
    EXPECT_EQ(simulator.m_profile.m_windowPosition, glm::ivec2(30, 30));
    simulator.m_profile.m_windowPosition = glm::ivec2(200, 31);
    simulator.PlaceWindowAtSavedPosition();
    EXPECT_EQ(simulator.m_profile.m_windowPosition, glm::ivec2(200, 31));

    simulator.SetRenderSize(600, 400);
    EXPECT_EQ(simulator.m_renderWidth, 640);
    EXPECT_EQ(simulator.m_renderHeight, 480);
    simulator.SetRenderSize(1920, 1080);
    EXPECT_EQ(simulator.m_renderWidth, 1920);
    EXPECT_EQ(simulator.m_renderHeight, 1080);
}

// A saved window position is kept where a monitor shows its corner; one that
// no monitor shows any more goes 30 pixels into the monitor nearest it.
TEST(WindowPlacement, APositionNoMonitorShowsGoesOntoTheNearestMonitor)
{
    const ScreenArea wide{0, 0, 1920, 1080};
    const ScreenArea right{1920, 0, 1280, 1024};
    const ScreenArea small{0, 0, 1024, 768};
    struct Case
    {
        const char* what;
        std::vector<ScreenArea> areas;
        glm::ivec2 saved;
        glm::ivec2 placed;
    };
    const std::vector<Case> cases{
        {"on the first monitor", {wide, right}, {200, 31}, {200, 31}},
        {"on the second monitor", {wide, right}, {2500, 900}, {2500, 900}},
        {"at the first monitor's last pixel", {wide, right}, {1919, 1079}, {1919, 1079}},
        {"second monitor removed", {wide}, {3000, 200}, {30, 30}},
        {"below the shorter monitor", {wide, right}, {2500, 1050}, {1950, 30}},
        {"below both", {wide, right}, {100, 1200}, {30, 30}},
        {"past the right of both", {wide, right}, {5000, 100}, {1950, 30}},
        {"desktop made smaller", {small}, {1500, 900}, {30, 30}},
        {"far beyond every monitor", {wide, right}, {2147483000, 2147483000}, {1950, 30}},
        {"no monitor known", {}, {3000, 200}, {3000, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionOnAMonitor(c.saved, c.areas), c.placed) << c.what;
}

TEST_F(MainLoopTest, AWorkerFailureIsRethrownWithItsMessage)
{
    EXPECT_NO_THROW(simulator.CheckThreadException());
    simulator.StoreThreadException(std::runtime_error("DataManager::GetData: No such data named DB/zones2"),
                                   "Load shape DB");
    try
    {
        simulator.CheckThreadException();
        FAIL() << "no exception";
    }
    catch (const std::exception& error)
    {
        EXPECT_STREQ(error.what(), "DataManager::GetData: No such data named DB/zones2");
    }
}
