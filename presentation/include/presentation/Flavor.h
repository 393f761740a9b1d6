// A flavor: one named broadcast sequence. Four layouts of segments (layout 0
// plays when no Local Update is active, layouts 1 to 3 for a Local Update of
// 1 to 3 pages), and per layout the on/off times of the lower display line
// with and without a crawl message, of the ad crawl and of the local radar
// loop, plus one warning-crawl bit per layout. Always held by shared pointer,
// never copied by value.
//
// The time lists of the line and the crawl are ascending times on the shared
// presentation clock (Segment::GlobalTime); an entry at an even index
// switches on, one at an odd index switches off. Only the played layout's
// lists are read. The radar list alternates between the time at which the
// local radar's loop begins (even index; oldest to newest frame up to the
// next entry) and the time from which the newest frame holds again (odd
// index), on the radar segment's own running time; the simulation driver
// points FrameTimings at the played layout's list.
//
// In layout 0 a LocalUpdate is only a placeholder: it makes the driver ask
// how many pages the Local Update has, and it never plays there. A flavor
// whose layout 0 holds none always plays layout 0. The segments of a flavor
// are templates, cloned afresh for every run.
//
// The stored form is in FlavorArchive.h; the built-in flavors in
// BuiltInFlavors.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Segment;

class Flavor
{
public:
    static constexpr size_t LayoutCount = 4;
    static constexpr size_t NameSize = 30;

    using TimeList = std::vector<double>;
    using TimeLists = std::array<TimeList, LayoutCount>;

    // The name all zero, the mask 0, every time list and layout 0 empty;
    // layouts 1 to 3 each hold one new LocalUpdate with its own defaults.
    Flavor();
    // The name cut to 29 characters, NUL-terminated, zero after it.
    explicit Flavor(const std::string& name);
    Flavor(const Flavor&) = delete;
    Flavor& operator=(const Flavor&) = delete;
    ~Flavor();

    // The played layout's list, or an empty list for a layout outside 0 to 3.
    static const TimeList& ListOf(const TimeLists& lists, int layout);
    // Whether the warning-crawl flavor is enabled for the layout (bit layout
    // of the mask); false outside 0 to 3.
    bool IsWarningFlavorEnabled(int layout) const;

    std::array<std::vector<std::shared_ptr<Segment>>, LayoutCount> m_layouts;
    char m_name[NameSize];
    TimeLists m_ldlTimes;        // the line while a crawl message is scheduled ("LDL w/ crawl")
    TimeLists m_ldlTimesNoCrawl; // the line otherwise ("LDL w/o crawl")
    TimeLists m_crawlTimes;      // the ad crawl ("Crawl")
    TimeLists m_radarTimes;      // the local radar loop, on the radar segment's own time
    uint32_t m_warningFlavorMask = 0;
};
