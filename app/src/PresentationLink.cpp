#include "PresentationLink.h"

#include "presentation/Segment.h"

namespace presentation_link
{

void PointSegmentsAt(ConfigData* config, ProfileData* profile)
{
    Segment::Config = config;
    Segment::Profile = profile;
}

void SetSegmentAudio(SoundEngine* engine)
{
    Segment::Audio = engine;
}

void UseIdleFlavor(std::shared_ptr<Flavor>& /*idle*/)
{
    // The lower display line and its flavor are not part of this build yet.
}

std::vector<std::shared_ptr<Flavor>> BuiltInFlavors()
{
    // The built-in flavors come with the flavor layer.
    return {};
}

bool IsRadarSegment(const Segment& /*segment*/)
{
    // The radar screens are not part of this build yet.
    return false;
}

void ReleaseStatics()
{
    Segment::DeleteTextTexture();
}

} // namespace presentation_link
