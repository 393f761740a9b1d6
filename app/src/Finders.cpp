/*
 * Builds sorted pointer indices over city and weather-station tables and answers searches against
 * them. City indices are sorted by zip code and then stably by case-insensitive name, so
 * FindCities can binary-search the run of records that begin with the typed text. Station indices
 * are sorted by id, latitude and longitude. StationsInBox cuts a coordinate range out of the two
 * coordinate indices, sorts each result by id and intersects them. StationsWithin then keeps the
 * stations within a great-circle distance, and SortByDistance orders them. The indices hold
 * pointers into the source vectors, so those vectors must outlive the indices and must not
 * reallocate.
 */
#include "app/Finders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Log.h"
#include "foundation/Text.h"

namespace
{

// Earth radius in miles: multiplying an angle in radians by it gives an arc length in miles.
constexpr double EarthRadiusMiles = 3958.754641;
constexpr double RadiansPerDegree = 0.017453292519943295;

// The field a city search runs over: the zip code when byZip is set, otherwise the name.
const std::string& SearchedField(const CityDBInfo& city, bool byZip)
{
    return byZip ? city.m_zip : city.m_name;
}

// The record's field against the text over the text's length only, so that
// every record that begins with the text compares equal.
int ComparePrefix(const CityDBInfo& city, const std::string& text, bool byZip)
{
    // Only text.size() characters are compared. For example, text "Spr" against the name
    // "Springfield" compares "Spr" with "Spr" and gives 0.
    return CompareNoCase(SearchedField(city, byZip).c_str(), text.c_str(), text.size());
}

// InRange sorts its results by this order, and set_intersection in StationsInBox needs both of its
// inputs sorted by the same comparator.
bool IdLess(const ASOSInfo* a, const ASOSInfo* b)
{
    return a->m_id < b->m_id;
}

// The stations of a sorted index whose coordinate lies in [low, high].
std::vector<const ASOSInfo*> InRange(const std::vector<const ASOSInfo*>& index, double low, double high,
                                     float ASOSInfo::*coordinate)
{
    // The member pointer lets one search serve latitude or longitude. The index must be ascending
    // in that coordinate, as BuildStationIndices leaves it. This finds the first station not below
    // low.
    const auto first = std::lower_bound(index.begin(), index.end(), low, [&](const ASOSInfo* station, double value) {
        return static_cast<double>(station->*coordinate) < value;
    });
    // The search starts from first and stops at the first station above high, so [first, last)
    // includes both bounds.
    const auto last = std::upper_bound(first, index.end(), high, [&](double value, const ASOSInfo* station) {
        return value < static_cast<double>(station->*coordinate);
    });
    std::vector<const ASOSInfo*> found(first, last);
    // The coordinate order is discarded here. Only the id order matters to the intersection that
    // follows.
    std::sort(found.begin(), found.end(), IdLess);
    return found;
}

} // namespace

void BuildCityIndices(const std::vector<CityDBInfo>& cities, std::vector<const CityDBInfo*>& byName,
                      std::vector<const CityDBInfo*>& byZip)
{
    // Cleared first, so a repeated call rebuilds the index instead of appending duplicate
    // pointers.
    byZip.clear();
    for (const CityDBInfo& city : cities)
        byZip.push_back(&city);
    // Zip codes are ordered by plain std::string comparison, while names below use CompareNoCase.
    std::sort(byZip.begin(), byZip.end(), [](const CityDBInfo* a, const CityDBInfo* b) { return a->m_zip < b->m_zip; });
    byName = byZip;
    // Stable, so that cities of one name stay in zip-code order.
    std::stable_sort(byName.begin(), byName.end(), [](const CityDBInfo* a, const CityDBInfo* b) {
        // SIZE_MAX compares the whole names. FindCities binary-searches this index with
        // CompareNoCase over a prefix, and that search relies on this same ordering.
        return CompareNoCase(a->m_name.c_str(), b->m_name.c_str(), SIZE_MAX) < 0;
    });
}

