// The segment factory: segments made from prototypes with their duration,
// narration and pages, the prototype table and its release.
#include <array>
#include <cstdlib>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "presentation/Flavor.h"
#include "presentation/NWS_Segment.h"
#include "presentation/SegmentFactory.h"
#include "segments/Almanac.h"
#include "segments/CurrentConditions92.h"
#include "segments/ExtendedForecast.h"
#include "segments/LatestObs92.h"
#include "segments/LocalForecast.h"
#include "segments/LocalUpdate.h"
#include "segments/Outlook9209.h"
#include "segments/RadarSegment.h"
#include "segments/RegionalForecast92.h"
#include "segments/RegionalObs92.h"
#include "segments/TravelCitiesForecast.h"

namespace
{

// A text screen of three pages, standing for the local forecast and update.
class PagedScreen : public NWS_Segment
{
public:
    // Only the name is set here; the final check of the first test expects a fresh PagedScreen to
    // hold three pages of 10 s, so CreateSegment must leave the prototype's pages untouched.
    PagedScreen() : NWS_Segment("Paged") {}
    std::string GetName() override { return "Paged"; }
    // Returns a new default PagedScreen rather than this object, so each made segment is a
    // different pointer from the prototype, as the first test checks.
    std::shared_ptr<Segment> CreateNewDerived() override { return std::make_shared<PagedScreen>(); }
    // Gathers nothing; these tests look only at durations, pages and narration.
    void CollectData(DataSetCollection& /*data*/) override {}
};

// Key 3 is also the LocalForecast key in the real prototype table, and key 1 is
// CurrentConditions92, so the small map below mirrors one text screen and one plain screen.
constexpr int PagedKey = 3;
constexpr int PlainKey = 1;

// A fresh map for each test, so segments made here never touch the shared SegmentPrototypes()
// table.
SegmentPrototypeMap TestPrototypes()
{
    return {{PlainKey, std::make_shared<CurrentConditions92>()}, {PagedKey, std::make_shared<PagedScreen>()}};
}

// When page2 and page3 are both 1, the duration is split into three equal pages: 12 gives {4,4,4}
// and 10 gives 10/3 each. In any other case, the duration becomes page one and the two arguments
// become pages two and three, so 12/1/16 gives {12,1,16}. A single argument of 1 does not cause a
// split.
TEST(SegmentFactory, TextScreensTakeTheirPagesOrAThirdOfTheDurationEach)
{
    struct Case
    {
        double duration, page2, page3;
        std::array<double, 3> pages;
    };
    const Case cases[] = {
        {12.0, 1.0, 1.0, {4.0, 4.0, 4.0}},
        {12.0, 10.0, 8.0, {12.0, 10.0, 8.0}},
        {12.0, 16.0, 1.0, {12.0, 16.0, 1.0}},
        {12.0, 1.0, 16.0, {12.0, 1.0, 16.0}},
        {10.0, 1.0, 1.0, {10.0 / 3.0, 10.0 / 3.0, 10.0 / 3.0}},
    };
    SegmentPrototypeMap prototypes = TestPrototypes();
    for (const Case& c : cases)
    {
        // The narration string is stored exactly as given, whatever the key.
        const std::shared_ptr<Segment> made =
            CreateSegment(prototypes, PagedKey, "_91_D_LF", c.duration, c.page2, c.page3);
        auto* paged = dynamic_cast<PagedScreen*>(made.get());
        ASSERT_NE(paged, nullptr);
        // A pointer comparison: the result must be a new object, not the shared prototype.
        EXPECT_NE(made, prototypes.at(PagedKey)) << "a new object, not the prototype";
        EXPECT_EQ(paged->m_pageDurations, c.pages) << c.duration << "/" << c.page2 << "/" << c.page3;
        // m_duration always holds the duration argument, even when the typed pages add up to more
        // than it.
        EXPECT_EQ(made->m_duration, c.duration);
        EXPECT_EQ(made->m_narration, "_91_D_LF");
    }
    // The prototype keeps its own pages.
    EXPECT_EQ(dynamic_cast<PagedScreen&>(*prototypes.at(PagedKey)).m_pageDurations,
              (std::array<double, 3>{10.0, 10.0, 10.0}));
}

TEST(SegmentFactory, OtherKindsIgnoreThePageArguments)
{
    SegmentPrototypeMap prototypes = TestPrototypes();
    // The arguments 12/1 would give a text screen the pages {12,12,1}; a plain screen keeps only
    // the duration and narration.
    const std::shared_ptr<Segment> made = CreateSegment(prototypes, PlainKey, "_92_K_CC", 12.0, 12.0, 1.0);
    EXPECT_EQ(typeid(*made), typeid(CurrentConditions92));
    EXPECT_EQ(made->m_duration, 12.0);
    EXPECT_EQ(made->m_narration, "_92_K_CC");
}

TEST(SegmentFactory, UnknownNarrationsAreReportedAndKept)
{
    SegmentPrototypeMap prototypes = TestPrototypes();
    // An empty narration and a known id must both leave stderr silent.
    testing::internal::CaptureStderr();
    const std::shared_ptr<Segment> none = CreateSegment(prototypes, PlainKey, "", 10.0, 1.0, 1.0);
    const std::shared_ptr<Segment> known = CreateSegment(prototypes, PlainKey, "_92_K_CC", 10.0, 1.0, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(none->m_narration, "");

    testing::internal::CaptureStderr();
    // An unknown id is reported once on stderr in this exact form and is still stored unchanged on
    // the segment.
    const std::shared_ptr<Segment> unknown = CreateSegment(prototypes, PlainKey, "_99_X_CC", 10.0, 1.0, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\"_99_X_CC\" is an invalid narration name!\n");
    EXPECT_EQ(unknown->m_narration, "_99_X_CC");
}

TEST(SegmentFactory, KeysOutsideTheMapThrow)
{
    SegmentPrototypeMap prototypes = TestPrototypes();
    // Keys -1, 2 and 12 are absent from the two-entry test map; the lookup throws
    // std::out_of_range, and this test expects the standard library's "map::at" message.
    for (int key : {-1, 2, 12})
    {
        try
        {
            CreateSegment(prototypes, key, "", 10.0, 1.0, 1.0);
            ADD_FAILURE() << "key " << key;
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "map::at");
        }
    }
    // The real table has keys 0 to 11, so 12 is one past its end.
    EXPECT_THROW(CreateSegment(SegmentPrototypes(), 12, "", 10.0, 1.0, 1.0), std::out_of_range);
    EXPECT_THROW(GetSegmentPrototypes(-1), std::out_of_range);
    // The sets table has only one key, so 4 is absent.
    EXPECT_THROW(SegmentPrototypeSets().at(4), std::out_of_range);
}

TEST(SegmentFactory, TheTwelvePrototypesInKeyOrder)
{
    // Indexed by key. Keys 8 and 9 share the RadarSegment type and differ only in m_curRadar and
    // their names.
    const std::type_info* kinds[segment_key::Count] = {
        &typeid(Almanac),       &typeid(CurrentConditions92), &typeid(ExtendedForecast9209),
        &typeid(LocalForecast), &typeid(LatestObs92),         &typeid(LocalUpdate),
        &typeid(Outlook9209),   &typeid(GraphicalTCF),        &typeid(RadarSegment),
        &typeid(RadarSegment),  &typeid(RegionalForecast92),  &typeid(RegionalObs92)};
    const SegmentPrototypeMap& prototypes = SegmentPrototypes();
    // std::map iterates in ascending key order, so with exactly Count entries the loop also proves
    // the keys run 0, 1, ... Count-1 with no gaps.
    ASSERT_EQ(prototypes.size(), static_cast<size_t>(segment_key::Count));
    int expectedKey = 0;
    for (const auto& [key, prototype] : prototypes)
    {
        EXPECT_EQ(key, expectedKey++);
        EXPECT_EQ(typeid(*prototype), *kinds[key]) << key;
        // Clones keep the kind, and a radar screen its current/local choice.
        const std::shared_ptr<Segment> made = CreateSegment(SegmentPrototypes(), key, "", 9.0, 1.0, 1.0);
        EXPECT_EQ(typeid(*made), *kinds[key]) << key;
        EXPECT_EQ(made->GetName(), prototype->GetName()) << key;
    }
    // Key 8 is the current radar and key 9 the local one; a clone keeps the same choice, as the
    // matching names show.
    EXPECT_TRUE(dynamic_cast<RadarSegment&>(*prototypes.at(segment_key::CurrentRadar)).m_curRadar);
    EXPECT_FALSE(dynamic_cast<RadarSegment&>(*prototypes.at(segment_key::LocalRadar)).m_curRadar);
    EXPECT_EQ(prototypes.at(segment_key::CurrentRadar)->GetName(), "Current Radar 9/92");
    EXPECT_EQ(prototypes.at(segment_key::LocalRadar)->GetName(), "Local Radar 9/92");

    // The real text screens follow the page rule too.
    const auto forecast = CreateSegment(SegmentPrototypes(), segment_key::LocalForecast, "_91_D_LF", 12.0, 1.0, 1.0);
    EXPECT_EQ(dynamic_cast<LocalForecast&>(*forecast).m_pageDurations, (std::array<double, 3>{4.0, 4.0, 4.0}));
    const auto update = CreateSegment(SegmentPrototypes(), segment_key::LocalUpdate, "", 12.0, 16.0, 1.0);
    EXPECT_EQ(dynamic_cast<LocalUpdate&>(*update).m_pageDurations, (std::array<double, 3>{12.0, 16.0, 1.0}));
}

TEST(SegmentFactory, AFlavorStartsWithThreeDistinctLocalUpdates)
{
    // This name is 30 characters long; the name buffer keeps 29 of them plus the terminating zero,
    // so the last character is dropped.
    const Flavor flavor("A name that is thirty chars ok");
    // Layout 0 starts empty, and every later layout holds exactly one LocalUpdate.
    EXPECT_TRUE(flavor.m_layouts[0].empty());
    std::set<const Segment*> updates;
    for (size_t layout = 1; layout < Flavor::LayoutCount; ++layout)
    {
        ASSERT_EQ(flavor.m_layouts[layout].size(), 1u);
        EXPECT_NE(dynamic_cast<const LocalUpdate*>(flavor.m_layouts[layout][0].get()), nullptr);
        updates.insert(flavor.m_layouts[layout][0].get());
    }
    // Three distinct objects: each layout gets its own LocalUpdate instead of sharing one.
    EXPECT_EQ(updates.size(), 3u);
    EXPECT_EQ(flavor.m_warningFlavorMask, 0u);
    // Thirty characters keep twenty-nine and the terminating zero.
    EXPECT_STREQ(flavor.m_name, "A name that is thirty chars o");
    const Flavor exact("Twenty-nine characters, kept.");
    EXPECT_STREQ(exact.m_name, "Twenty-nine characters, kept.");
}

TEST(SegmentFactory, ThePrototypeSetsHoldThePrototypeMapUnderFive)
{
    // The sets table holds a single entry, which points at the same map object SegmentPrototypes()
    // returns, not at a copy.
    ASSERT_EQ(SegmentPrototypeSets().size(), 1u);
    EXPECT_EQ(SegmentPrototypeSets().at(SegmentPrototypeSetKey), &SegmentPrototypes());
    // Looking up one key returns a list holding that key's prototype, the very shared_ptr stored
    // in the map.
    const auto one = GetSegmentPrototypes(segment_key::CurrentConditions);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], SegmentPrototypes().at(segment_key::CurrentConditions));
}

TEST(SegmentFactory, ClearingReleasesEveryPrototypeForGood)
{
    // In a child process, so that the other tests keep their prototypes.
    EXPECT_EXIT(
        {
            const std::weak_ptr<Segment> watched = SegmentPrototypes().at(segment_key::CurrentConditions);
            ClearSegmentPrototypes();
            bool thrown = false;
            try
            {
                // Once the table is cleared, any lookup throws. The expired weak_ptr shows that
                // nothing else kept the prototype alive. EXPECT_EXIT runs this in a child process,
                // so the parent's table stays intact.
                GetSegmentPrototypes(segment_key::Almanac);
            }
            catch (const std::out_of_range&)
            {
                // The exit code joins all three conditions, because only the code can be checked
                // across the process boundary.
                thrown = true;
            }
            std::exit(thrown && watched.expired() && SegmentPrototypes().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
