// The rules of the "Seasonal Playlists" section that do not need the GUI:
// which audio files a playlist takes, whether a new season can still get a
// start date, the order of the seasons and the year at a glance.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "locations/ProfileData.h"

// The extensions (lower case, without dot) of the audio files that the
// playlists take from the file dialog and by dropping.
const std::set<std::string>& AudioFileExtensions();
// The path's extension, lower-cased, is one of AudioFileExtensions.
bool IsAudioFilePath(const std::string& path);

// Some day of a year without 29 February is still no season's start date
// (tried from 2 January through 31 December, then 1 January).
bool HasFreeSeasonDay(const ProfileData& profile);

// Seasons by their earliest start date; seasons without a date last, in
// their order.
void SortSeasons(std::vector<std::shared_ptr<Season>>& seasons);

// One line per start date of every season, by month and day:
// "Jan 01 - Winter".
std::vector<std::string> SeasonYearSummary(const ProfileData& profile);
