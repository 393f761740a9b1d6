// The sample settings of an offline first run: a locale for Des Moines,
// Iowa, and a profile whose every season plays one flavor. Written with
// the program's own save functions, so the program reads them as its own.
// scripts/run seeds build/bin with them; the end-to-end test and the
// benchmarks build their settings from them too.
#pragma once

#include <memory>
#include <string>

#include "foundation/Text.h"
#include "locations/ConfigData.h"
#include "locations/ProfileData.h"

class Flavor;

namespace sample_settings
{

// The locale's file name inside the seeded directory.
inline constexpr char LocaleFileName[] = "DesMoines.zqx";

// Des Moines as home and primary current-conditions city (station KDSM),
// Ames as the backup, seven Iowa observation cities, six regional cities
// in and around Iowa (all on the regional map, none touching another), the
// default travel cities and the Chicago time zone.
void MakeLocale(ConfigData& config);

// The name of the flavor that a first run plays.
inline constexpr char SampleFlavorName[] = "Sample (offline)";

// The flavor of a first run: the screens whose data the sample data server
// answers (current conditions, latest observations, regional observations
// and forecast, extended forecast, travel cities) and the almanac, with
// narration; none of them needs a National Weather Service host.
std::shared_ptr<Flavor> MakeSampleFlavor();

// A short flavor for tests: the Local Update, current conditions, latest
// observations, local forecast, extended forecast, almanac, outlook and
// local radar, a few seconds each, in all four layouts, with the standard
// radar timing.
std::shared_ptr<Flavor> MakeShortFlavor();

// The built-in flavors, the default seasons, and one playlist entry (no
// song) in every season playing the flavor (null: the first built-in
// flavor). loop sets "Loop continuously"; the default locale is
// localePath.
void MakeProfile(ProfileData& profile, const std::string& localePath, const std::shared_ptr<Flavor>& flavor,
                 bool loop);

// Writes "profile.dat" and the locale file into the directory.
OpResult WriteSettings(const std::string& directory, const ProfileData& profile, const ConfigData& config);

} // namespace sample_settings
