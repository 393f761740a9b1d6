// The stored form of a flavor in the profile file. A flavor is always
// reached through a shared pointer, so its body is written once, at its first
// reference (the profile's flavor list), and the playlist entries that use it
// store only the pointer id. Flavor has class version 1, written once per
// archive before the first body.
//
// The body: the four layouts (each a 64-bit count, then the segments as
// polymorphic pointers, SegmentArchive.h); the 30 name bytes; the lists of
// the line with a crawl, without a crawl, of the crawl and of the radar loop
// (each group four lists of a 64-bit count and doubles); the warning-crawl
// mask as a 32-bit value.
//
// Loading reads into a default-constructed flavor and replaces everything
// the constructor put there. A stored segment that the program could not
// play (an empty pointer, a narration id that the catalogue does not have)
// is dropped with a log line instead of failing the next simulation.
#pragma once

#include <cstdint>
#include <memory>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/FixedArrayArchive.h"
#include "presentation/Flavor.h"
#include "presentation/SegmentArchive.h"

namespace flavor_archive
{

template <class Archive, class Element>
void SaveList(Archive& archive, const std::vector<Element>& list)
{
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(list.size())));
    for (const Element& element : list)
        archive(element);
}

template <class Archive>
void SaveTimeLists(Archive& archive, const Flavor::TimeLists& lists)
{
    for (const Flavor::TimeList& list : lists)
        SaveList(archive, list);
}

template <class Archive>
void LoadTimeLists(Archive& archive, Flavor::TimeLists& lists)
{
    for (Flavor::TimeList& list : lists)
        archive_reading::LoadList(archive, list);
}

// Drops what a loaded flavor holds that would stop a simulation: empty
// segment pointers and narration ids missing from the catalogue.
void DropUnplayable(Flavor& flavor);

} // namespace flavor_archive

template <class Archive>
void save(Archive& archive, const Flavor& flavor, const std::uint32_t /*version*/)
{
    for (const auto& layout : flavor.m_layouts)
        flavor_archive::SaveList(archive, layout);
    fixed_array::Save(archive, flavor.m_name);
    flavor_archive::SaveTimeLists(archive, flavor.m_ldlTimes);
    flavor_archive::SaveTimeLists(archive, flavor.m_ldlTimesNoCrawl);
    flavor_archive::SaveTimeLists(archive, flavor.m_crawlTimes);
    flavor_archive::SaveTimeLists(archive, flavor.m_radarTimes);
    archive(flavor.m_warningFlavorMask);
}

template <class Archive>
void load(Archive& archive, Flavor& flavor, const std::uint32_t /*version*/)
{
    for (auto& layout : flavor.m_layouts)
        archive_reading::LoadList(archive, layout, &segment_archive::LoadSegment);
    fixed_array::LoadText(archive, flavor.m_name);
    flavor_archive::LoadTimeLists(archive, flavor.m_ldlTimes);
    flavor_archive::LoadTimeLists(archive, flavor.m_ldlTimesNoCrawl);
    flavor_archive::LoadTimeLists(archive, flavor.m_crawlTimes);
    flavor_archive::LoadTimeLists(archive, flavor.m_radarTimes);
    archive(flavor.m_warningFlavorMask);
    flavor_archive::DropUnplayable(flavor);
}

CEREAL_CLASS_VERSION(Flavor, 1);
