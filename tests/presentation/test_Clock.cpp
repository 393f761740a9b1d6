// The clock without a window: its texts, the fade and reveal animation on
// the locale's clock (replaced by a test clock), and its placements.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/RenderManager.h"
#include "presentation/Clock.h"
#include "presentation/LocaleClock.h"

namespace
{

// A tick is 1/32 s. The reveal and fade numbers below are traced in multiples of it, for example 5
// ticks = 0.15625 s.
constexpr double Tick = 1.0 / 32.0;

// Hours run from 12 AM through 11 and 12 PM. A one-digit hour is padded with a leading space so
// that every time text is 11 characters. The date's day of month is padded the same way, as in
// "FRI DEC  5".
TEST(ClockText, TwelveHourTimeAndCapitalDate)
{
    const struct
    {
        DateTime at;
        const char* time;
    } times[] = {
        {DateTime(2024, 3, 4, 0, 0, 5), "12:00:05 AM"},
        {DateTime(2024, 3, 4, 12, 30, 0), "12:30:00 PM"},
        {DateTime(2024, 3, 4, 9, 5, 7), " 9:05:07 AM"},
        {DateTime(2024, 3, 4, 22, 4, 38), "10:04:38 PM"},
        {DateTime(2024, 3, 4, 11, 59, 59), "11:59:59 AM"},
    };
    for (const auto& c : times)
        EXPECT_EQ(Clock::FormatTime(c.at), c.time);

    EXPECT_EQ(Clock::FormatDate(DateTime(2025, 12, 5)), "FRI DEC  5");
    EXPECT_EQ(Clock::FormatDate(DateTime(2024, 3, 31)), "SUN MAR 31");
}

class ClockAnimation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures the fixture. TearDown restores the default source with nullptr
        // before the fixture dies, so later tests never call into a destroyed object.
        SetLocaleNowSource([this] { return m_now; });
    }
    void TearDown() override { SetLocaleNowSource(nullptr); }

    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            m_clock.Update(Tick);
    }

    DateTime m_now{2024, 3, 4, 22, 4, 37};
    Clock m_clock;
};

} // namespace

TEST_F(ClockAnimation, AfterResetBothTextsAreRevealedTimeFirst)
{
    // The first Update after construction fills both texts from the test clock, with nothing yet
    // revealed and no old time to fade.
    m_clock.Update(Tick);
    const Clock::Animation& a = m_clock.m_animation;
    EXPECT_EQ(a.timeText, "10:04:37 PM");
    EXPECT_EQ(a.dateText, "MON MAR  4");
    EXPECT_EQ(a.oldTimeText, "");
    EXPECT_EQ(a.timeRevealCount, 0);
    EXPECT_EQ(a.dateRevealCount, 0);

    Ticks(2); // 2/32 s of 0.15 s: 11 x 0.0625 / 0.15 = 4.6 characters
    // 4.6 characters are counted as 4, so partial characters are not revealed.
    EXPECT_EQ(a.timeRevealCount, 4);
    EXPECT_EQ(a.dateRevealCount, 0);

    Ticks(3); // 5/32 > 0.15: the time is complete, the date starts
    EXPECT_EQ(a.timeRevealCount, 11);
    EXPECT_EQ(a.dateRevealCount, 2);
    Ticks(1);
    // Each further tick of 1/32 s adds two date characters.
    EXPECT_EQ(a.dateRevealCount, 4);
    Ticks(5);
    EXPECT_EQ(a.dateRevealCount, 10);
}

TEST_F(ClockAnimation, AChangedSecondFadesOnlyWhatChanged)
{
    // Sixteen ticks, 0.5 s, finish both reveals before the second changes.
    Ticks(16);
    m_now = DateTime(2024, 3, 4, 22, 4, 38);
    m_clock.Update(Tick);
    const Clock::Animation& a = m_clock.m_animation;
    EXPECT_EQ(a.timeText, "10:04:38 PM");
    EXPECT_EQ(a.oldTimeText, "10:04:37 PM");
    // Only the characters that old and new times share stay in the common text. The changed last
    // digit becomes a space, so only it fades and is revealed again.
    EXPECT_EQ(a.commonTimeText, "10:04:3  PM");
    EXPECT_EQ(a.timeFadeColor.a, 255);
    EXPECT_EQ(a.timeRevealCount, 0);
    // The date did not change: neither faded nor revealed again.
    EXPECT_EQ(a.dateRevealCount, 10);
    EXPECT_EQ(a.dateFadeColor.a, 0);

    m_clock.Update(Tick);
    EXPECT_EQ(a.timeFadeColor.a, 220); // (1 - 0.03125 / 0.23) x 255
    Ticks(7); // 8/32 > 0.23
    // Eight ticks, 0.25 s, pass the 0.23 s fade, and the new time is fully revealed by then.
    EXPECT_EQ(a.timeFadeColor.a, 0);
    EXPECT_EQ(a.timeRevealCount, 11);
}

