// The screens as the profile file stores them: the registrations of the
// eleven stored classes with cereal (in StoredSegments.cpp) and the reader
// of one stored kind, which the screen catalogue hands to the framework's
// LoadSegment.
#pragma once

#include <memory>
#include <string>

class Segment;

namespace cereal
{
class PortableBinaryInputArchive;
}

// Reads the rest of a stored segment of the kind registered under the name
// (its shared-pointer number and fields); null for a name no screen has.
std::shared_ptr<Segment> ReadStoredSegmentKind(const std::string& name, cereal::PortableBinaryInputArchive& archive);
