/*
 * Sets and reads the presentation library's static members for the program: Segment's config,
 * profile, audio and narration song, LDLSegment's current flavor, the radar FrameTimings and the
 * segment prototype table. The statics keep raw pointers, so each pointed-to object must stay
 * alive until it is replaced, forgotten or ReleaseStatics runs.
 */
#include "PresentationLink.h"

#include "feeds/PrecipData.h"
#include "presentation/BuiltInFlavors.h"
#include "presentation/Flavor.h"
#include "presentation/LDLSegment.h"
#include "presentation/LocaleClock.h"
#include "presentation/Segment.h"
#include "presentation/SegmentFactory.h"
#include "segments/RadarSegment.h"

namespace presentation_link
{

void PointSegmentsAt(ConfigData* config, ProfileData* profile)
{
    Segment::Config = config;
    Segment::Profile = profile;
    // The line's month-to-date total is of the month the clock shows.
    PrecipData::LocaleClock = config != nullptr ? std::function<DateTime()>(LocaleNow) : nullptr;
}

void PreparePrototypes()
{
    RestoreSegmentPrototypes();
}

void SetSegmentAudio(SoundEngine* engine)
{
    Segment::Audio = engine;
}

void UseIdleFlavor(std::shared_ptr<Flavor>& idle)
{
    // An idle flavor already given is reused; otherwise one is made here, and idle keeps it alive
    // because the line stores only its raw pointer.
    if (idle == nullptr)
        idle = std::make_shared<Flavor>();
    LDLSegment::CurrentFlavor = idle.get();
}

void PlayFlavorLayout(int layout, Flavor* flavor)
{
    LDLSegment::SetFlavor(layout, flavor);
}

void SetRadarTimings(const std::vector<double>* times)
{
    FrameTimings = times;
}

void SetNarrationSettings(Song* song)
{
    Segment::NarrationSettings = song;
}

std::shared_ptr<Segment> NewCurrentConditions()
{
    const std::shared_ptr<Segment>& prototype = SegmentPrototypes().at(segment_key::CurrentConditions);
    std::shared_ptr<Segment> segment = prototype->CreateNewDerived();
    *segment = *prototype;
    return segment;
}

void ForgetFlavor(const Flavor* flavor)
{
    // Cleared only when the line reads this very flavor; a different current flavor is left in
    // place.
    if (LDLSegment::CurrentFlavor == flavor)
        LDLSegment::CurrentFlavor = nullptr;
}

std::vector<std::shared_ptr<Flavor>> BuiltInFlavors()
{
    return GetBuiltInFlavors();
}

bool IsRadarSegment(const Segment& segment)
{
    // dynamic_cast also accepts classes derived from RadarSegment.
    return dynamic_cast<const RadarSegment*>(&segment) != nullptr;
}

void ReleaseStatics()
{
    Segment::DeleteTextTexture();
    Segment::DeleteStillLayers();
    // No prototype may outlive the engine whose textures and sounds it holds.
    ClearSegmentPrototypes();
    LDLSegment::ReleaseStatics();
}

} // namespace presentation_link
