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
// lists are read.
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

    // Every list empty, the name all zero, the mask 0.
    Flavor();
    // The name cut to 29 characters, NUL-terminated, zero after it.
    explicit Flavor(const std::string& name);
    Flavor(const Flavor&) = delete;
    Flavor& operator=(const Flavor&) = delete;
    ~Flavor();

    // The played layout's list, or an empty list for a layout outside 0 to 3.
    static const TimeList& ListOf(const TimeLists& lists, int layout);

    std::array<std::vector<std::shared_ptr<Segment>>, LayoutCount> m_layouts;
    char m_name[NameSize];
    TimeLists m_ldlTimes;        // the line while a crawl message is scheduled ("LDL w/ crawl")
    TimeLists m_ldlTimesNoCrawl; // the line otherwise ("LDL w/o crawl")
    TimeLists m_crawlTimes;      // the ad crawl ("Crawl")
    TimeLists m_radarTimes;      // the local radar loop, on the radar segment's own time
    uint32_t m_warningFlavorMask = 0;
};
