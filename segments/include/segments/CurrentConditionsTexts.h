// The value texts of the current-conditions screen, built from one
// observation report without any drawing, so that the rules can be checked
// as tables: temperature, humidity, dewpoint, ceiling, visibility, pressure
// with its trend mark, wind with gusts, and wind chill or heat index.
//
// Every text is what the screen shows: a text that is not shown is empty
// (the calm word or the direction, speed and gusts; "Unlimited" or the
// ceiling's value and unit). Whole numbers are clamped to their 16 or 8 bits.
#pragma once

#include <functional>
#include <string>
#include <vector>

class WeatherReport;

namespace Quorin
{
class SpriteFont;
}

struct CurrentConditionsTexts
{
    std::string temperature;
    std::string humidityLabel;
    std::string humidityValue;
    std::string humidityUnit;
    std::string dewpointLabel;
    std::string dewpointValue;
    std::string dewpointDegree;
    std::string ceilingLabel;
    std::string ceilingValue;
    std::string ceilingUnit;
    std::string unlimitedWord;
    std::string visibilityLabel;
    std::string visibilityValue;
    std::string visibilityUnit;
    std::string pressureLabel;
    std::string pressureValue;
    std::string pressureTrend;
    std::string windLabel;
    std::string windDirection;
    std::string windSpeed;
    std::string calmWord;
    std::string gustLabel;
    std::string gustValue;
    std::string chillOrHeatLabel;
    std::string chillOrHeatValue;
    // The wind shows as one word: missing, calm or variable.
    bool windAsWord = false;
    bool ceilingUnlimited = false;
};

// The texts of a report (which the caller has found usable).
CurrentConditionsTexts CurrentConditionsFromReport(const WeatherReport& report);
// The fixed sample texts of the preview.
CurrentConditionsTexts CurrentConditionsPreview();

// The condition text wrapped into the 243 px wide box of the screen, every
// line of it up to the five that the screen has room for, trimmed; a first
// line of exactly "Clear" reads "Sunny" while the city is not dark (asked
// only then: the test logs).
std::vector<std::string> ConditionLines(const Quorin::SpriteFont& font, const std::string& condition,
                                        const std::function<bool()>& isDark);