void BuildStationIndices(const std::vector<ASOSInfo>& stations, std::vector<const ASOSInfo*>& byId,
                         std::vector<const ASOSInfo*>& byLatitude, std::vector<const ASOSInfo*>& byLongitude)
{
    byId.clear();
    for (const ASOSInfo& station : stations)
        byId.push_back(&station);
    // The copies are taken in input order, and each vector is then fully sorted on its own key.
    // std::sort is not stable, so stations with equal keys end up in no particular order.
    byLatitude = byId;
    byLongitude = byId;
    std::sort(byId.begin(), byId.end(), IdLess);
    std::sort(byLatitude.begin(), byLatitude.end(),
              [](const ASOSInfo* a, const ASOSInfo* b) { return a->m_latitude < b->m_latitude; });
    std::sort(byLongitude.begin(), byLongitude.end(),
              [](const ASOSInfo* a, const ASOSInfo* b) { return a->m_longitude < b->m_longitude; });
}

std::vector<const CityDBInfo*> FindCities(const std::vector<const CityDBInfo*>& index, const std::string& text,
                                          const std::string& state, bool byZip)
{
    std::vector<const CityDBInfo*> found;
    // Text shorter than MinCitySearchLength gives an empty result without searching.
    if (text.size() < MinCitySearchLength)
        return found;
    // Both lambdas ignore their value argument and compare directly against text. lower_bound
    // finds the first record whose prefix is not below text, and upper_bound from there finds the
    // first one above it. Every record in between begins with text.
    const auto first = std::lower_bound(index.begin(), index.end(), text, [&](const CityDBInfo* city, const std::string&) {
        return ComparePrefix(*city, text, byZip) < 0;
    });
    const auto last = std::upper_bound(first, index.end(), text, [&](const std::string&, const CityDBInfo* city) {
        return ComparePrefix(*city, text, byZip) > 0;
    });
    for (auto it = first; it != last; ++it)
    {
        // The state filter applies only to name searches, so a zip search returns matching cities
        // from any state.
        if (byZip || (*it)->m_state == state)
            found.push_back(*it);
    }
    return found;
}

// x is longitude and y is latitude, both in degrees, and the distance uses the spherical law of
// cosines. Example: two points on the equator one degree of longitude apart give cosine =
// cos(0.017453), acos = 0.017453 radians, and about 69.09 miles.
double GreatCircleMiles(const glm::vec2& from, const glm::vec2& to)
{
    const double lat1 = static_cast<double>(from.y) * RadiansPerDegree;
    const double lat2 = static_cast<double>(to.y) * RadiansPerDegree;
    const double dLon = (static_cast<double>(to.x) - static_cast<double>(from.x)) * RadiansPerDegree;
    const double cosine = std::cos(lat1) * std::cos(lat2) * std::cos(dLon) + std::sin(lat1) * std::sin(lat2);
    // Rounding can push the cosine of a zero angle past 1, where acos has no
    // value.
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * EarthRadiusMiles;
}

// The box is a span of degrees, not miles, so it only narrows the candidates, and StationsWithin
// applies the exact distance. A station is returned only if it lies in both the longitude strip
// and the latitude strip, each bounds-inclusive. The result is in id order.
std::vector<const ASOSInfo*> StationsInBox(const std::vector<const ASOSInfo*>& byLongitude,
                                           const std::vector<const ASOSInfo*>& byLatitude,
                                           const glm::vec2& position)
{
    const double lon = position.x;
    const double lat = position.y;
    const std::vector<const ASOSInfo*> byLon =
        InRange(byLongitude, lon - StationBoxLongitude, lon + StationBoxLongitude, &ASOSInfo::m_longitude);
    LogLine("%u results for longitude", static_cast<unsigned>(byLon.size()));
    const std::vector<const ASOSInfo*> byLat =
        InRange(byLatitude, lat - StationBoxLatitude, lat + StationBoxLatitude, &ASOSInfo::m_latitude);
    LogLine("%u results for latitude", static_cast<unsigned>(byLat.size()));

    LogLine("taking the intersection...");
    std::vector<const ASOSInfo*> both;
    // Both ranges are id-sorted by InRange, which set_intersection with IdLess requires. Elements
    // are copied from byLon.
    std::set_intersection(byLon.begin(), byLon.end(), byLat.begin(), byLat.end(), std::back_inserter(both), IdLess);
    LogLine("%u intersection results.", static_cast<unsigned>(both.size()));
    return both;
}

