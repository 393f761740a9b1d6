// The vertical bulletin scroll under a real window, driven tick by tick as
// the main loop drives it: the intro's events for each kind of screen
// underneath, the switch to the linked song, two passes of the text and the
// screen put back, a replacement scroll, early and empty ends. Frames are
// written as presentation_vscroll_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "feeds/NWSBulletinData.h"
#include "presentation/VerticalBulletinScroll.h"
#include "support/Observations.h"
#include "support/LineGLTest.h"
#include "support/TestMusic.h"
#include "support/TestSegment.h"

using namespace PresentationTest;

namespace
{

constexpr double Tick = 1.0 / 32.0;
using Underlay = Segment::BulletinUnderlay;

std::shared_ptr<NWSBulletinData> Statement(const std::string& text, uint64_t priority = 10)
{
    auto bulletin = std::make_shared<NWSBulletinData>();
    bulletin->m_text = text;
    bulletin->m_category = NWSBulletinData::CategoryStatement;
    bulletin->m_active = true;
    bulletin->m_issued = NWSBulletinData::Clock::now();
    bulletin->m_expires = NWSBulletinData::Clock::now() + std::chrono::hours(1);
    bulletin->m_priority = priority;
    return bulletin;
}

// Lines "LINE 1" to "LINE n", each a line of its own.
std::string NumberedLines(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "LINE " + std::to_string(i) + (i < n ? "\n" : "");
    return text;
}

// A screen underneath that says which intro it wants and records holds.
class Underneath : public TestLDLSegment
{
public:
    explicit Underneath(Underlay underlay) : m_underlay(underlay) {}
    BulletinUnderlay GetBulletinUnderlay() override { return m_underlay; }
    void HoldForBulletin(bool hold) override { m_held = hold; }

    Underlay m_underlay;
    bool m_held = false;
};

class ScrollTest : public LineGLTest
{
protected:
    void SetUp() override
    {
        LineGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetLocaleNowSource([] { return DateTime(2024, 6, 3, 15, 10, 0); });
        MakeCloudyDesMoines(m_config.m_ccPrimary);
        Segment::AllowNarration = true;
    }

    // What the scroll changes besides the line's own statics.
    void ReleaseStatics() override
    {
        LineGLTest::ReleaseStatics();
        LDLSegment::LDL.SetForcedOn(false);
        LDLSegment::LDL.m_state.hidden = false;
        VerticalBulletinScroll::Background().m_visible = false;
        Segment::AllowNarration = true;
    }

    // A screen underneath, shown as the main loop shows it.
    std::shared_ptr<Underneath> Screen(Underlay underlay = Underlay::Plain)
    {
        auto screen = std::make_shared<Underneath>(underlay);
        screen->Init(Renderer(), false);
        return screen;
    }

    // One tick as the main loop runs a scroll over a segment, then the
    // scroll's pass into textures.
    void Tick1(VerticalBulletinScroll& scroll, Segment* underneath = nullptr)
    {
        scroll.Update(Tick);
        scroll.UpdateShared(Tick);
        if (underneath != nullptr)
            underneath->Update(Tick);
        scroll.PreRender(Renderer(), 0.0);
    }

    // Ticks until the scroll scrolls; their number.
    int TicksUntilScrolling(VerticalBulletinScroll& scroll, Segment* underneath = nullptr)
    {
        int ticks = 0;
        while (!scroll.m_scrolling && ticks < 1000)
        {
            Tick1(scroll, underneath);
            ++ticks;
        }
        return ticks;
    }

    Shot Frame(VerticalBulletinScroll& scroll, const std::string& name)
    {
        return RenderFrame(scroll, 0.0, name);
    }

};

} // namespace

