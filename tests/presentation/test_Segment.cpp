// The segment interface without a window: layer list operations, duration
// and overrun, cloning by assignment, and the hidden screen's text pass.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Drawable.h"
#include "engine/RenderManager.h"
#include "engine/SpriteFont.h"
#include "foundation/Text.h"
#include "foundation/Log.h"
#include "presentation/Segment.h"
#include "support/TestSegment.h"

using PresentationTest::TestSegment;

namespace
{

// Copies the layer list into a vector so that a whole order can be compared in one check.
std::vector<Quorin::Drawable*> Layers(Segment& segment)
{
    return {segment.GetLayers().begin(), segment.GetLayers().end()};
}

// Returns the invalid_argument message, or a fixed text when nothing is thrown so that the
// comparison fails readably; other exception types leave the test.
std::string ThrownText(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::invalid_argument& e)
    {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST(SegmentLayers, ANewSegmentHasGradientTitleBoxAndBannerInThatOrder)
{
    TestSegment s;
    EXPECT_EQ(Layers(s), (std::vector<Quorin::Drawable*>{&s.m_gradient, &s.m_titleBox, &s.m_banner}));
}

TEST(SegmentLayers, AddOperationsPlaceTheItem)
{
    TestSegment s;
    Quorin::Box a, b, c, d, e;
    // Trace from gradient, title box, banner: a goes first and b last; c goes at the third
    // position, before the title box; d goes before the banner and e after the gradient. The
    // result is a, gradient, e, c, title box, d, banner, b.
    s.AddLayerFirst(&a, "a");
    s.AddLayerLast(&b, "b");
    auto at = s.AddLayerAt(&c, "c", std::next(s.GetLayers().begin(), 2));
    // Each positional add returns an iterator to the new entry.
    EXPECT_EQ(*at, &c);
    EXPECT_EQ(*s.AddLayerBefore(&s.m_banner, &d, "d"), &d);
    EXPECT_EQ(*s.AddLayerAfter(&s.m_gradient, &e, "e"), &e);
    EXPECT_EQ(Layers(s), (std::vector<Quorin::Drawable*>{&a, &s.m_gradient, &e, &c, &s.m_titleBox, &d,
                                                         &s.m_banner, &b}));
    // Adding also sets the item's name.
    EXPECT_EQ(a.m_name, "a");
    EXPECT_EQ(e.m_name, "e");
}

TEST(SegmentLayers, AddingTwiceKeepsOneEntryButTakesTheNewName)
{
    TestSegment s;
    Quorin::Box a;
    s.AddLayerLast(&a, "first");
    // A second add of an item already listed only renames it: the item stays where AddLayerLast
    // put it, and the iterator forms return end().
    s.AddLayerFirst(&a, "second");
    EXPECT_EQ(a.m_name, "second");
    EXPECT_EQ(s.AddLayerAt(&a, "third", s.GetLayers().begin()), s.GetLayers().end());
    EXPECT_EQ(s.AddLayerBefore(&s.m_gradient, &a, "fourth"), s.GetLayers().end());
    EXPECT_EQ(s.AddLayerAfter(&s.m_gradient, &a, "fifth"), s.GetLayers().end());
    EXPECT_EQ(a.m_name, "fifth");
    EXPECT_EQ(Layers(s), (std::vector<Quorin::Drawable*>{&s.m_gradient, &s.m_titleBox, &s.m_banner, &a}));
}

TEST(SegmentLayers, AnAnchorOutsideTheListAppendsTheItem)
{
    // Before and after an absent anchor both put the item last; after used to
    // step past the end of the list.
    TestSegment s;
    Quorin::Box absent, a, b;
    s.AddLayerBefore(&absent, &a, "a");
    s.AddLayerAfter(&absent, &b, "b");
    EXPECT_EQ(Layers(s), (std::vector<Quorin::Drawable*>{&s.m_gradient, &s.m_titleBox, &s.m_banner, &a, &b}));
}

TEST(SegmentLayers, RemoveDropsTheItemAndIgnoresAbsentOnes)
{
    TestSegment s;
    Quorin::Box absent;
    // Removal is by pointer; an absent item and null change nothing.
    s.RemoveLayer(&s.m_titleBox);
    s.RemoveLayer(&absent);
    s.RemoveLayer(nullptr);
    EXPECT_EQ(Layers(s), (std::vector<Quorin::Drawable*>{&s.m_gradient, &s.m_banner}));
}

TEST(SegmentLayers, NullArgumentsThrowAndLeaveTheList)
{
    TestSegment s;
    Quorin::Box a;
    const struct
    {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { s.AddLayerFirst(nullptr, "x"); }, "Segment::AddLayerFirst: 'item' cannot be null"},
        {[&] { s.AddLayerLast(nullptr, "x"); }, "Segment::AddLayerLast: 'item' cannot be null"},
        {[&] { s.AddLayerAt(nullptr, "x", s.GetLayers().begin()); }, "Segment::AddLayerAt: 'item' cannot be null"},
        {[&] { s.AddLayerBefore(&a, nullptr, "x"); }, "Segment::AddLayerBefore: 'item' cannot be null"},
        {[&] { s.AddLayerAfter(&a, nullptr, "x"); }, "Segment::AddLayerAfter: 'item' cannot be null"},
        // The anchor is checked first.
        {[&] { s.AddLayerBefore(nullptr, nullptr, "x"); }, "Segment::AddLayerBefore: 'what' cannot be null"},
        {[&] { s.AddLayerAfter(nullptr, &a, "x"); }, "Segment::AddLayerAfter: 'what' cannot be null"},
    };
    // Each null argument throws invalid_argument naming the method and the parameter.
    for (const auto& c : cases)
        EXPECT_EQ(ThrownText(c.call), c.text);
    // There are still three layers and no name was given, so the checks come before any change.
    EXPECT_EQ(s.GetLayers().size(), 3u);
    EXPECT_EQ(a.m_name, "");
}

TEST(SegmentTiming, DoneStrictlyAfterTheDuration)
{
    TestSegment s;
    // This segment's GetDuration ignores its argument and returns the default 10.
    EXPECT_EQ(s.GetDuration(-1), 10.0);
    EXPECT_EQ(s.GetDuration(3), 10.0);
    s.m_elapsed = 9.5;
    EXPECT_FALSE(s.IsDone());
    // Overrun is elapsed minus duration: 9.5 − 10 = −0.5.
    EXPECT_DOUBLE_EQ(s.GetOverrun(), -0.5);
    s.m_elapsed = 10.0;
    // IsDone needs elapsed strictly greater than the duration; an equal elapsed time is not done.
    EXPECT_FALSE(s.IsDone());
    s.m_elapsed = 10.0 + 1e-9;
    EXPECT_TRUE(s.IsDone());
}

TEST(SegmentTiming, UpdateAdvancesElapsedAndUpdateSharedTheGlobalTime)
{
    TestSegment s;
    Segment::GlobalTime = 0.0;
    // Update moves this segment's elapsed time and UpdateShared the static GlobalTime; 32 exact
    // ticks of 1/32 make exactly 1.0.
    for (int i = 0; i < 32; ++i)
    {
        s.Update(1.0 / 32.0);
        s.UpdateShared(1.0 / 32.0);
    }
    EXPECT_DOUBLE_EQ(s.m_elapsed, 1.0);
    EXPECT_DOUBLE_EQ(Segment::GlobalTime, 1.0);
    // GlobalTime is shared by all segments, so it is reset for later tests.
    Segment::GlobalTime = 0.0;
}

TEST(SegmentClone, AssignmentCopiesDurationAndNarrationOnly)
{
    // Logging goes to a cleared memory log so that only this test's lines are searched.
    LogToMemory() = true;
    LogClearMemory();
    TestSegment source("Source", "Titles");
    source.m_duration = 17.5;
    source.m_narration = "_92_K_CC";
    source.m_titleSpacing[0] = 3.0f;
    Quorin::Box extra;
    source.AddLayerLast(&extra, "extra");

    // CreateNewDerived gives a fresh segment of the same kind, with its own titles and layers.
    std::shared_ptr<Segment> clone = source.CreateNewDerived();
    *clone = source;
    EXPECT_EQ(clone->m_duration, 17.5);
    EXPECT_EQ(clone->m_narration, "_92_K_CC");
    // The title, the spacing and the layers stay the clone's own: its default title, spacing 0,
    // and three layers led by its own gradient, without the source's extra layer.
    EXPECT_EQ(clone->m_title[0], "Title One");
    EXPECT_EQ(clone->m_titleSpacing[0], 0.0f);
    EXPECT_EQ(clone->GetLayers().size(), 3u);
    EXPECT_EQ(clone->GetLayers().front(), &clone->m_gradient);

    bool logged = false;
    for (const std::string& line : LogMemoryLines())
        logged = logged || line.find("&Segment::operator=") != std::string::npos;
    EXPECT_TRUE(logged);
    LogToMemory() = false;
}

TEST(SegmentText, AHiddenSegmentNeverBeginsOrEndsAPass)
{
    // No window here: a pass would fail on the render manager that was
    // never initialised.
    TestSegment s;
    s.m_hidden = true;
    Quorin::RenderManager renderer;
    s.RenderText(renderer);
    s.DrawText("text", *std::make_shared<Quorin::SpriteFont>(), renderer, glm::vec2(0.0f), 0.0f,
               DefaultTextColor, false);
    s.EndRenderText(renderer);
    // Neither text flag is set, so the hidden segment did no text work.
    EXPECT_FALSE(s.m_textBegun);
    EXPECT_FALSE(s.m_textDone);
}
