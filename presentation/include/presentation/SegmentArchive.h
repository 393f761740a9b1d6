// The stored form of a segment in the profile file. A stored segment keeps
// only its settings: its duration and narration id, a text screen's three
// page durations and a radar screen's current/local choice. Everything else
// (fonts, textures, layers, data references) comes from its default
// constructor and its Init.
//
// Segments are written as cereal polymorphic pointers to Segment. Eleven
// screen classes are registered under their class names by the screens
// library (segments' StoredSegments.cpp);
// none has a class version of its own, so each is written with version 0.
// Segment has version 1, written only by the classes that store their Segment
// part as a base (LocalForecast, LocalUpdate, RadarSegment): the other eight
// write Segment's two fields as their own, and that difference is part of the
// file format. NWS_Segment is never stored as that type, so its version is
// never written.
//
// Reading goes through LoadSegment instead of cereal's own polymorphic
// reader, in the same form: a kind id (new ids with the class name after
// them), then the object's shared-pointer number. Numbers are shared with
// the flavors, seasons and songs of the file, and cereal's reader would hand
// a repeated number back as whatever kind the name says; LoadSegment
// accepts a repeated number only when it names an object of that very kind.
//
// Needs: cereal's portable binary archives. Does not: check the narration id
// against the catalogue (the flavor's load does that for every segment it
// reads, see FlavorArchive.h).
#pragma once

#include <cstdint>
#include <memory>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/string.hpp>

#include "feeds/ArchiveReading.h"
#include "presentation/NWS_Segment.h"
#include "presentation/Segment.h"

namespace cereal
{
class PortableBinaryInputArchive;
}

namespace segment_archive
{

// Duration, then the narration id (an empty id for none).
template <class Archive>
void SaveSettings(Archive& archive, const Segment& segment)
{
    archive(segment.m_duration, segment.m_narration);
}

template <class Archive>
void LoadSettings(Archive& archive, Segment& segment)
{
    archive(segment.m_duration);
    archive_reading::LoadText(archive, segment.m_narration);
}

// A text screen: its Segment part as a base (Segment's version before the
// first one in the archive), then the three page durations, first page first.
template <class Archive>
void SavePagedSettings(Archive& archive, const NWS_Segment& segment)
{
    archive(cereal::base_class<Segment>(&segment));
    archive(segment.m_pageDurations[0], segment.m_pageDurations[1], segment.m_pageDurations[2]);
}

template <class Archive>
void LoadPagedSettings(Archive& archive, NWS_Segment& segment)
{
    archive(cereal::base_class<Segment>(&segment));
    archive(segment.m_pageDurations[0], segment.m_pageDurations[1], segment.m_pageDurations[2]);
}

// Reads one stored segment pointer (null for none). Fails with a
// cereal::Exception on a kind that the program does not have, or on a
// repeated number that names an object of another kind.
void LoadSegment(cereal::PortableBinaryInputArchive& archive, std::shared_ptr<Segment>& segment);

} // namespace segment_archive

// Segment as a base part of a stored class.
template <class Archive>
void save(Archive& archive, const Segment& segment, const std::uint32_t /*version*/)
{
    segment_archive::SaveSettings(archive, segment);
}

template <class Archive>
void load(Archive& archive, Segment& segment, const std::uint32_t /*version*/)
{
    segment_archive::LoadSettings(archive, segment);
}

CEREAL_CLASS_VERSION(Segment, 1);
// Registered, never written: no object is stored as an NWS_Segment.
CEREAL_CLASS_VERSION(NWS_Segment, 1);
