// The few places where the program reaches into the presentation library's
// process-wide state: the segments' locale, profile and sound engine, the
// lower display line's flavor, the built-in flavors and the statics released
// at shutdown. Kept in one file so that the program's own files do not depend
// on how the presentation keeps them.
#pragma once

#include <memory>
#include <vector>

class ConfigData;
class Flavor;
class ProfileData;
class Segment;
class Song;
class SoundEngine;

namespace presentation_link
{

// Segment::Config and Segment::Profile; with a locale, the date of the line's
// month-to-date precipitation is that of the locale's clock.
void PointSegmentsAt(ConfigData* config, ProfileData* profile);
inline void PointSegmentsAt(ConfigData& config, ProfileData& profile)
{
    PointSegmentsAt(&config, &profile);
}
// The segment prototypes, made again if an earlier application object in
// this process released them.
void PreparePrototypes();
// Segment::Audio.
void SetSegmentAudio(SoundEngine* engine);
// Makes an empty flavor (all time lists empty) the lower display line's
// flavor, so that the line has valid lists before any simulation; idle
// receives it.
void UseIdleFlavor(std::shared_ptr<Flavor>& idle);
// The lower display line plays the flavor's layout (LDLSegment::SetFlavor).
void PlayFlavorLayout(int layout, Flavor* flavor);
// The local radar's step times (FrameTimings); null when no simulation runs.
void SetRadarTimings(const std::vector<double>* times);
// Segment::NarrationSettings: the playing entry's song, or null.
void SetNarrationSettings(Song* song);
// A new current-conditions segment made from its prototype, with the
// prototype's duration and narration: what a layout without playable
// segments plays.
std::shared_ptr<Segment> NewCurrentConditions();
// Stops the line from reading the flavor (before it goes).
void ForgetFlavor(const Flavor* flavor);
// The built-in flavors, for a profile that could not be read.
std::vector<std::shared_ptr<Flavor>> BuiltInFlavors();
// Whether the segment is one of the radar screens (the warning crawl then
// runs in its radar mode).
bool IsRadarSegment(const Segment& segment);
// The shared text texture, the segment prototypes and the lower display
// line's statics (needs the GL context).
void ReleaseStatics();

} // namespace presentation_link
