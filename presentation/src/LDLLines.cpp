// The lower display line's text producers. Right-aligned fields are padded
// on the left with blanks, left-aligned ones on the right; nothing is cut.
#include "presentation/LDLLines.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "feeds/PrecipData.h"
#include "feeds/WeatherReport.h"
#include "foundation/Text.h"
#include "locations/City.h"
#include "presentation/ReportNumbers.h"

namespace ldl_lines
{

namespace
{

// Values at or below these are missing, and so is a value that is not a
// number, as on every screen of the report.
constexpr double MissingTemperatureAtMost = -100.0;
constexpr double MissingWindAtMost = -1.0;
constexpr double MissingVisibilityAtMost = -1.0;
// Wind chill is shown below this temperature (degrees Fahrenheit, unrounded).
constexpr double WindChillBelow = 50.0;
// A precipitation text longer than this does not fit the line.
constexpr size_t LongestPrecipitationText = 6;

std::string Right(const std::string& text, size_t width)
{
    return PadLeft(text, width, ' ');
}

std::string Right(long value, size_t width)
{
    return Right(std::to_string(value), width);
}

std::string DegreesF(long value, size_t width)
{
    return Right(value, width) + Degree + "F";
}

bool Known(double value, double missingAtMost)
{
    return value > missingAtMost;
}

double FahrenheitUnrounded(double celsius)
{
    return celsius * 9.0 / 5.0 + 32.0;
}

} // namespace

int16_t ToFahrenheit(double celsius)
{
    // Held at the 16-bit limits, as the report's screens show it, not
    // wrapped round into a believable reading.
    return CelsiusToFahrenheit16(celsius);
}

std::string Conditions(const CityCC& city)
{
    return "Conditions at " + city.GetLDLName();
}

std::string Weather(const CityCC& city)
{
    const WeatherReport& report = city.m_report;
    if (!report.HasCurrentData())
        return "No Current Report";
    if (report.m_icon.empty())
        return std::string();
    return report.m_ldlConditions;
}

std::string Temperature(const CityCC& city)
{
    const WeatherReport& report = city.m_report;
    if (!Known(report.m_temperature, MissingTemperatureAtMost))
        return std::string();
    std::string text = "Temp:" + DegreesF(ToFahrenheit(report.m_temperature), 4);
    if (Known(report.m_windSpeed, MissingWindAtMost) && FahrenheitUnrounded(report.m_temperature) < WindChillBelow)
        text += "    Wind Chill:" + DegreesF(report.GetWindChill(), 3);
    else if (report.ShowHeatIndex())
        text += "    Heat Index:" + DegreesF(report.GetHeatIndex(), 3);
    return text;
}

std::string Humidity(const CityCC& city)
{
    const WeatherReport& report = city.m_report;
    if (!Known(report.m_dewpoint, MissingTemperatureAtMost))
        return std::string();
    std::string text;
    if (Known(report.m_temperature, MissingTemperatureAtMost))
        text = "Humidity:" + Right(report.GetRelativeHumidity(), 4) + "%   ";
    return text + "Dewpoint:" + DegreesF(ToFahrenheit(report.m_dewpoint), 3);
}

std::string Pressure(const CityCC& city)
{
    const WeatherReport& report = city.m_report;
    if (report.m_pressure.empty())
        return std::string();
    const std::string trend = report.m_pressureTendency.empty() ? "in." : report.m_pressureTendency;
    return "Barometric Pressure: " + report.m_pressure + " " + trend;
}

std::string Wind(const CityCC& city)
{
    const WeatherReport& report = city.m_report;
    // By the whole miles per hour shown, as on the report's screens: a wind
    // from the north that rounds to 0 is calm, and a gust that rounds to 0
    // is none.
    if (report.IsCalm())
        return "Wind: Calm";
    if (!Known(report.m_windSpeed, MissingWindAtMost))
        return std::string();
    std::string text =
        "Wind: " + PadRight(report.GetWindDirectionText(), 3, ' ') + Right(report.GetWindSpeed(), 3) + " MPH";
    if (report.GetWindGust() > 0)
        text += "  Gusts to" + Right(report.GetWindGust(), 4);
    return text;
}

std::string Visibility(const CityCC& city)
{
    const WeatherReport& report = city.m_report;
    const bool hasVisibility = Known(report.m_visibility, MissingVisibilityAtMost);
    const bool hasCeiling = report.m_ceiling != WeatherReport::MissingCeiling;
    if (!hasVisibility && !hasCeiling)
        return std::string();
    std::string text;
    if (hasVisibility)
    {
        // Whole miles from 2 on; tenths below, where they matter. The whole
        // number is the report's own, which keeps a value past 64 bits to its
        // limit instead of converting it to a number it cannot be.
        const double miles = report.m_visibility;
        const std::string value = report.GetVisibilityText(miles >= 2.0 && IsIntegral(miles) ? 0 : 1);
        text = "Visib:" + Right(value, 4) + " mi. ";
    }
    if (hasCeiling)
    {
        if (report.m_ceiling == WeatherReport::UnlimitedCeiling)
            text += "Ceiling Unlimited";
        else
            text += "Ceiling:" + Right(PadLeft(std::to_string(report.m_ceiling), 3, '0'), 5) + " ft.";
    }
    return text;
}

std::string Precipitation(const CityCC& city)
{
    const PrecipData& precip = city.m_precip;
    // A data set that was never requested has no month yet and a total of
    // nothing: " Precipitation: 0.00 in" would be wrong.
    if (precip.IsBadData() || precip.m_monthName.empty())
        return std::string();
    char total[64];
    std::snprintf(total, sizeof total, "%.2f", precip.m_total);
    const std::string value(total);
    if (value.size() > LongestPrecipitationText)
        return std::string();
    return precip.m_monthName + " Precipitation:" + Right(value, 5) + " in";
}

const std::array<Producer, ProducerCount>& Producers()
{
    static const std::array<Producer, ProducerCount> producers{
        Conditions, Weather, Temperature, Humidity, Pressure, Wind, Visibility, Precipitation};
    return producers;
}

} // namespace ldl_lines
