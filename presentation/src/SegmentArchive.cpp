// The reader of a stored segment pointer that checks the kind of a repeated
// number. The stored classes themselves are registered by the screens
// library (StoredSegments.cpp there). See SegmentArchive.h for the form.
#include "presentation/SegmentArchive.h"

#include <string>

#include <cereal/archives/portable_binary.hpp>

#include "presentation/SegmentCatalogue.h"

// ---------------------------------------------------------------------------
// Reading a stored segment pointer.

void segment_archive::LoadSegment(cereal::PortableBinaryInputArchive& archive, std::shared_ptr<Segment>& segment)
{
    // The kind id: 0 for no segment; the top bit marks a new id with its
    // name after it; the next bit an object stored as its own declared type,
    // which Segment, being abstract, never is.
    constexpr std::uint32_t NewName = 0x80000000u;
    constexpr std::uint32_t DeclaredType = 0x40000000u;
    std::uint32_t kindId = 0;
    archive(kindId);
    if (kindId == 0)
    {
        segment.reset();
        return;
    }
    if ((kindId & DeclaredType) != 0)
        throw cereal::Exception("a segment is stored without its kind");
    std::string name;
    if ((kindId & NewName) != 0)
    {
        archive_reading::LoadText(archive, name);
        archive.registerPolymorphicName(kindId, name);
    }
    else
    {
        name = archive.getPolymorphicName(kindId);
    }
    segment = InstalledSegmentCatalogue().readStoredKind(name, archive);
    if (!segment)
        throw cereal::Exception("Trying to load an unregistered polymorphic type (" + name + ")");
}
