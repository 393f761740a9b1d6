// The stored segment classes: each one's fields and its registration with
// cereal under its own class name, for the portable binary archives, in the
// shared- and the unique-pointer form, and the reader of each stored kind
// that the framework's LoadSegment calls. See presentation/SegmentArchive.h
// for the form.
#include "segments/StoredSegments.h"

#include "presentation/SegmentArchive.h"

#include <map>
#include <string>

#include <cereal/archives/portable_binary.hpp>

#include "segments/Almanac.h"
#include "segments/CurrentConditions92.h"
#include "segments/ExtendedForecast.h"
#include "segments/LatestObs92.h"
#include "segments/LocalForecast.h"
#include "segments/LocalUpdate.h"
#include "segments/Outlook9209.h"
#include "segments/RadarSegment.h"
#include "segments/RegionalForecast92.h"
#include "segments/RegionalObs92.h"
#include "segments/TravelCitiesForecast.h"

// ---------------------------------------------------------------------------
// The screens whose form is one pair of settings functions: the eight that
// store Segment's two fields as their own, and the text screens, which store
// their Segment part as a base and then the pages.

#define ZEPHRA_SEGMENT_FORM(Class, SaveForm, LoadForm)                                                      \
    template <class Archive>                                                                                \
    void save(Archive& archive, const Class& segment, const std::uint32_t /*version*/)                      \
    {                                                                                                       \
        segment_archive::SaveForm(archive, segment);                                                        \
    }                                                                                                       \
    template <class Archive>                                                                                \
    void load(Archive& archive, Class& segment, const std::uint32_t /*version*/)                            \
    {                                                                                                       \
        segment_archive::LoadForm(archive, segment);                                                        \
    }

ZEPHRA_SEGMENT_FORM(CurrentConditions92, SaveSettings, LoadSettings)
ZEPHRA_SEGMENT_FORM(LatestObs92, SaveSettings, LoadSettings)
ZEPHRA_SEGMENT_FORM(RegionalObs92, SaveSettings, LoadSettings)
ZEPHRA_SEGMENT_FORM(RegionalForecast92, SaveSettings, LoadSettings)
ZEPHRA_SEGMENT_FORM(ExtendedForecast9209, SaveSettings, LoadSettings)
ZEPHRA_SEGMENT_FORM(Almanac, SaveSettings, LoadSettings)
ZEPHRA_SEGMENT_FORM(Outlook9209, SaveSettings, LoadSettings)
ZEPHRA_SEGMENT_FORM(GraphicalTCF, SaveSettings, LoadSettings)
ZEPHRA_SEGMENT_FORM(LocalForecast, SavePagedSettings, LoadPagedSettings)
ZEPHRA_SEGMENT_FORM(LocalUpdate, SavePagedSettings, LoadPagedSettings)

// ---------------------------------------------------------------------------
// The radar screens: Segment as a base, then the current/local byte. The
// argument-less constructor leaves the narration choices to ResetState,
// which needs the loaded flag.

template <class Archive>
void save(Archive& archive, const RadarSegment& segment, const std::uint32_t /*version*/)
{
    archive(cereal::base_class<Segment>(&segment));
    archive(static_cast<uint8_t>(segment.m_curRadar ? 1 : 0));
}

template <class Archive>
void load(Archive& archive, RadarSegment& segment, const std::uint32_t /*version*/)
{
    archive(cereal::base_class<Segment>(&segment));
    archive_reading::LoadBool(archive, segment.m_curRadar);
    segment.ResetState();
}

// ---------------------------------------------------------------------------
// Registrations, under the class names that the profile file holds.

// The stored classes, one list for the registrations and the reader below.
#define ZEPHRA_STORED_SEGMENTS(X)                                                                           \
    X(CurrentConditions92)                                                                                  \
    X(LatestObs92)                                                                                          \
    X(LocalUpdate)                                                                                          \
    X(RegionalObs92)                                                                                        \
    X(RegionalForecast92)                                                                                   \
    X(LocalForecast)                                                                                        \
    X(ExtendedForecast9209)                                                                                 \
    X(Almanac)                                                                                              \
    X(Outlook9209)                                                                                          \
    X(RadarSegment)                                                                                         \
    X(GraphicalTCF)

#define ZEPHRA_REGISTER_SEGMENT(Class)                                                                      \
    CEREAL_REGISTER_TYPE_WITH_NAME(Class, #Class)                                                           \
    CEREAL_REGISTER_POLYMORPHIC_RELATION(Segment, Class)

ZEPHRA_STORED_SEGMENTS(ZEPHRA_REGISTER_SEGMENT)

// ---------------------------------------------------------------------------
// Reading a stored kind.

namespace
{

using SegmentReader = std::shared_ptr<Segment> (*)(cereal::PortableBinaryInputArchive&);

template <class Class>
std::shared_ptr<Segment> ReadKind(cereal::PortableBinaryInputArchive& archive)
{
    std::shared_ptr<Class> segment;
    archive_reading::LoadTracked(archive, segment);
    return segment;
}

// The stored kinds by the names they are registered under above.
const std::map<std::string, SegmentReader>& SegmentReaders()
{
#define ZEPHRA_SEGMENT_READER(Class) {#Class, &ReadKind<Class>},
    static const std::map<std::string, SegmentReader> readers = {ZEPHRA_STORED_SEGMENTS(ZEPHRA_SEGMENT_READER)};
#undef ZEPHRA_SEGMENT_READER
    return readers;
}

} // namespace

std::shared_ptr<Segment> ReadStoredSegmentKind(const std::string& name, cereal::PortableBinaryInputArchive& archive)
{
    const auto reader = SegmentReaders().find(name);
    if (reader == SegmentReaders().end())
        return nullptr;
    return reader->second(archive);
}
