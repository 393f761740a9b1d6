// The searches behind the configuration window's two finders, without the
// GUI: cities of the city database by name prefix and state or by zip-code
// prefix ("Find City"), and observing stations near a position ("Nearby
// observing stations").
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "feeds/WeatherReport.h"
#include "locations/ASOSInfo.h"
#include "locations/CityDBInfo.h"

// The city indices: by name without regard to case (cities of one name in
// zip-code order) and by zip code (byte order).
void BuildCityIndices(const std::vector<CityDBInfo>& cities, std::vector<const CityDBInfo*>& byName,
                      std::vector<const CityDBInfo*>& byZip);
// The station indices: by identifier (byte order), by latitude and by
// longitude, ascending.
void BuildStationIndices(const std::vector<ASOSInfo>& stations, std::vector<const ASOSInfo*>& byId,
                         std::vector<const ASOSInfo*>& byLatitude, std::vector<const ASOSInfo*>& byLongitude);

// A search text needs at least this many characters.
inline constexpr size_t MinCitySearchLength = 2;

// The records of the index whose name (or zip code, byZip) begins with the
// text, compared without regard to case, in index order; by name only those
// whose state equals the state text exactly. The index must be sorted
// case-insensitively by the searched field. Nothing for a text shorter than
// MinCitySearchLength.
std::vector<const CityDBInfo*> FindCities(const std::vector<const CityDBInfo*>& index, const std::string& text,
                                          const std::string& state, bool byZip);

// Stations are looked for in a box this many degrees around the position
// before their distance is measured.
inline constexpr double StationBoxLongitude = 2.5;
inline constexpr double StationBoxLatitude = 2.0;
inline constexpr double NearbyStationMiles = 130.0;

// Great-circle distance in miles between two positions (x longitude, y
// latitude, degrees) on a sphere of 3958.754641 miles. The cosine is kept
// within [-1, 1], so that rounding never makes a station at the position
// itself unmeasurable.
double GreatCircleMiles(const glm::vec2& from, const glm::vec2& to);

// The stations in the box around the position: those of the longitude index
// (sorted by longitude) within StationBoxLongitude and of the latitude index
// within StationBoxLatitude, present in both, by identifier.
std::vector<const ASOSInfo*> StationsInBox(const std::vector<const ASOSInfo*>& byLongitude,
                                           const std::vector<const ASOSInfo*>& byLatitude,
                                           const glm::vec2& position);

using StationDistance = std::pair<const ASOSInfo*, double>;

// The candidates at most maxMiles from the position with their distances, in
// the candidates' order.
std::vector<StationDistance> StationsWithin(const std::vector<const ASOSInfo*>& candidates,
                                            const glm::vec2& position, double maxMiles);
// Nearest first; equal distances keep their order.
void SortByDistance(std::vector<StationDistance>& stations);

// The capability columns that a caller of the station finder shows: the
// letter of each capability flag (WeatherReport::Flag...), by flag value.
using CapabilityColumns = std::map<uint16_t, const char*>;
// The columns of the flags: "D", "t", "T", "E", "V", "P", "C", "W" for 1, 2,
// 4, ... 128.
CapabilityColumns CapabilityColumnsOf(std::initializer_list<uint16_t> flags);
// The legend line of a flag ("D - (D)ewpoint"); empty for another value.
const char* CapabilityLegend(uint16_t flag);
// The letters of the columns whose flags are set, in ascending flag order.
std::string CapabilityText(const CapabilityColumns& columns, uint16_t flags);
// Every required flag and at least one of the any-of flags.
bool IsCapable(uint16_t flags, uint16_t requiredMask, uint16_t anyOfMask);

// One search of the station finder (one per reference position): the
// stations found, nearest first, and which of them are selected. ready is
// cleared while the capability reports download and set by the download
// thread when their batch is done; the rest belongs to the main thread.
struct StationSearch
{
    std::atomic<bool> ready{false};
    int selectedCount = 0;
    glm::vec2 position{0.0f, 0.0f};
    std::vector<StationDistance> results;
    std::vector<bool> selected;
};

// The capability report of one station, kept for the whole run; the report
// reads its station identifier from here.
struct StationReport
{
    explicit StationReport(std::string stationId) : id(std::move(stationId)), report(&id) {}
    StationReport(const StationReport&) = delete;
    StationReport& operator=(const StationReport&) = delete;

    std::string id;
    WeatherReport report;
};
