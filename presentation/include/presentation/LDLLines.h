// The texts that the lower display line cycles about the current-conditions
// city: eight producers, run in order, each building one text from the
// city's observation or month-to-date precipitation. An empty text means the
// producer has nothing to show and the next one runs at once. The line wraps
// each text to 32 characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CityCC;
class PrecipData;
class WeatherReport;

namespace ldl_lines
{

// The degree sign of the archive's fonts.
inline constexpr char Degree = static_cast<char>(176);

// Degrees Celsius to whole degrees Fahrenheit, halves away from zero.
int16_t ToFahrenheit(double celsius);

// 0: "Conditions at " and the city's LDL name.
std::string Conditions(const CityCC& city);
// 1: the observed weather, or "No Current Report".
std::string Weather(const CityCC& city);
// 2: temperature, with wind chill or heat index.
std::string Temperature(const CityCC& city);
// 3: humidity and dewpoint.
std::string Humidity(const CityCC& city);
// 4: barometric pressure and its trend.
std::string Pressure(const CityCC& city);
// 5: wind direction, speed and gusts, or calm.
std::string Wind(const CityCC& city);
// 6: visibility and ceiling.
std::string Visibility(const CityCC& city);
// 7: the month's precipitation.
std::string Precipitation(const CityCC& city);

using Producer = std::string (*)(const CityCC& city);
inline constexpr size_t ProducerCount = 8;
// The producers in the order the line runs them.
const std::array<Producer, ProducerCount>& Producers();

// The first producer that runs only while the report has current data: from
// it on, a report without current data starts the line over at the city line.
inline constexpr size_t TemperatureProducer = 2;

} // namespace ldl_lines
