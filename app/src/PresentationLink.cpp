// Until the presentation library is part of the build the program plays no
// segments: these hooks have nothing to reach.
#include "PresentationLink.h"

namespace presentation_link
{

void PointSegmentsAt(ConfigData* /*config*/, ProfileData* /*profile*/)
{
}

void SetSegmentAudio(SoundEngine* /*engine*/)
{
}

void UseIdleFlavor(std::shared_ptr<Flavor>& /*idle*/)
{
}

std::vector<std::shared_ptr<Flavor>> BuiltInFlavors()
{
    return {};
}

void ReleaseStatics()
{
}

} // namespace presentation_link
