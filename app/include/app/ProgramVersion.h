// The program's version text and the support information header that the
// configuration window hands to the user for support requests.
//
// The version number itself (major, minor, build in 8/8/16 bits) is
// GetVersion of the feeds, because the data-version check of the login
// compares with it.
#pragma once

#include <cstdint>
#include <string>

#include "feeds/Version.h"

// "major.minor.build" with the build as at least five digits: 4.0.00203.
std::string VersionToString(uint32_t version);
// VersionToString(GetVersion()).
std::string GetVersionString();

// The two parts of the support information header, written one after the
// other: the version's four bytes little-endian as 8 upper-case hexadecimal
// digits, and the seconds since the Unix epoch as the 16 digits of their
// eight bytes little-endian.
void MakeSupportHeaderParts(uint32_t version, int64_t secondsSinceEpoch, std::string& versionPart,
                            std::string& timePart);
