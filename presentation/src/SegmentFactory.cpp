// The segment factory's calls: making a segment from a prototype, and the
// look-up and release of the prototypes. The prototypes themselves come from
// the installed screen catalogue.
#include "presentation/SegmentFactory.h"

#include <iostream>

#include "presentation/NWS_Segment.h"
#include "presentation/Narration.h"
#include "presentation/Segment.h"
#include "presentation/SegmentCatalogue.h"

SegmentPrototypeMap& SegmentPrototypes()
{
    // Built once: after ClearSegmentPrototypes the map stays empty.
    static SegmentPrototypeMap prototypes = InstalledSegmentCatalogue().makePrototypes();
    return prototypes;
}

void RestoreSegmentPrototypes()
{
    SegmentPrototypeMap& prototypes = SegmentPrototypes();
    if (prototypes.empty())
        prototypes = InstalledSegmentCatalogue().makePrototypes();
}

std::map<int, SegmentPrototypeMap*>& SegmentPrototypeSets()
{
    static std::map<int, SegmentPrototypeMap*> sets{{SegmentPrototypeSetKey, &SegmentPrototypes()}};
    return sets;
}

std::vector<std::shared_ptr<Segment>> GetSegmentPrototypes(int key)
{
    return {SegmentPrototypes().at(key)};
}

void ClearSegmentPrototypes()
{
    SegmentPrototypes().clear();
}

std::shared_ptr<Segment> CreateSegment(SegmentPrototypeMap& prototypes, int key, const std::string& narration,
                                       double duration, double page2, double page3)
{
    std::shared_ptr<Segment> segment = prototypes.at(key)->CreateNewDerived();
    segment->m_duration = duration;
    segment->m_narration = narration;
    if (GetNarrationNames().count(narration) == 0)
        std::cerr << '"' << narration << "\" is an invalid narration name!" << std::endl;

    if (auto* text = dynamic_cast<NWS_Segment*>(segment.get()))
    {
        // 1.0 for both later pages is the tables' way of saying "three equal
        // pages"; no real page is one second long.
        if (page2 == 1.0 && page3 == 1.0)
            text->m_pageDurations = {duration / 3.0, duration / 3.0, duration / 3.0};
        else
            text->m_pageDurations = {duration, page2, page3};
    }
    return segment;
}
