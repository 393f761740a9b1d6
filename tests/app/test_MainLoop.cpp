// The main loop's arithmetic with an injected timer, without a window: ticks
// per pass, no cap after a stall, the intro's overlay and its state changes,
// the skip by key, the keys of the other states, and worker failures.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/FixedTickClock.h"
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
