// The hand-typed copy of the built-in flavors (data/builtin_flavors.txt) read
// into plain structs, so that tests can compare the flavors the program builds
// with a copy made apart from that code. It knows nothing of the presentation
// classes: segments stay prototype keys with their CreateSegment arguments as
// typed, and time lists keep each entry's written form beside its value.
// The file's own header comment describes its format.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace flavortable {

// One time list entry as typed: "0.5" or "123/30" (or one item of
// "(a, b)/30"), with the numbers it was written with.
struct TimeEntry
{
    std::string text;
    double numerator = 0.0;
    double denominator = 1.0;

    // The time in seconds, divided the way a program writes 123.0 / 30.0.
    double Seconds() const { return numerator / denominator; }
};

using TimeList = std::vector<TimeEntry>;

// One CreateSegment call: prototype key, narration id, duration and the two
// page arguments.
struct SegmentEntry
{
    int key = -1;
    std::string narration;        // empty for (none)
    std::string arguments;        // as typed: "12" or "10/10/8"
    double duration = 0.0;
    double page2 = 1.0;           // 1 where only a duration is typed
    double page3 = 1.0;
    bool pagesTyped = false;      // the arguments were typed as d/p2/p3
    int line = 0;                 // in the file, for messages
};

struct LayoutEntry
{
    std::vector<SegmentEntry> segments;
    TimeList crawl;
    TimeList ldlWithCrawl;
    TimeList ldlWithoutCrawl;
    TimeList radar;
    std::string radarListName;    // the named list it refers to, or empty
};

struct FlavorEntry
{
    int number = 0;
    std::string name;
    uint32_t warningMask = 0;
    // Layouts 1 to 3 begin with the constructor's own LocalUpdate before
    // the segments listed for them.
    bool constructorLocalUpdate = false;
    std::array<LayoutEntry, 4> layouts;
    int line = 0;
};

struct FlavorsTable
{
    std::map<std::string, TimeList> namedRadarLists;
    std::vector<FlavorEntry> flavors;
};

// A line that does not follow the format, or a flavor left incomplete.
class TableError : public std::runtime_error
{
public:
    TableError(int line, const std::string& message);
    int Line() const { return m_line; }

private:
    int m_line;
};

// Parses the whole text; throws TableError naming the line at fault.
FlavorsTable ParseFlavorsTable(std::istream& in);
// Reads and parses a file; a file that cannot be opened is a TableError of line 0.
FlavorsTable LoadFlavorsTable(const std::string& path);

// One time list as typed after a statement word: "empty", "0.5, 50" or
// "(90, 130)/30". Throws std::invalid_argument on anything else.
TimeList ParseTimeList(const std::string& text);

} // namespace flavortable
