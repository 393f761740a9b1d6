// Checks the hand-typed copy of the built-in flavors on its own, before any
// code is compared with it: it must read cleanly, hold the 24 flavors in
// order, agree with the rules the flavors are built by, and name only
// narrations that the archive holds. A slip caught here would otherwise show
// up later as a difference blamed on the code.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinFlavorsTable.h"
#include "foundation/DataManager.h"

namespace {

using flavortable::FlavorEntry;
using flavortable::FlavorsTable;
using flavortable::LayoutEntry;
using flavortable::SegmentEntry;
using flavortable::TableError;
using flavortable::TimeList;

// The file must hold exactly 24 flavors, numbered 1 to 24.
constexpr int FlavorCount = 24;
constexpr int LastOneRowFlavor = 21;   // 1 to 21 repeat one sequence in every layout
constexpr int NameBufferSize = 30;     // the flavor's name array, NUL included
// These match the LocalForecast and LocalUpdate keys of the prototype table, whose screens take
// three pages.
constexpr int KeyLocalForecast = 3;
constexpr int KeyLocalUpdate = 5;
// Keys run from 0 to 11; anything outside that range is refused before KindOfKey is indexed.
constexpr int KeyCount = 12;

// The narration kind each prototype key's screen offers (current conditions
// and latest observations share "CC"; the two radar keys differ).
const char* const KindOfKey[KeyCount] = {"AL", "CC", "EF", "LF", "CC", "LU",
                                         "OL", "TF", "CR", "LR", "RF", "RO"};

// The data directory comes from a compile-time macro. The last reader test appends ".missing" to
// this path to get a file that does not exist.
std::string TablePath()
{
    return std::string(ZEPHRA_TEST_DATA_DIR) + "/builtin_flavors.txt";
}

const FlavorsTable& Table()
{
    // Loaded once, on first use, and shared by every test. If loading throws, the static is not
    // initialised, so the next call tries again and fails in its own test.
    static const FlavorsTable table = flavortable::LoadFlavorsTable(TablePath());
    return table;
}

const FlavorEntry& Flavor(int number)
{
    // Flavor numbers are 1-based. at() throws for 0 or for numbers above the count instead of
    // reading past the end.
    return Table().flavors.at(number - 1);
}

std::vector<double> Seconds(const TimeList& list)
{
    // One value per entry, in typed order, so lists can be compared as plain vectors.
    std::vector<double> seconds;
    for (const auto& entry : list)
        seconds.push_back(entry.Seconds());
    return seconds;
}

std::string Where(const FlavorEntry& flavor, int layout)
{
    return "flavor " + std::to_string(flavor.number) + " \"" + flavor.name + "\" layout " +
           std::to_string(layout);
}

// The narration ids of the catalogue are the names of the archive's Audio
// folder; the folder's one other sound, the warning beep, has no leading "_".
std::set<std::string> NarrationIds()
{
    // Keeps names directly under "Audio/" whose next character is '_', with the folder prefix
    // removed: "Audio/_AB" gives "_AB". The size test skips a bare "Audio/" entry.
    const std::string folder = "Audio/";
    std::set<std::string> ids;
    for (const std::string& name : DataManager::BuildNameList())
        if (name.compare(0, folder.size(), folder) == 0 && name.size() > folder.size() &&
            name[folder.size()] == '_')
            ids.insert(name.substr(folder.size()));
    return ids;
}

size_t CountKey(const LayoutEntry& layout, int key)
{
    // Counts the rows in this layout that call the given prototype key.
    return std::count_if(layout.segments.begin(), layout.segments.end(),
                         [key](const SegmentEntry& segment) { return segment.key == key; });
}

bool SameCall(const SegmentEntry& a, const SegmentEntry& b)
{
    // Compares key, narration and argument text, not the line number, so equal rows on different
    // lines of the file match.
    return a.key == b.key && a.narration == b.narration && a.arguments == b.arguments;
}

TEST(BuiltinFlavorsTable, HoldsTheTwentyFourFlavorsInOrderWithDistinctNames)
{
    // The first test to load the table, so a read error shows here as one failure instead of a
    // throw in each test.
    ASSERT_NO_THROW(Table());
    ASSERT_EQ(Table().flavors.size(), static_cast<size_t>(FlavorCount));

    // A capital letter and a year or a span of years in parentheses.
    const std::regex namePattern(R"(^[A-Z] \((\d{4}|\d{2}-\d{2}|\d{4}-)\)$)");
    std::set<std::string> names;
    for (int number = 1; number <= FlavorCount; ++number)
    {
        const FlavorEntry& flavor = Flavor(number);
        EXPECT_EQ(flavor.number, number);
        // One capital letter, a space, then in parentheses a four-digit year, two two-digit years
        // joined by a dash, or a four-digit year followed by a dash, as in "D (1991)".
        EXPECT_TRUE(std::regex_match(flavor.name, namePattern)) << flavor.name;
        // Strictly shorter than the 30-byte buffer, so the name and its terminating zero fit
        // without being cut.
        EXPECT_LT(flavor.name.size(), static_cast<size_t>(NameBufferSize)) << flavor.name;
        // insert reports false for a name it has already seen.
        EXPECT_TRUE(names.insert(flavor.name).second) << "twice: " << flavor.name;
        // No built-in flavor sets a warning mask.
        EXPECT_EQ(flavor.warningMask, 0u) << flavor.name;
    }
    EXPECT_EQ(Flavor(1).name, "D (1991)");
    EXPECT_EQ(Flavor(24).name, "D (1995)");
}

TEST(BuiltinFlavorsTable, TimeListsAlternateOnAndOffInAscendingOrder)
{
    for (const FlavorEntry& flavor : Table().flavors)
        for (int layout = 0; layout < 4; ++layout)
        {
            const LayoutEntry& entry = flavor.layouts[layout];
            const std::pair<const char*, const TimeList*> lists[] = {
                {"crawl", &entry.crawl},
                {"ldl-crawl", &entry.ldlWithCrawl},
                {"ldl-nocrawl", &entry.ldlWithoutCrawl},
                {"radar", &entry.radar}};
            for (const auto& [label, list] : lists)
            {
                const std::vector<double> seconds = Seconds(*list);
                // Entries alternate between on and off times, so an odd count would leave the last
                // state unpaired.
                EXPECT_EQ(seconds.size() % 2, 0u) << Where(flavor, layout) << " " << label;
                // greater_equal finds the first pair where a value is not below the next one.
                // Finding none means the list strictly ascends, so {1, 2, 2} fails.
                EXPECT_TRUE(std::adjacent_find(seconds.begin(), seconds.end(),
                                               std::greater_equal<double>()) == seconds.end())
                    << Where(flavor, layout) << " " << label << " does not ascend";
            }
            // Crawl and LDL lists may be empty, but every layout must have a radar list and at
            // least one segment.
            EXPECT_FALSE(entry.radar.empty()) << Where(flavor, layout);
            EXPECT_FALSE(entry.segments.empty()) << Where(flavor, layout);
        }
}

TEST(BuiltinFlavorsTable, SegmentsNameKnownKeysNarrationsOfTheirKindAndPagedArguments)
{
    const std::set<std::string> ids = NarrationIds();
    // An archive with no ids would make every narration check fail; this stops the test with one
    // clear message instead.
    ASSERT_FALSE(ids.empty());
    for (const FlavorEntry& flavor : Table().flavors)
        for (int layout = 0; layout < 4; ++layout)
            for (const SegmentEntry& segment : flavor.layouts[layout].segments)
            {
                const std::string where = Where(flavor, layout) + ", line " + std::to_string(segment.line);
                // Asserted rather than expected, because the kind check below indexes KindOfKey by
                // this key.
                ASSERT_GE(segment.key, 0) << where;
                ASSERT_LT(segment.key, KeyCount) << where;
                EXPECT_GT(segment.duration, 0.0) << where;
                // The text screens' three pages must be typed out; a lost
                // "/p2/p3" would silently turn into three equal pages.
                if (segment.key == KeyLocalForecast || segment.key == KeyLocalUpdate)
                {
                    // pagesTyped is set only when the arguments were written in full.
                    EXPECT_TRUE(segment.pagesTyped) << where;
                }
                // An empty narration means the row has none, so there is nothing to look up.
                if (segment.narration.empty())
                    continue;
                EXPECT_EQ(ids.count(segment.narration), 1u)
                    << where << ": \"" << segment.narration << "\" is not a narration id";
                // The screen of this key offers only ids that end in its kind code.
                const std::regex kind("_" + std::string(KindOfKey[segment.key]) + R"(\d?$)");
                // The pattern is "_", then the kind code, then an optional digit, at the very end.
                // For key 3 this is "_LF\d?$", which "_91_D_LF" satisfies; regex_search pins only
                // the end of the id.
                EXPECT_TRUE(std::regex_search(segment.narration, kind))
                    << where << ": \"" << segment.narration << "\" is not a " << KindOfKey[segment.key]
                    << " narration";
            }
}

TEST(BuiltinFlavorsTable, OneRowFlavorsRepeatTheirSequenceWithLayoutZeroTimesOnly)
{
    // at() throws if the file defines no list named "S", which ends the test.
    const TimeList& standard = Table().namedRadarLists.at("S");
    for (int number = 1; number <= LastOneRowFlavor; ++number)
    {
        const FlavorEntry& flavor = Flavor(number);
        // These flavors keep the Local Updates the Flavor constructor places in layouts 1 to 3, so
        // layout 0 must add none of its own.
        EXPECT_TRUE(flavor.constructorLocalUpdate) << flavor.name;
        const LayoutEntry& first = flavor.layouts[0];
        EXPECT_EQ(CountKey(first, KeyLocalUpdate), 0u) << flavor.name;
        // Only layout 0 carries crawl and LDL times; the later layouts must leave theirs empty.
        EXPECT_FALSE(first.crawl.empty()) << flavor.name;
        EXPECT_FALSE(first.ldlWithCrawl.empty()) << flavor.name;
        EXPECT_FALSE(first.ldlWithoutCrawl.empty()) << flavor.name;
        for (int layout = 0; layout < 4; ++layout)
        {
            const LayoutEntry& entry = flavor.layouts[layout];
            EXPECT_EQ(entry.radarListName, "S") << Where(flavor, layout);
            // The radar list is compared both by name and by seconds, so a layout that retyped the
            // list's values would still fail if it differed.
            EXPECT_EQ(Seconds(entry.radar), Seconds(standard)) << Where(flavor, layout);
            if (layout == 0)
                continue;
            EXPECT_TRUE(entry.crawl.empty()) << Where(flavor, layout);
            EXPECT_TRUE(entry.ldlWithCrawl.empty()) << Where(flavor, layout);
            EXPECT_TRUE(entry.ldlWithoutCrawl.empty()) << Where(flavor, layout);
            // Asserted because the loop below indexes both segment lists by the same position.
            ASSERT_EQ(entry.segments.size(), first.segments.size()) << Where(flavor, layout);
            for (size_t i = 0; i < first.segments.size(); ++i)
                EXPECT_TRUE(SameCall(entry.segments[i], first.segments[i]))
                    << Where(flavor, layout) << ", line " << entry.segments[i].line;
        }
    }
}

TEST(BuiltinFlavorsTable, LayoutFlavorsHoldTheirOwnLocalUpdateInEveryLayout)
{
    // Flavors 22 to 24 build each layout themselves instead of relying on the constructor.
    for (int number = LastOneRowFlavor + 1; number <= FlavorCount; ++number)
    {
        const FlavorEntry& flavor = Flavor(number);
        EXPECT_FALSE(flavor.constructorLocalUpdate) << flavor.name;
        for (int layout = 0; layout < 4; ++layout)
            EXPECT_EQ(CountKey(flavor.layouts[layout], KeyLocalUpdate), 1u) << Where(flavor, layout);

        // Layout 0's Local Update only makes the driver look for one: no
        // narration, 10 s split into three pages.
        const auto& segments = flavor.layouts[0].segments;
        // In layout 0 the row must carry no narration and "10/1/1", which by the factory's page
        // rule becomes three pages of 10/3 s each.
        const auto placeholder = std::find_if(segments.begin(), segments.end(),
                                              [](const SegmentEntry& s) { return s.key == KeyLocalUpdate; });
        ASSERT_NE(placeholder, segments.end());
        EXPECT_EQ(placeholder->narration, "");
        EXPECT_EQ(placeholder->arguments, "10/1/1");
    }
}

// Cases the description of the flavors states outright, checked against the
// typed rows as a second reading of them.
TEST(BuiltinFlavorsTable, AgreesWithTheStatedExamples)
{
    // "123/30" is 123 divided by 30, which is 4.1 s.
    const TimeList& standard = Table().namedRadarLists.at("S");
    ASSERT_EQ(standard.size(), 6u);
    EXPECT_EQ(standard.front().text, "123/30");
    EXPECT_DOUBLE_EQ(standard.front().Seconds(), 4.1);
    EXPECT_DOUBLE_EQ(standard.back().Seconds(), 13.4);

    // The fourth row of flavor 11 is a local forecast with its pages typed as 10/10/12, so the
    // factory uses them as they are instead of splitting.
    const LayoutEntry& j9192 = Flavor(11).layouts[0];
    ASSERT_EQ(j9192.segments.size(), 10u);
    EXPECT_EQ(j9192.segments[3].key, KeyLocalForecast);
    EXPECT_EQ(j9192.segments[3].arguments, "10/10/12");

    const LayoutEntry& n1991 = Flavor(12).layouts[0];
    // Flavor 12 calls each of keys 2, 11 and 3 twice in its 13 rows.
    EXPECT_EQ(n1991.segments.size(), 13u);
    for (int key : {2, 11, 3})
        EXPECT_EQ(CountKey(n1991, key), 2u) << "key " << key;

    const FlavorEntry& k1995 = Flavor(22);
    EXPECT_EQ(k1995.layouts[0].radarListName, "S");
    // Layout 1 of flavor 22 has its own radar list instead of "S": 90/30 gives 3.0 s and 130/30
    // about 4.33 s.
    const std::vector<double> layoutOneRadar = {3.0, 130.0 / 30.0, 223.0 / 30.0, 263.0 / 30.0};
    EXPECT_EQ(Seconds(k1995.layouts[1].radar), layoutOneRadar);

    const LayoutEntry& d1995 = Flavor(24).layouts[3];
    ASSERT_EQ(d1995.segments.size(), 2u);
    // Key 9 is the local radar; in this layout it follows the Local Update, whose pages are typed
    // as 12/12/16.
    EXPECT_EQ(d1995.segments[0].key, KeyLocalUpdate);
    EXPECT_EQ(d1995.segments[0].arguments, "12/12/16");
    EXPECT_EQ(d1995.segments[1].key, 9);
    EXPECT_EQ(d1995.segments[1].duration, 20.0);
    EXPECT_TRUE(d1995.ldlWithCrawl.empty());

    // The one call that passes page arguments to a screen without pages.
    const SegmentEntry& regional = Flavor(24).layouts[2].segments.at(2);
    // Key 10 is a regional forecast, which ignores the 12/1 page arguments, as the factory test
    // OtherKindsIgnoreThePageArguments shows for plain screens.
    EXPECT_EQ(regional.key, 10);
    EXPECT_EQ(regional.duration, 12.0);
    EXPECT_EQ(regional.page2, 12.0);
    EXPECT_EQ(regional.page3, 1.0);
}

TEST(BuiltinFlavorsTableReader, ReadsTimeListsAsTyped)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> entries;
        std::vector<double> seconds;
    };
    // "empty" is an empty list. Spaces around entries are trimmed. A fraction is read as a
    // division. A parenthesised group shares one divisor, and each member keeps it in its text, so
    // "(90, 130)/30" yields "90/30" and "130/30".
    const Case cases[] = {
        {"empty", {}, {}},
        {"0.5, 50", {"0.5", "50"}, {0.5, 50.0}},
        {" 123/30,164/30 ", {"123/30", "164/30"}, {123.0 / 30.0, 164.0 / 30.0}},
        {"(90, 130)/30", {"90/30", "130/30"}, {3.0, 130.0 / 30.0}},
        {"2.97, 10.93", {"2.97", "10.93"}, {2.97, 10.93}},
    };
    for (const Case& c : cases)
    {
        const TimeList list = flavortable::ParseTimeList(c.text);
        std::vector<std::string> entries;
        for (const auto& entry : list)
            entries.push_back(entry.text);
        EXPECT_EQ(entries, c.entries) << c.text;
        EXPECT_EQ(Seconds(list), c.seconds) << c.text;
    }

    // Refused inputs: an empty string instead of "empty", a trailing comma, a missing comma, a
    // zero divisor, a negative value, an exponent, a fraction inside a group, a group with no
    // divisor, two slashes, and a value starting with a dot.
    for (const char* bad : {"", "0.5,", "0.5 50", "1/0", "-1", "1e3", "(1, 2/3)/30", "(1, 2)", "12/3/4", ".5"})
        EXPECT_THROW(flavortable::ParseTimeList(bad), std::invalid_argument) << "\"" << bad << "\"";
}