TEST_F(ScrollTest, IntroEventsFireOnePerTickForEachScreenUnderneath)
{
    // (tick, event code): an event fires on the first tick past its time,
    // two of the same time on consecutive ticks.
    using Fired = std::vector<std::pair<int, uint32_t>>;
    const struct
    {
        const char* what;
        Underlay underlay;
        Fired fired;
    } cases[] = {
        {"any screen", Underlay::Plain, {{1, 0}, {133, 8}, {145, 7}, {148, 4}, {153, 6}, {154, 5}}},
        {"a radar screen", Underlay::Radar, {{1, 0}, {17, 7}, {133, 8}, {148, 4}, {153, 6}, {154, 5}}},
        {"travel rows", Underlay::TravelRows, {{1, 0}, {65, 1}, {141, 2}, {150, 3}, {153, 4}, {155, 5}, {178, 6}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Segment::AllowNarration = true;
        auto screen = Screen(c.underlay);
        VerticalBulletinScroll scroll(Statement(NumberedLines(30)));
        scroll.Begin(Renderer(), nullptr, screen);
        // The radar intro hides the clock at once.
        EXPECT_EQ(LDLSegment::Clock.m_visible, c.underlay != Underlay::Radar);

        Fired fired;
        for (int tick = 1; tick <= 200; ++tick)
        {
            const size_t before = scroll.m_cursor.next;
            Tick1(scroll, screen.get());
            if (scroll.m_cursor.next != before)
                fired.emplace_back(tick, scroll.m_events[before].code);
            if (tick == 1)
            {
                EXPECT_TRUE(LDLSegment::LDL.m_state.hidden);
            }
        }
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(screen->m_held, c.underlay == Underlay::TravelRows);
        // Event 4 released the screen and stopped narration.
        EXPECT_EQ(scroll.m_underlying, nullptr);
        EXPECT_FALSE(Segment::AllowNarration);
        EXPECT_TRUE(scroll.m_scrolling);
        EXPECT_TRUE(LDLSegment::LDL.m_state.forcedOn);
        EXPECT_FALSE(LDLSegment::LDL.m_state.hidden);
        EXPECT_TRUE(LDLSegment::Clock.m_visible);
        EXPECT_FALSE(scroll.m_dividerTop.m_visible);
        EXPECT_EQ(scroll.m_dividerBottom.m_position.y, 377.0f);
        EXPECT_EQ(scroll.m_ldlBackground.m_position.y, 379.0f);
        EXPECT_EQ(scroll.m_ldlBackground.m_size.y, 111);
        EXPECT_TRUE(VerticalBulletinScroll::Background().m_visible);
        EXPECT_EQ(VerticalBulletinScroll::Background().m_size.y, 377);
        scroll.EndIt();
    }
}

TEST_F(ScrollTest, TwoPassesThenTheScreenIsPutBack)
{
    // Steps of 40.5/32 px from y 385 until the target with the last line is
    // more than its extent above the top: 10 lines, extent 440, leave after
    // 825 px; 25 lines leave two full targets and one of 240 after 1425 px.
    const struct
    {
        int lines;
        float firstExtent;
        int stepsPerPass;
    } cases[] = {{10, 440.0f, 652}, {25, 440.0f, 1126}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines);
        Segment::AllowNarration = true;
        auto screen = Screen();
        VerticalBulletinScroll scroll(Statement(NumberedLines(c.lines)));
        const VerticalBulletinScroll::SavedState saved = scroll.m_saved;
        scroll.Begin(Renderer(), nullptr, screen);
        ASSERT_EQ(scroll.m_lines.size(), static_cast<size_t>(c.lines));
        EXPECT_EQ(scroll.m_targets[0].extent, c.firstExtent);
        EXPECT_EQ(scroll.m_targets[0].complete, c.lines <= 10);
        EXPECT_TRUE(scroll.m_targets[2].complete);

        // Event 5 moves the text in the tick it fires.
        ASSERT_EQ(TicksUntilScrolling(scroll, screen.get()), 154);
        for (uint32_t pass = 1; pass <= 2; ++pass)
        {
            // The first pass took its first step with event 5.
            const int before = pass == 1 ? c.stepsPerPass - 2 : c.stepsPerPass - 1;
            for (int i = 0; i < before; ++i)
                Tick1(scroll);
            EXPECT_EQ(scroll.m_passes, pass - 1);
            Tick1(scroll);
            EXPECT_EQ(scroll.m_passes, pass);
            if (pass == 1)
            {
                // The second pass starts again from the first line at the origin.
                EXPECT_EQ(scroll.m_scroll.position, VerticalBulletinScroll::Origin);
                EXPECT_EQ(scroll.m_scroll.top, 0u);
                EXPECT_FALSE(scroll.IsFinished());
            }
        }
        EXPECT_TRUE(scroll.IsFinished());
        // Everything the intro changed is back.
        EXPECT_TRUE(Segment::AllowNarration);
        EXPECT_EQ(scroll.m_dividerTop.m_visible, saved.dividerTopVisible);
        EXPECT_EQ(scroll.m_dividerBottom.m_position, saved.dividerBottomPosition);
        EXPECT_EQ(scroll.m_ldlBackground.m_position, saved.ldlBackgroundPosition);
        EXPECT_EQ(static_cast<float>(scroll.m_ldlBackground.m_size.y), saved.ldlBackgroundHeight);
        EXPECT_FALSE(VerticalBulletinScroll::Background().m_visible);
        EXPECT_TRUE(LDLSegment::Clock.m_visible);
        EXPECT_EQ(LDLSegment::Clock.m_timePosition, LDLSegment::Clock.m_timeHome);
        EXPECT_FALSE(LDLSegment::LDL.m_state.forcedOn);
        EXPECT_FALSE(LDLSegment::LDL.m_state.hidden);
    }
}

TEST_F(ScrollTest, TheMusicSwitchesToTheLinkedSongWhenTheTextMoves)
{
    TestMusic music("vscroll");
    std::shared_ptr<Song> song = music.MakeSong("main", 600000);
    song->m_linked = music.MakeSong("linked", 600000);
    song->Play();
    ASSERT_TRUE(song->IsPlaying());

    auto screen = Screen();
    VerticalBulletinScroll scroll(Statement(NumberedLines(12)));
    scroll.Begin(Renderer(), song, screen);
    for (int tick = 1; tick < 154; ++tick)
        Tick1(scroll, screen.get());
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_FALSE(song->m_linked->IsPlaying());
    Tick1(scroll, screen.get());
    EXPECT_TRUE(scroll.m_scrolling);
    EXPECT_FALSE(song->IsPlaying());
    EXPECT_TRUE(song->m_linked->IsPlaying());
    // The scroll leaves the way back to the main loop.
    scroll.EndIt();
    EXPECT_TRUE(song->m_linked->IsPlaying());
}

TEST_F(ScrollTest, AReplacementPutsBackWhatWasThereBeforeTheFirstScroll)
{
    auto screen = Screen();
    auto first = std::make_unique<VerticalBulletinScroll>(Statement(NumberedLines(30), 10));
    first->Begin(Renderer(), nullptr, screen);
    ASSERT_EQ(TicksUntilScrolling(*first, screen.get()), 154);
    ASSERT_FALSE(Segment::AllowNarration);

    // Taken into play while the first one runs (narration off): it keeps
    // what the first one saved.
    VerticalBulletinScroll second(Statement(NumberedLines(3), 20));
    EXPECT_TRUE(first->BulletinLess(second));
    EXPECT_FALSE(second.BulletinLess(*first));
    second.CopySavedState(*first);
    second.Begin(Renderer(), nullptr, screen);
    EXPECT_TRUE(second.m_saved.narrationAllowed);
    second.StartScrolling();
    first.reset();
    EXPECT_TRUE(second.m_scrolling);
    EXPECT_EQ(second.m_cursor.next, second.m_events.size());
    EXPECT_EQ(second.m_ldlBackground.m_position.y, 379.0f);
    EXPECT_TRUE(LDLSegment::LDL.m_state.forcedOn);

    const Shot frame = Frame(second, "vscroll_replacement");
    EXPECT_EQ(frame.At(5, 5), VerticalBulletinScroll::BackgroundColor);

    int ticks = 0;
    while (!second.IsFinished() && ticks++ < 3000)
        Tick1(second);
    ASSERT_TRUE(second.IsFinished());
    EXPECT_TRUE(Segment::AllowNarration);
    EXPECT_TRUE(second.m_dividerTop.m_visible);
    EXPECT_EQ(second.m_ldlBackground.m_position, LDLSegment::BackgroundPosition);
}

TEST_F(ScrollTest, TheNarrationPermissionIsTheOneInForceWhenTheScrollBegins)
{
    // Built (on the download thread) while an earlier scroll has narration
    // off; that scroll finishes before this one is taken into play.
    Segment::AllowNarration = false;
    VerticalBulletinScroll scroll(Statement(NumberedLines(2)));
    Segment::AllowNarration = true;
    auto screen = Screen();
    scroll.Begin(Renderer(), nullptr, screen);
    ASSERT_EQ(TicksUntilScrolling(scroll, screen.get()), 154);
    EXPECT_FALSE(Segment::AllowNarration);
    scroll.EndIt();
    EXPECT_TRUE(Segment::AllowNarration);
}

TEST_F(ScrollTest, TheTravelRowsMoveAgainHoweverTheScrollEnds)
{
    const struct
    {
        const char* what;
        std::function<void(std::unique_ptr<VerticalBulletinScroll>&)> end;
    } cases[] = {
        {"it finishes",
         [this](std::unique_ptr<VerticalBulletinScroll>& scroll) {
             for (int i = 0; i < 3000 && !scroll->IsFinished(); ++i)
                 Tick1(*scroll);
             ASSERT_TRUE(scroll->IsFinished());
         }},
        {"it is ended", [](std::unique_ptr<VerticalBulletinScroll>& scroll) { scroll->EndIt(); }},
        {"a warning crawl suspends it", [](std::unique_ptr<VerticalBulletinScroll>& scroll) { scroll->Suspend(); }},
        {"a newer one replaces it", [](std::unique_ptr<VerticalBulletinScroll>& scroll) { scroll.reset(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Segment::AllowNarration = true;
        auto screen = Screen(Underlay::TravelRows);
        auto scroll = std::make_unique<VerticalBulletinScroll>(Statement(NumberedLines(2)));
        scroll->Begin(Renderer(), nullptr, screen);
        // Event 1 holds the rows at 2 s; event 4 lets go of the screen at 4.8 s.
        for (int i = 0; i < 200; ++i)
            Tick1(*scroll, screen.get());
        ASSERT_TRUE(screen->m_held);
        ASSERT_EQ(scroll->m_underlying, nullptr);
        c.end(scroll);
        EXPECT_FALSE(screen->m_held);
        if (scroll != nullptr)
            scroll->EndIt();
    }
}

TEST_F(ScrollTest, EndingEarlyEmptyTextsAndMisuse)
{
    // Ended before it scrolls: the screen is back at once.
    auto screen = Screen();
    VerticalBulletinScroll early(Statement(NumberedLines(5)));
    early.Begin(Renderer(), nullptr, screen);
    for (int i = 0; i < 140; ++i)
        Tick1(early, screen.get());
    ASSERT_FALSE(early.m_scrolling);
    early.EndIt();
    EXPECT_TRUE(early.IsFinished());
    EXPECT_FALSE(VerticalBulletinScroll::Background().m_visible);
    EXPECT_FALSE(LDLSegment::LDL.m_state.hidden);
    EXPECT_FALSE(LDLSegment::LDL.m_state.forcedOn);
    EXPECT_TRUE(LDLSegment::Clock.m_visible);
    EXPECT_TRUE(Segment::AllowNarration);

    // A text of nothing finishes as it begins, whatever lies underneath.
    for (const char* blank : {"", "   \n\n  "})
    {
        VerticalBulletinScroll empty(Statement(blank));
        empty.Begin(Renderer(), nullptr, Screen(Underlay::Radar));
        EXPECT_TRUE(empty.IsFinished()) << '"' << blank << '"';
        EXPECT_TRUE(LDLSegment::Clock.m_visible);
    }

    // Characters the font lacks scroll as its blanks.
    VerticalBulletinScroll foreign(Statement("CAF\xC3\x89\n\x01\x02\x03"));
    foreign.Begin(Renderer(), nullptr, nullptr);
    EXPECT_EQ(foreign.m_lines.size(), 2u);
    TicksUntilScrolling(foreign);
    Frame(foreign, "vscroll_foreign");

    // A scroll that goes leaves the line no pointer to it.
    {
        VerticalBulletinScroll gone(Statement("GONE"));
        gone.Begin(Renderer(), nullptr, nullptr);
        Tick1(gone);
        ASSERT_EQ(LDLSegment::LDL.m_currentSegment, &gone);
    }
    EXPECT_EQ(LDLSegment::LDL.m_currentSegment, nullptr);

    EXPECT_EQ(early.GetName(), "Vertical Bulletin Scroll");
    EXPECT_THROW(early.CreateNewDerived(), std::runtime_error);
    try
    {
        VerticalBulletinScroll none(nullptr);
        ADD_FAILURE() << "made without a bulletin";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "bulletin cannot be nullptr");
    }
}

TEST_F(ScrollTest, FramesOfTheIntroAndTheScrollingText)
{
    auto screen = Screen();
    VerticalBulletinScroll scroll(Statement("SPECIAL WEATHER STATEMENT\nNATIONAL WEATHER SERVICE DES MOINES IA\n"
                                            "1010 AM CDT MON JUN 3 2024\n\n"
                                            "* STRONG THUNDERSTORMS WILL AFFECT POLK COUNTY UNTIL 1100 AM CDT\n"
                                            "WINDS TO 40 MPH AND PEA SIZE HAIL ARE POSSIBLE WITH THESE STORMS."));
    scroll.Begin(Renderer(), nullptr, screen);
    for (int i = 0; i < 135; ++i)
        Tick1(scroll, screen.get());
    // Event 8: the strip of the line grows over the bottom of the screen.
    const Shot intro = Frame(scroll, "vscroll_intro");
    EXPECT_EQ(intro.At(320, 470), LDLSegment::BackgroundColor);

    TicksUntilScrolling(scroll, screen.get());
    for (int i = 0; i < 5 * 32; ++i)
        Tick1(scroll);
    const Shot text = Frame(scroll, "vscroll_text");
    // Dark red above the divider, the strip below it, the text in between
    // the scroll's left edge and its wrap width.
    EXPECT_EQ(text.At(5, 5), VerticalBulletinScroll::BackgroundColor);
    EXPECT_EQ(text.At(5, 376), VerticalBulletinScroll::BackgroundColor);
    EXPECT_EQ(text.At(320, 378), LDLSegment::DividerLight);
    EXPECT_EQ(text.At(5, 470), LDLSegment::BackgroundColor);
    EXPECT_GT(text.Count(DefaultTextColor, 70, 0, 578, 377), 500);
    EXPECT_EQ(text.Count(DefaultTextColor, 0, 0, 68, 377), 0);
    EXPECT_EQ(text.Count(DefaultTextColor, 590, 0, 640, 377), 0);
}
