/*
 * Holds the time-zone name table with its reverse lookup, the configuration background as an 8-bit
 * clear colour, and the display names of file kinds.
 */
#include "app/ProgramTables.h"

const std::array<const char*, TimeZoneCount> TimeZoneNames = {
    "",
    "Boise",
    "Chicago",
    "Denver",
    "Detroit",
    "New_York",
    "North_Dakota/Beulah",
    "North_Dakota/Center",
    "North_Dakota/New_Salem",
    "Indiana/Indianapolis",
    "Indiana/Knox",
    "Indiana/Marengo",
    "Indiana/Petersburg",
    "Indiana/Tell_City",
    "Indiana/Vevay",
    "Indiana/Vincennes",
    "Indiana/Winamac",
    "Kentucky/Louisville",
    "Kentucky/Monticello",
    "Los_Angeles",
    "Phoenix",
};

int32_t FindTimeZoneIndex(const std::string& zoneName)
{
    // A linear, exact and case-sensitive search. A zone's position in TimeZoneNames is the index
    // returned, so inserting or reordering entries changes the index of every later zone. A name
    // not in the table gives -1.
    for (size_t i = 0; i < TimeZoneNames.size(); ++i)
    {
        if (zoneName == TimeZoneNames[i])
            return static_cast<int32_t>(i);
    }
    return -1;
}

RGBAColor ConfigBackgroundClearColor()
{
    // Truncates rather than rounds: 0.5 gives 127.5, stored as 127.
    auto channel = [](float value) { return static_cast<uint8_t>(value * 255.0f); };
    return RGBAColor(channel(ConfigBackgroundColor.r), channel(ConfigBackgroundColor.g),
                     channel(ConfigBackgroundColor.b), channel(ConfigBackgroundColor.a));
}

std::string FileKindName(FileKind kind)
{
    switch (kind)
    {
    case FileKinds::Locale:
        return "Locale";
    case FileKinds::Profile:
        return "Profile";
    case FileKinds::FipsShapes:
        return "NWS FIPS Shape Database";
    case FileKinds::ZoneShapes:
        return "NWS Zones Shape Database";
    case FileKinds::Png:
        return "PNG";
    case FileKinds::Audio:
        return "Audio";
    default:
        return "";
    }
}
