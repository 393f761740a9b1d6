// The rows of the latest-observations screen, built without any drawing:
// one text per observation city in fixed character columns (city 14,
// temperature 4, weather 10, wind usually 4, at most 5), under one header. A
// text never runs into the next column: the city and the weather are cut to
// theirs, a temperature or wind too long for its column is left out, and a
// weather text that fills its column is followed by one space, which moves
// that row's wind one character to the right; before a wind of 5 characters
// that text is cut to 9 letters instead, so that no row is longer than the
// 33 characters the screen's box holds.
#pragma once

#include <string>

class CityASOS;
class WeatherReport;

// 15 spaces, the fonts' degree sign (character 176), "f weather   wind".
const std::string& LatestObsHeader();

// The row of one city; in preview the fixed sample " 71 Fair      Calm".
std::string LatestObsRow(const CityASOS& city, bool preview);

// The wind column of a report whose wind speed is present: "Calm", or the
// direction and the speed in at least 4 characters ("W  5", "NW12", "SW15").
std::string LatestObsWind(const WeatherReport& report);