TEST(BuiltinFlavorsTableReader, RefusesMalformedFilesNamingTheLine)
{
    // A minimal flavor: the radar list "S", the header, the mask, and the constructor setting.
    const std::string head = "radar-list S 1, 2\nflavor 1 \"A (1991)\"\nmask 0\nconstructor-local-update kept\n";
    const std::string layout = "crawl empty\nldl-crawl empty\nldl-nocrawl empty\nradar S\n";
    const std::string layouts = "layout 0\n" + layout + "layout 1\n" + layout + "layout 2\n" + layout +
                                "layout 3\n" + layout;

    // The well-formed base reads.
    std::istringstream good(head + layouts + "end\n");
    const FlavorsTable table = flavortable::ParseFlavorsTable(good);
    ASSERT_EQ(table.flavors.size(), 1u);
    EXPECT_EQ(table.flavors[0].name, "A (1991)");

    struct Case
    {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {head + layouts, 24},                                            // no end
        {head + "layout 1\n", 5},                                        // layouts out of order
        {head + "layout 0\nsegment 3 \"_91_D_LF\" 10/10\n", 6},          // two arguments
        {head + "layout 0\nsegment 3 \"\" 10\n", 6},                     // empty id not as (none)
        {head + "layout 0\nsegment 3 _91_D_LF 10\n", 6},                 // unquoted id
        {head + "layout 0\nsegment 3 \"_91_D_LF\" 10 extra\n", 6},       // trailing word
        {head + "layout 0\ncrawl empty\ncrawl empty\n", 7},              // list twice
        {head + "layout 0\nradar T\n", 6},                               // unknown named list
        {head + "segment 3 \"_91_D_LF\" 10\n", 5},                       // segment before a layout
        {head + "mask 1\n", 5},                                          // mask twice
        {"mask 0\n", 1},                                                 // outside a flavor
        {"flavor 1 A (1991)\n", 1},                                      // unquoted name
        {head + "layout 0\n" + layout + "end\n", 10},                    // three layouts missing
        {"radar-list S 1, 2\nflavor 1 \"A (1991)\"\nconstructor-local-update kept\n" + layouts + "end\n",
         24},                                                            // no mask
        {head + "layout 0\ncrawl 1, 2\nwobble 3\n", 7},                  // unknown statement
    };
    for (const Case& c : cases)
    {
        std::istringstream in(c.text);
        try
        {
            flavortable::ParseFlavorsTable(in);
            ADD_FAILURE() << "read without complaint:\n" << c.text;
        }
        catch (const TableError& error)
        {
            // Each refusal must name the exact line expected by its case.
            EXPECT_EQ(error.Line(), c.line) << error.what() << "\n" << c.text;
        }
    }

    // A missing file must also raise TableError instead of some other stream error.
    EXPECT_THROW(flavortable::LoadFlavorsTable(TablePath() + ".missing"), TableError);
}

} // namespace
