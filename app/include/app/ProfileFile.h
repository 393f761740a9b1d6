// The profile file "profile.dat" beside the executable: a guarded file (the
// keyed digest under the profile kind's seed, then a portable binary archive
// of the profile with its flavors, seasons, songs and settings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Text.h"
#include "locations/ProfileData.h"

// Reads the file into the profile; on failure the profile keeps what was
// read before the failure and the result says why.
OpResult ReadProfileFile(const std::string& path, ProfileData& profile);
// Reads a payload whose digest has been checked (the file from byte 32) into
// the profile, as ReadProfileFile does.
OpResult ReadProfilePayload(const uint8_t* payload, size_t size, ProfileData& profile);
// Writes the profile; on failure nothing is written and the result says why.
OpResult WriteProfileFile(const std::string& path, const ProfileData& profile);
