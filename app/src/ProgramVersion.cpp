/*
 * Formats a packed version number as text, and turns a version and a time into hex parts of a
 * support header.
 */
#include "app/ProgramVersion.h"

#include <cstdio>

#include "foundation/Crypto.h"

std::string VersionToString(uint32_t version)
{
    // Major and minor are at most 3 digits and the build at most 5, so the
    // text never exceeds 13 characters.
    char text[14];
    // Bits 24-31, 16-23 and 0-15 give major, minor and build, with the build padded to five
    // digits: 0x0102000A becomes 1.2.00010.
    std::snprintf(text, sizeof text, "%u.%u.%.5u", (version >> 24) & 0xFFu, (version >> 16) & 0xFFu,
                  version & 0xFFFFu);
    return text;
}

std::string GetVersionString()
{
    return VersionToString(GetVersion());
}

void MakeSupportHeaderParts(uint32_t version, int64_t secondsSinceEpoch, std::string& versionPart,
                            std::string& timePart)
{
    uint8_t versionBytes[4];
    // Both values go to HexEncode least significant byte first: version 0x01020003 is passed as
    // bytes 03 00 02 01.
    for (int i = 0; i < 4; ++i)
        versionBytes[i] = static_cast<uint8_t>(version >> (8 * i));
    uint8_t timeBytes[8];
    const uint64_t seconds = static_cast<uint64_t>(secondsSinceEpoch);
    for (int i = 0; i < 8; ++i)
        timeBytes[i] = static_cast<uint8_t>(seconds >> (8 * i));
    versionPart = HexEncode(versionBytes, sizeof versionBytes);
    timePart = HexEncode(timeBytes, sizeof timeBytes);
}