TEST_F(ClockAnimation, ANewDayFadesTheDateOnItsOwn)
{
    m_now = DateTime(2024, 3, 4, 23, 59, 59);
    Ticks(16);
    m_now = DateTime(2024, 3, 5, 0, 0, 0);
    m_clock.Update(Tick);
    const Clock::Animation& a = m_clock.m_animation;
    EXPECT_EQ(a.dateText, "TUE MAR  5");
    EXPECT_EQ(a.oldDateText, "MON MAR  4");
    // Weekday and day of month both changed, so only the month and the spaces are common and left
    // unfaded.
    EXPECT_EQ(a.commonDateText, "    MAR   ");
    EXPECT_EQ(a.dateFadeColor.a, 255);
    EXPECT_EQ(a.timeText, "12:00:00 AM");
}

TEST_F(ClockAnimation, AWallClockSetToAnotherMonthOrYearRewritesTheDate)
{
    // The machine's clock set right while the broadcast runs: the same day
    // of the month and the same second, in another month or year.
    const struct
    {
        DateTime to;
        const char* date;
    } jumps[] = {
        {DateTime(2024, 4, 4, 22, 4, 37), "THU APR  4"},
        {DateTime(2025, 3, 4, 22, 4, 37), "TUE MAR  4"},
        {DateTime(2024, 3, 4, 22, 4, 37), "MON MAR  4"},
    };
    Ticks(16);
    // Each jump keeps the day of the month, hour, minute and second. The date text must still be
    // rebuilt when only the month or year differs, and the last jump returns to the first date.
    for (const auto& jump : jumps)
    {
        m_now = jump.to;
        m_clock.Update(Tick);
        EXPECT_EQ(m_clock.m_animation.dateText, jump.date);
        EXPECT_EQ(m_clock.m_animation.timeText, "10:04:37 PM");
    }
    // Set back by whole minutes: the time shows the new minute at once.
    m_now = DateTime(2024, 3, 4, 21, 34, 37);
    m_clock.Update(Tick);
    EXPECT_EQ(m_clock.m_animation.timeText, " 9:34:37 PM");
}

TEST_F(ClockAnimation, AResetRewritesTheTextsAtTheNextUpdate)
{
    Ticks(16);
    m_clock.Reset();
    const Clock::Animation& a = m_clock.m_animation;
    EXPECT_EQ(a.timeText, "");
    // Reset empties the time text and makes the old text 11 spaces, the length of any time text.
    EXPECT_EQ(a.oldTimeText, "           ");
    // The same second as before the reset, and the zero time point's second
    // too: the texts are still rebuilt.
    m_now = DateTime(2024, 3, 4, 22, 4, 0);
    m_clock.Update(Tick);
    EXPECT_EQ(a.timeText, "10:04:00 PM");
    EXPECT_EQ(a.dateText, "MON MAR  4");
}

// SetPosition(0) sets only the home places, while mode 1 moves the current places. Modes 3 and -1
// throw, and mode 2's home equals the place set at construction.
TEST(ClockPlacement, ModesAndTheBulletinScrollPlace)
{
    Clock clock;
    EXPECT_EQ(clock.m_timePosition, glm::vec2(410, 49));
    EXPECT_EQ(clock.m_datePosition, glm::vec2(428, 69));
    clock.SetPosition(0);
    EXPECT_EQ(clock.m_timeHome, glm::vec2(395, 388));
    EXPECT_EQ(clock.m_dateHome, glm::vec2(71, 388));
    clock.SetPosition(1);
    EXPECT_EQ(clock.m_timePosition, glm::vec2(394, 42));
    EXPECT_EQ(clock.m_datePosition, glm::vec2(411, 62));
    for (int bad : {3, -1})
    {
        try
        {
            clock.SetPosition(bad);
            // This line is reached only when SetPosition did not throw.
            ADD_FAILURE() << bad;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ(e.what(), "Clock::SetPosition: Invalid argument!");
        }
    }

    clock.SetPosition(2);
    // The scroll places replace the current places but leave the home ones, so turning the scroll
    // off returns the clock home and empties the time text for a new reveal.
    clock.SetWarnScrollPos(true);
    EXPECT_EQ(clock.m_timePosition, glm::vec2(394, 384));
    EXPECT_EQ(clock.m_datePosition, glm::vec2(69, 384));
    EXPECT_EQ(clock.m_timeHome, glm::vec2(410, 49));
    clock.SetWarnScrollPos(false);
    EXPECT_EQ(clock.m_timePosition, glm::vec2(410, 49));
    EXPECT_EQ(clock.m_datePosition, glm::vec2(428, 69));
    EXPECT_EQ(clock.m_animation.timeText, "") << "the animation restarts";
}

TEST(ClockPlacement, AnInvisibleClockStillRunsButDrawsNothing)
{
    Clock clock;
    clock.m_visible = false;
    clock.Update(Tick);
    EXPECT_FALSE(clock.m_animation.timeText.empty());
    // Draw must not use this windowless render manager while the clock is hidden, or the test
    // would need a sprite batch.
    Quorin::RenderManager noWindow; // a draw would need its sprite batch
    clock.Draw(noWindow, 0.0);
    EXPECT_DOUBLE_EQ(clock.m_elapsed, Tick);
}