// A station exactly maxMiles away is kept. The results keep the candidates' order, and each
// station is paired with its distance.
std::vector<StationDistance> StationsWithin(const std::vector<const ASOSInfo*>& candidates,
                                            const glm::vec2& position, double maxMiles)
{
    std::vector<StationDistance> found;
    for (const ASOSInfo* station : candidates)
    {
        const double miles = GreatCircleMiles(position, station->GetLongLat());
        if (miles <= maxMiles)
            found.emplace_back(station, miles);
    }
    return found;
}

void SortByDistance(std::vector<StationDistance>& stations)
{
    // Stable, so stations at equal distances keep their incoming order, which is id order when the
    // candidates came from StationsInBox.
    std::stable_sort(stations.begin(), stations.end(),
                     [](const StationDistance& a, const StationDistance& b) { return a.second < b.second; });
}

namespace
{

// One entry per single WeatherReport flag, giving the short column letter and the longer legend
// text.
struct Capability
{
    uint16_t flag;
    const char* letter;
    const char* legend;
};

constexpr Capability Capabilities[] = {
    {WeatherReport::FlagDewpoint, "D", "D - (D)ewpoint"},
    {WeatherReport::FlagTemperature, "t", "t - (t)emperature"},
    {WeatherReport::FlagHighResTemperature, "T", "T - High res. (T)emperature"},
    {WeatherReport::FlagCeiling, "E", "E - C(E)iling"},
    {WeatherReport::FlagVisibility, "V", "V - (V)isibility"},
    {WeatherReport::FlagPressure, "P", "P - (P)ressure"},
    {WeatherReport::FlagConditions, "C", "C - Weather (C)onditions"},
    {WeatherReport::FlagWind, "W", "W - (W)ind"},
};

// A linear scan for an exact match, so a mask with more than one bit set finds nothing and returns
// nullptr.
const Capability* FindCapability(uint16_t flag)
{
    for (const Capability& capability : Capabilities)
    {
        if (capability.flag == flag)
            return &capability;
    }
    return nullptr;
}

} // namespace

CapabilityColumns CapabilityColumnsOf(std::initializer_list<uint16_t> flags)
{
    CapabilityColumns columns;
    // Flags with no table entry are skipped and get no column.
    for (const uint16_t flag : flags)
    {
        if (const Capability* capability = FindCapability(flag))
            columns.emplace(flag, capability->letter);
    }
    return columns;
}

const char* CapabilityLegend(uint16_t flag)
{
    const Capability* capability = FindCapability(flag);
    // An unknown flag yields an empty string rather than nullptr, so the result can be printed
    // directly.
    return capability != nullptr ? capability->legend : "";
}

std::string CapabilityText(const CapabilityColumns& columns, uint16_t flags)
{
    std::string text;
    for (const auto& [flag, letter] : columns)
    {
        // Each column's letter is added when its bit is set in flags. Example: with columns for
        // dewpoint and wind, and flags holding only the wind bit, the text is "W".
        if ((flags & flag) != 0)
            text += letter;
    }
    return text;
}

bool IsCapable(uint16_t flags, uint16_t requiredMask, uint16_t anyOfMask)
{
    // Requires every bit of requiredMask and at least one bit of anyOfMask. An anyOfMask of 0
    // therefore always gives false.
    return (flags & requiredMask) == requiredMask && (flags & anyOfMask) != 0;
}
