// The profile file: the profile's own stored form (ProfileData.h) with the
// flavors and their segments in theirs (FlavorArchive.h), guarded by the
// digest under the profile kind's seed.
#include "app/ProfileFile.h"

#include <zephra/BuildSettings.h>

#include "feeds/HMACArchive.h"
#include "presentation/FlavorArchive.h"

OpResult ReadProfileFile(const std::string& path, ProfileData& profile)
{
    return LoadHMACArchive<ProfileData>(path, profile, BuildSettings::SeedProfileFile);
}

OpResult WriteProfileFile(const std::string& path, const ProfileData& profile)
{
    return SaveHMACArchive<ProfileData>(path, profile, BuildSettings::SeedProfileFile);
}

OpResult ReadProfilePayload(const uint8_t* payload, size_t size, ProfileData& profile)
{
    return LoadHMACPayload(payload, size, profile, "profile.dat");
}
