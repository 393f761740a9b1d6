// The rules that turn an observation report into the current-conditions texts.
#include "segments/CurrentConditionsTexts.h"

#include <cmath>
#include <cstdio>

#include <glm/vec2.hpp>

#include "engine/SpriteFont.h"
#include "feeds/WeatherReport.h"
#include "foundation/Text.h"
#include "presentation/ReportNumbers.h"

namespace
{

// Single-character strings built from fixed character codes; the degree string ends the
// temperature, dewpoint, wind chill and heat index texts, and the two marks replace the pressure
// tendency letters.
const std::string Degree(1, static_cast<char>(176));
const std::string RisingMark(1, static_cast<char>(196));
const std::string FallingMark(1, static_cast<char>(197));

// The box and line height passed to WrapText. Only the first page it returns is read, so lines
// past that page are dropped.
constexpr float ConditionBoxWidth = 243.0f;
constexpr float ConditionBoxHeight = 400.0f;
constexpr uint64_t ConditionLineHeight = 40;
// Five lines fit between the temperature and the wind line at the wrapped
// condition's 30 px a line (CurrentConditions92); a real condition wraps to
// three at most, a longer server text is cut there like any text to its box.
constexpr size_t ConditionLinesShown = 5;

std::string Whole(int value)
{
    return std::to_string(value);
}

// Temperature and dewpoint are each filled only when above the missing sentinel, and humidity only
// when both are, e.g. a missing dewpoint leaves the humidity texts empty too. Values pad to four
// columns: 72 gives "  72" followed by the degree string.
void FillTemperatures(const WeatherReport& report, CurrentConditionsTexts& texts)
{
    const bool hasTemperature = report.m_temperature > WeatherReport::MissingTemperature;
    const bool hasDewpoint = report.m_dewpoint > WeatherReport::MissingTemperature;
    if (hasTemperature)
        texts.temperature = PadLeft(Whole(CelsiusToFahrenheit16(report.m_temperature)), 4, ' ') + Degree;
    if (hasTemperature && hasDewpoint)
    {
        texts.humidityLabel = "Humidity:";
        texts.humidityValue = PadLeft(Whole(ClampToUInt8(report.GetRelativeHumidity())), 4, ' ');
        texts.humidityUnit = "%";
    }
    if (hasDewpoint)
    {
        texts.dewpointLabel = "Dewpoint:";
        texts.dewpointValue = PadLeft(Whole(CelsiusToFahrenheit16(report.m_dewpoint)), 4, ' ');
        texts.dewpointDegree = Degree;
    }
}

void FillCeiling(const WeatherReport& report, CurrentConditionsTexts& texts)
{
    // Set before the missing check, so a missing ceiling leaves the flag false and every ceiling
    // text empty.
    texts.ceilingUnlimited = report.m_ceiling == WeatherReport::UnlimitedCeiling;
    if (report.m_ceiling == WeatherReport::MissingCeiling)
        return;
    texts.ceilingLabel = "Ceiling:";
    if (texts.ceilingUnlimited)
    {
        texts.unlimitedWord = "Unlimited";
        return;
    }
    char digits[16];
    // Three digits first, then padded to five columns: 50 gives "050" then "  050", 500 gives "
    // 500", and 12000 stays "12000".
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(report.m_ceiling));
    texts.ceilingValue = PadLeft(digits, 5, ' ');
    texts.ceilingUnit = "ft.";
}

void FillVisibility(const WeatherReport& report, CurrentConditionsTexts& texts)
{
    const double miles = report.GetVisibility();
    // Negated so that a NaN visibility is also treated as missing.
    if (!(miles > WeatherReport::MissingVisibility))
        return;
    std::string text = report.GetVisibilityText(1);
    // From 2 miles up, a whole-mile value drops the report's text for a plain integer, e.g. 10.0
    // becomes "10". Below 2, or with a fraction, the GetVisibilityText(1) text stays.
    if (miles >= 2.0 && IsIntegral(miles))
        text = Whole(ClampToInt16(miles));
    texts.visibilityLabel = "Visibility:";
    texts.visibilityValue = PadLeft(text, 4, ' ');
    texts.visibilityUnit = "mi.";
}

void FillPressure(const WeatherReport& report, CurrentConditionsTexts& texts)
{
    if (report.m_pressure.empty())
        return;
    texts.pressureLabel = "Pressure:";
    texts.pressureValue = report.m_pressure;
    // Only the letters R and F are replaced by the marks. Any other tendency, e.g. "S", passes
    // through unchanged, and CurrentConditions92 compares it with "S" to widen the gap before the
    // mark.
    texts.pressureTrend = report.m_pressureTendency;
    ReplaceAll(texts.pressureTrend, "R", RisingMark);
    ReplaceAll(texts.pressureTrend, "F", FallingMark);
}

