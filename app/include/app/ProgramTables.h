// Fixed tables of the program: the time zones a locale can choose, the
// configuration background colour, the character filters of the text fields,
// and the kinds of files the program reads and writes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <glm/vec4.hpp>
#include <zephra/BuildSettings.h>

#include "foundation/Color.h"

// The zones a locale can name, without "America/"; the first, empty, is the
// system's own zone.
inline constexpr size_t TimeZoneCount = 21;
extern const std::array<const char*, TimeZoneCount> TimeZoneNames;

// The position of the name in TimeZoneNames, -1 when it is not there.
int32_t FindTimeZoneIndex(const std::string& zoneName);

// Behind the configuration window; the end of the intro makes it the
// renderer's clear colour, each channel times 255 and truncated.
inline constexpr glm::vec4 ConfigBackgroundColor{0.058f, 0.058f, 0.058f, 1.0f};
RGBAColor ConfigBackgroundClearColor();

// The question before a locale file is written over another, asked at the
// close of the program and by the locale file menu.
inline constexpr const char* OverwriteLocaleTitle = "Overwrite locale file?";
inline constexpr const char* OverwriteLocaleText =
    "A locale file with the same name already exists. Do you want to overwrite it?";
inline constexpr float OverwriteLocaleWidth = 300.0f;

// Case-insensitive patterns that one typed character must match.
inline constexpr const char* NameCharacterFilter = "(?i)[a-z \\.'/&,\\-]";
inline constexpr const char* StationCharacterFilter = "(?i)[a-z0-9]";
inline constexpr const char* LetterCharacterFilter = "(?i)[a-z]";
inline constexpr const char* DigitCharacterFilter = "(?i)[0-9]";

// Kinds of files. The settings kinds are the seeds of their keyed digests,
// so the one identifier names the kind and selects its key.
using FileKind = uint32_t;
namespace FileKinds
{
inline constexpr FileKind Locale = BuildSettings::SeedLocaleFile;
inline constexpr FileKind Profile = BuildSettings::SeedProfileFile;
inline constexpr FileKind RadarCache = BuildSettings::SeedRadarCache;
inline constexpr FileKind FipsShapes = 1;
inline constexpr FileKind ZoneShapes = 2;
inline constexpr FileKind Png = 3;
inline constexpr FileKind Audio = 4;
} // namespace FileKinds

// "Locale", "Profile", "NWS FIPS Shape Database", "NWS Zones Shape Database",
// "PNG" or "Audio"; empty for any other identifier.
std::string FileKindName(FileKind kind);
