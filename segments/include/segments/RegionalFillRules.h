// What each regional city shows on the regional maps: which icon of the
// regional icon table and which temperature, decided from the locale's
// regional cities and their downloaded data sets. Kept apart from the
// drawing so that the rules can be checked as tables without a window.
//
// A city is on the observations map with flag bit 0, on the forecast map with
// bit 1. A city on a map without usable data shows its name alone (the
// table's empty icon, no temperature). An icon name that the table does not
// hold is a fault of the server's data: it is logged and the city shows no
// picture, but keeps its temperature.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CityRegional;

namespace regional_fill
{

// What one city shows: the icon table row (empty: no picture) and the
// temperature text (empty: none).
struct CityIcon
{
    std::string icon;
    std::string temperature;

    bool operator==(const CityIcon&) const = default;
};

// Whether the icon table holds a name.
using KnownIcon = std::function<bool(const std::string&)>;
using Cities = std::vector<std::shared_ptr<CityRegional>>;
// One entry per city in the locale's order; none for a city not on the map.
using CityIcons = std::vector<std::optional<CityIcon>>;

// The sample icon and temperature of the preview.
inline constexpr const char* PreviewIcon = "Clear1";
inline constexpr const char* PreviewTemperature = "75";

// From the third flagged city without a usable forecast on, the forecast map
// shows no forecast at all.
inline constexpr int MissingForecastLimit = 3;

// Degrees Celsius as whole degrees Fahrenheit ("%d", halves away from zero,
// held to the 16-bit range); empty for a missing temperature (-100 or below).
std::string TemperatureText(double celsius);

// Every city that shares a bit with the mask: the preview's sample icon.
CityIcons PlanPreview(const Cities& cities, unsigned mask);

// Every city with the observations bit: the report's icon (the night picture
// while it is dark at the city) and temperature, or the name alone when the
// report is bad, expired or without current data, or names no icon.
CityIcons PlanObservations(const Cities& cities, const KnownIcon& known);

struct ForecastPlan
{
    CityIcons cities;
    // The second title line when a flagged city wrote it (the period name of
    // the last city shown with a forecast, or empty once forecasts are off).
    std::optional<std::string> title;
};

// Every city with the forecast bit: its first forecast period's icon and
// high. A forecast that is empty or marked bad counts as missing and shows
// the name alone; once MissingForecastLimit are missing, every remaining
// city shows its name alone and the title line is emptied.
ForecastPlan PlanForecasts(const Cities& cities, const KnownIcon& known);

} // namespace regional_fill