void FillWind(const WeatherReport& report, CurrentConditionsTexts& texts)
{
    const bool hasSpeed = report.m_windSpeed > WeatherReport::MissingWind;
    const int16_t speed = ClampToInt16(report.GetWindSpeed());
    // A variable wind reads "Calm" whatever its speed, as the old screens did.
    texts.windAsWord = !hasSpeed || report.IsCalm();
    // A missing speed sets windAsWord but returns before any text is written, so the wind line
    // stays empty and does not read "Calm".
    if (!hasSpeed)
        return;
    texts.windLabel = "Wind:";
    if (texts.windAsWord)
    {
        texts.calmWord = "Calm";
        return;
    }
    texts.windDirection = report.GetWindDirectionText();
    texts.windSpeed = Whole(speed);
    const int16_t gust = ClampToInt16(report.GetWindGust());
    // A gust of zero or less adds no gust line.
    if (gust > 0)
    {
        texts.gustLabel = "Gusts to";
        texts.gustValue = Whole(gust);
    }
}

void FillChillOrHeat(const WeatherReport& report, CurrentConditionsTexts& texts)
{
    const bool hasTemperature = report.m_temperature > WeatherReport::MissingTemperature;
    const bool hasSpeed = report.m_windSpeed > WeatherReport::MissingWind;
    // Wind chill wins whenever a temperature and a speed exist and the temperature converts below
    // 50 °F, e.g. 5 °C becomes 41 °F, which picks chill. The heat index is considered only
    // otherwise, and only when ShowHeatIndex allows it.
    const double fahrenheit = report.m_temperature * 9.0 / 5.0 + 32.0;
    if (hasTemperature && hasSpeed && fahrenheit < 50.0)
    {
        texts.chillOrHeatLabel = "Wind Chill:";
        texts.chillOrHeatValue = Whole(ClampToInt16(report.GetWindChill())) + Degree;
    }
    else if (report.ShowHeatIndex())
    {
        texts.chillOrHeatLabel = "Heat Index:";
        texts.chillOrHeatValue = Whole(ClampToInt16(report.GetHeatIndex())) + Degree;
    }
}

} // namespace

// Each filler writes its own fields, and any field a filler skips keeps its default-constructed
// value.
CurrentConditionsTexts CurrentConditionsFromReport(const WeatherReport& report)
{
    CurrentConditionsTexts texts;
    FillTemperatures(report, texts);
    FillCeiling(report, texts);
    FillVisibility(report, texts);
    FillPressure(report, texts);
    FillWind(report, texts);
    FillChillOrHeat(report, texts);
    return texts;
}

// A fixed report for the preview. Its values are written already padded, as the fillers would pad
// them, e.g. "  48" for the dewpoint.
CurrentConditionsTexts CurrentConditionsPreview()
{
    CurrentConditionsTexts texts;
    texts.temperature = PadLeft("72", 4, ' ') + Degree;
    texts.humidityLabel = "Humidity:";
    texts.humidityValue = "43";
    texts.humidityUnit = "%";
    texts.pressureLabel = "Pressure:";
    texts.pressureValue = "30.10";
    texts.pressureTrend = "S";
    texts.windLabel = "Wind:";
    texts.windAsWord = true;
    texts.calmWord = "Calm";
    texts.dewpointLabel = "Dewpoint:";
    texts.dewpointValue = "  48";
    texts.dewpointDegree = Degree;
    texts.ceilingLabel = "Ceiling:";
    texts.ceilingUnlimited = true;
    texts.unlimitedWord = "Unlimited";
    texts.visibilityLabel = "Visibility:";
    texts.visibilityValue = "  10";
    texts.visibilityUnit = "mi.";
    return texts;
}

std::vector<std::string> ConditionLines(const Quorin::SpriteFont& font, const std::string& condition,
                                        const std::function<bool()>& isDark)
{
    Quorin::SpriteFont::Pages pages;
    font.WrapText(condition, glm::vec2(ConditionBoxWidth, ConditionBoxHeight), ConditionLineHeight, pages, 0.0f);
    // No pages gives no lines.
    std::vector<std::string> lines = pages.empty() ? std::vector<std::string>() : pages.front();
    if (lines.size() > ConditionLinesShown)
        lines.resize(ConditionLinesShown);
    // Strips spaces and tabs left at wrap points so that a centred line is not shifted by a blank
    // at either end.
    for (std::string& line : lines)
        Trim(line, " \t");
    // isDark is called only when the first line is exactly "Clear", which becomes "Sunny" by day.
    // "Mostly Clear" is left as it is.
    if (!lines.empty() && lines.front() == "Clear" && !isDark())
        lines.front() = "Sunny";
    return lines;
}
