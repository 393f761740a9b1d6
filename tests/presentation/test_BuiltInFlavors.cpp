// The built-in flavors compared field by field with the copy typed apart
// from the code (data/builtin_flavors.txt): two transcriptions that agree.
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "BuiltinFlavorsTable.h"
#include "presentation/BuiltInFlavors.h"
#include "presentation/Flavor.h"
#include "presentation/NWS_Segment.h"
#include "presentation/SegmentFactory.h"
#include "segments/LocalUpdate.h"
#include "segments/RadarSegment.h"

namespace
{

using flavortable::FlavorEntry;
using flavortable::SegmentEntry;
using flavortable::TimeList;

// Parsed once, on first use, from the test data folder. The tests then compare against the same
// copy of builtin_flavors.txt, and the returned reference stays valid because the table is a
// function-local static.
const flavortable::FlavorsTable& Table()
{
    static const flavortable::FlavorsTable table =
        flavortable::LoadFlavorsTable(std::string(ZEPHRA_TEST_DATA_DIR) + "/builtin_flavors.txt");
    return table;
}

// Built once and shared by every test below. EachCallMakesNewFlavorsSilently calls
// GetBuiltInFlavors again and checks its results against this cached set to show that a second
// call makes new objects.
const std::vector<std::shared_ptr<Flavor>>& Built()
{
    static const std::vector<std::shared_ptr<Flavor>> flavors = GetBuiltInFlavors();
    return flavors;
}

// Keeps the typed entries' order, so the result compares element by element with a flavor's vector
// of doubles. An empty list gives an empty vector.
std::vector<double> Seconds(const TimeList& list)
{
    std::vector<double> seconds;
    for (const auto& entry : list)
        seconds.push_back(entry.Seconds());
    return seconds;
}

// The pages CreateSegment gives a text screen for the typed arguments.
std::array<double, 3> ExpectedPages(const SegmentEntry& entry)
{
    // Page arguments of 1 and 1 split the duration evenly: a duration of 10 gives three pages of
    // 10/3 s, as the K placeholder check expects. Any other pair keeps the duration as the first
    // page, so 10, 10, 12 gives {10, 10, 12}.
    if (entry.page2 == 1.0 && entry.page3 == 1.0)
        return {entry.duration / 3.0, entry.duration / 3.0, entry.duration / 3.0};
    return {entry.duration, entry.page2, entry.page3};
}

void ExpectKind(const Segment& segment, int key, const std::string& where)
{
    // at() throws for a key the prototypes don't hold instead of adding one, so an unknown typed
    // key fails the test.
    const Segment& prototype = *SegmentPrototypes().at(key);
    // typeid of a reference to a polymorphic class gives its dynamic type, so this compares the
    // most derived classes, not the Segment base.
    EXPECT_EQ(typeid(segment), typeid(prototype)) << where << ": not the kind of key " << key;
    // Both radar keys give the same class, so only m_curRadar tells them apart. It must be true
    // exactly when the key is CurrentRadar.
    if (const auto* radar = dynamic_cast<const RadarSegment*>(&segment))
    {
        EXPECT_EQ(radar->m_curRadar, key == segment_key::CurrentRadar) << where;
    }
}

void ExpectSegment(const Segment& segment, const SegmentEntry& entry, const std::string& where)
{
    ExpectKind(segment, entry.key, where);
    EXPECT_EQ(segment.m_duration, entry.duration) << where;
    EXPECT_EQ(segment.m_narration, entry.narration) << where;
    // Only text screens carry three page durations. Other kinds are checked by kind, duration and
    // narration alone.
    if (const auto* text = dynamic_cast<const NWS_Segment*>(&segment))
    {
        EXPECT_EQ(text->m_pageDurations, ExpectedPages(entry)) << where;
    }
}

// The constructor's Local Update: a LocalUpdate with its own defaults.
void ExpectConstructorLocalUpdate(const Segment& segment, const std::string& where)
{
    // A default-constructed LocalUpdate supplies the expected values, so this check follows that
    // class's defaults rather than fixed numbers.
    const LocalUpdate fresh;
    const auto* update = dynamic_cast<const LocalUpdate*>(&segment);
    // Inside a void helper, ASSERT returns from the helper only, and the calling loop goes on with
    // the next segment.
    ASSERT_NE(update, nullptr) << where;
    EXPECT_EQ(update->m_duration, fresh.m_duration) << where;
    EXPECT_EQ(update->m_narration, fresh.m_narration) << where;
    EXPECT_EQ(update->m_pageDurations, fresh.m_pageDurations) << where;
}

TEST(BuiltInFlavors, EveryFieldAgreesWithTheTypedCopy)
{
    // Flavors are matched by position, so the built list and the typed file must list the same
    // flavors in the same order.
    ASSERT_EQ(Built().size(), Table().flavors.size());
    for (size_t f = 0; f < Built().size(); ++f)
    {
        const Flavor& flavor = *Built()[f];
        const FlavorEntry& typed = Table().flavors[f];
        const std::string name = "flavor " + std::to_string(typed.number) + " \"" + typed.name + "\"";

        // The whole fixed-size buffer is compared. The typed name is cut to NameSize - 1
        // characters and zero-padded, so the flavor's bytes after its terminator must be zero as
        // well.
        char expectedName[Flavor::NameSize] = {};
        std::strncpy(expectedName, typed.name.c_str(), Flavor::NameSize - 1);
        EXPECT_EQ(std::memcmp(flavor.m_name, expectedName, Flavor::NameSize), 0) << name;
        EXPECT_EQ(flavor.m_warningFlavorMask, typed.warningMask) << name;

        for (size_t layout = 0; layout < Flavor::LayoutCount; ++layout)
        {
            const std::string where = name + " layout " + std::to_string(layout);
            const auto& segments = flavor.m_layouts[layout];
            const auto& entries = typed.layouts[layout].segments;
            // A flavor marked constructorLocalUpdate has one extra LocalUpdate at the front of
            // every layout after layout 0, which the typed file doesn't list. Typed entry i is
            // then compared with segment i + 1.
            const size_t lead = typed.constructorLocalUpdate && layout > 0 ? 1 : 0;
            ASSERT_EQ(segments.size(), lead + entries.size()) << where;
            if (lead == 1)
                ExpectConstructorLocalUpdate(*segments[0], where + " segment 0");
            for (size_t i = 0; i < entries.size(); ++i)
                ExpectSegment(*segments[lead + i], entries[i],
                              where + " segment " + std::to_string(lead + i) + " (line " +
                                  std::to_string(entries[i].line) + ")");

            EXPECT_EQ(flavor.m_crawlTimes[layout], Seconds(typed.layouts[layout].crawl)) << where << " crawl";
            EXPECT_EQ(flavor.m_ldlTimes[layout], Seconds(typed.layouts[layout].ldlWithCrawl)) << where << " ldl";
            EXPECT_EQ(flavor.m_ldlTimesNoCrawl[layout], Seconds(typed.layouts[layout].ldlWithoutCrawl))
                << where << " ldl without crawl";
            EXPECT_EQ(flavor.m_radarTimes[layout], Seconds(typed.layouts[layout].radar)) << where << " radar";
        }
    }
}

TEST(BuiltInFlavors, EverySegmentIsItsOwnObject)
{
    // A segment shared between layouts or flavors enters the set only once, which leaves the set
    // smaller than the count.
    std::set<const Segment*> seen;
    size_t count = 0;
    for (const auto& flavor : Built())
        for (const auto& layout : flavor->m_layouts)
            for (const auto& segment : layout)
            {
                ASSERT_NE(segment, nullptr) << flavor->m_name;
                seen.insert(segment.get());
                ++count;
            }
    EXPECT_EQ(seen.size(), count);
}

// The driver plays clones (CreateNewDerived, then operator= for the duration
// and narration): a clone keeps the kind, the text screens' pages and the
// radar's current/local choice of its template.
TEST(BuiltInFlavors, EverySegmentClonesWithItsSettings)
{
    for (const auto& flavor : Built())
        for (size_t layout = 0; layout < Flavor::LayoutCount; ++layout)
            for (size_t i = 0; i < flavor->m_layouts[layout].size(); ++i)
            {
                Segment& segment = *flavor->m_layouts[layout][i];
                const std::string where = std::string(flavor->m_name) + " layout " + std::to_string(layout) +
                                          " segment " + std::to_string(i);
                // Copying happens in two steps, in the order the driver uses: first a fresh object
                // of the right kind, then assignment of the template's settings.
                const std::shared_ptr<Segment> clone = segment.CreateNewDerived();
                ASSERT_NE(clone, nullptr) << where;
                // A clone that is the template itself would make the assignment a self-copy, and
                // the checks below would then prove nothing.
                ASSERT_NE(clone, flavor->m_layouts[layout][i]) << where;
                *clone = segment;
                // Assignment through Segment can't change the dynamic type, so this checks the
                // kind that CreateNewDerived produced.
                ASSERT_EQ(typeid(*clone), typeid(segment)) << where;
                EXPECT_EQ(clone->m_duration, segment.m_duration) << where;
                EXPECT_EQ(clone->m_narration, segment.m_narration) << where;
                if (const auto* text = dynamic_cast<const NWS_Segment*>(&segment))
                {
                    EXPECT_EQ(dynamic_cast<const NWS_Segment&>(*clone).m_pageDurations, text->m_pageDurations)
                        << where;
                }
                if (const auto* radar = dynamic_cast<const RadarSegment*>(&segment))
                {
                    EXPECT_EQ(dynamic_cast<const RadarSegment&>(*clone).m_curRadar, radar->m_curRadar) << where;
                }
            }
}

TEST(BuiltInFlavors, EachCallMakesNewFlavorsSilently)
{
    // Capture covers only this call, so output from earlier tests or from the cached build doesn't
    // count against it.
    testing::internal::CaptureStderr();
    const auto again = GetBuiltInFlavors();
    // Every narration id is in the catalogue.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(again.size(), 24u);
    std::set<std::string> names;
    for (size_t i = 0; i < again.size(); ++i)
    {
        // Neither the flavor nor its first layout-0 segment may be the cached one, so the two
        // calls share no objects at these places.
        EXPECT_NE(again[i], Built()[i]);
        EXPECT_NE(again[i]->m_layouts[0].front(), Built()[i]->m_layouts[0].front());
        names.insert(again[i]->m_name);
    }
    // Equal sizes mean no two flavors share a name.
    EXPECT_EQ(names.size(), 24u);
}

TEST(BuiltInFlavors, TheStatedExamplesHold)
{
    const std::vector<double>& s = StandardRadarTimes();
    EXPECT_EQ(s, (std::vector<double>{123.0 / 30.0, 164.0 / 30.0, 243.0 / 30.0, 283.0 / 30.0, 362.0 / 30.0,
                                      402.0 / 30.0}));
    // The same address on a second call shows that the function hands back one shared vector
    // rather than a new one each time.
    EXPECT_EQ(&s, &StandardRadarTimes());

    // "J (91-92)": ten segments, the fourth a local forecast of 10, 10, 12.
    const Flavor& j = *Built()[10];
    // Flavors are found by their index in Built(). The size check guards the read of segment 3
    // below.
    ASSERT_EQ(j.m_layouts[0].size(), 10u);
    const auto* forecast = dynamic_cast<const NWS_Segment*>(j.m_layouts[0][3].get());
    ASSERT_NE(forecast, nullptr);
    EXPECT_EQ(forecast->m_pageDurations, (std::array<double, 3>{10.0, 10.0, 12.0}));

    // "K (1995-)": layout 0 on the standard timing, layout 1 on its own.
    const Flavor& k = *Built()[21];
    // Layout 0 must equal the shared standard times exactly, element by element.
    EXPECT_EQ(k.m_radarTimes[0], s);
    EXPECT_EQ(k.m_radarTimes[1], (std::vector<double>{3.0, 130.0 / 30.0, 223.0 / 30.0, 263.0 / 30.0}));
    // Its layout 0 placeholder: "10/1/1", three pages of 10/3 s.
    const auto* placeholder = dynamic_cast<const LocalUpdate*>(k.m_layouts[0][2].get());
    ASSERT_NE(placeholder, nullptr);
    // The typed 10/1/1 arguments pass through the even split of ExpectedPages, so the duration
    // stays 10 while each page gets a third of it.
    EXPECT_EQ(placeholder->m_duration, 10.0);
    EXPECT_EQ(placeholder->m_pageDurations, (std::array<double, 3>{10.0 / 3.0, 10.0 / 3.0, 10.0 / 3.0}));

    // "D (1995)" layout 3: a local update of 12, 12, 16 and a 20 s local radar.
    const Flavor& d = *Built()[23];
    ASSERT_EQ(d.m_layouts[3].size(), 2u);
    const auto* update = dynamic_cast<const LocalUpdate*>(d.m_layouts[3][0].get());
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->m_pageDurations, (std::array<double, 3>{12.0, 12.0, 16.0}));
    const auto* radar = dynamic_cast<const RadarSegment*>(d.m_layouts[3][1].get());
    ASSERT_NE(radar, nullptr);
    // A false m_curRadar is what marks this as the local radar rather than the current one.
    EXPECT_FALSE(radar->m_curRadar);
    EXPECT_EQ(radar->m_duration, 20.0);
    EXPECT_TRUE(d.m_ldlTimes[3].empty());
}

} // namespace
