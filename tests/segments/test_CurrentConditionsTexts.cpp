// The current-conditions value texts as tables of reports and the texts the
// screen shows, and the condition lines, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feeds/WeatherReport.h"
#include "segments/CurrentConditionsTexts.h"
#include "support/TestFont.h"

namespace
{

// A one-character mark appended to the temperature, dewpoint and chill or heat values.
const std::string Deg(1, static_cast<char>(176));

// A fresh default report for each case. The pressure-only test shows that fields left at their
// defaults produce no text.
WeatherReport Report()
{
    return WeatherReport();
}

} // namespace

TEST(CurrentConditionsTexts, Temperatures)
{
    struct Case
    {
        double celsius;
        double dewpoint;
        std::string temperature;
        std::string dewpointValue;
        bool humidity;
    };
    // Celsius turns into rounded Fahrenheit, right-aligned in four columns: 2 C is 35.6 F, giving
    // "  36", and -45 C is -49 F. A value of -100 or below counts as missing, and huge values
    // clamp to 32767.
    const Case cases[] = {
        {2.0, -3.0, "  36" + Deg, "  27", true},
        {-40.0, -45.0, " -40" + Deg, " -49", true},
        {37.8, -100.0, " 100" + Deg, "", false},       // no dewpoint: no humidity either
        {-100.0, 10.0, "", "  50", false},             // no temperature
        {-100.5, -200.0, "", "", false},               // below the missing mark is missing too
        {1e6, 1e6, "32767" + Deg, "32767", true},      // wild server values stay in 16 bits
        {-1e6, -1e6, "", "", false},
    };
    for (const Case& c : cases)
    {
        WeatherReport report = Report();
        report.m_temperature = c.celsius;
        report.m_dewpoint = c.dewpoint;
        const CurrentConditionsTexts texts = CurrentConditionsFromReport(report);
        SCOPED_TRACE(c.celsius);
        EXPECT_EQ(texts.temperature, c.temperature);
        EXPECT_EQ(texts.dewpointValue, c.dewpointValue);
        // The dewpoint's label and degree mark appear only with its value. Humidity needs both
        // temperature and dewpoint.
        EXPECT_EQ(texts.dewpointLabel, c.dewpointValue.empty() ? "" : "Dewpoint:");
        EXPECT_EQ(texts.dewpointDegree, c.dewpointValue.empty() ? "" : Deg);
        EXPECT_EQ(texts.humidityLabel, c.humidity ? "Humidity:" : "");
        EXPECT_EQ(texts.humidityUnit, c.humidity ? "%" : "");
        EXPECT_EQ(texts.humidityValue.empty(), !c.humidity);
    }
}

// 20 C over a 10 C dewpoint gives 53 %, shown as a whole percent in four columns. Equal values
// give 100, and the result clamps at 255 instead of wrapping.
TEST(CurrentConditionsTexts, HumidityIsAPaddedWholePercentInEightBits)
{
    WeatherReport report = Report();
    report.m_temperature = 20.0;
    report.m_dewpoint = 10.0;
    EXPECT_EQ(CurrentConditionsFromReport(report).humidityValue, "  53");
    report.m_dewpoint = 20.0;
    EXPECT_EQ(CurrentConditionsFromReport(report).humidityValue, " 100");
    // A dewpoint far above the temperature (a wrong report) gives more than 255 %.
    report.m_dewpoint = 60.0;
    EXPECT_EQ(CurrentConditionsFromReport(report).humidityValue, " 255");
}

TEST(CurrentConditionsTexts, Ceiling)
{
    struct Case
    {
        int32_t feet;
        std::string label, value, unit, unlimited;
    };
    // -1 means unlimited: the label and the word, but no value or unit. Other values keep at least
    // three digits with leading zeros in five columns (25 gives "  025"). At -100 no ceiling text
    // appears at all.
    const Case cases[] = {
        {-1, "Ceiling:", "", "", "Unlimited"},
        {25, "Ceiling:", "  025", "ft.", ""},
        {0, "Ceiling:", "  000", "ft.", ""},
        {1200, "Ceiling:", " 1200", "ft.", ""},
        {12000, "Ceiling:", "12000", "ft.", ""},
        {-100, "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        WeatherReport report = Report();
        report.m_ceiling = c.feet;
        const CurrentConditionsTexts texts = CurrentConditionsFromReport(report);
        SCOPED_TRACE(c.feet);
        EXPECT_EQ(texts.ceilingLabel, c.label);
        EXPECT_EQ(texts.ceilingValue, c.value);
        EXPECT_EQ(texts.ceilingUnit, c.unit);
        EXPECT_EQ(texts.unlimitedWord, c.unlimited);
        EXPECT_EQ(texts.ceilingUnlimited, c.feet == -1);
    }
}

TEST(CurrentConditionsTexts, Visibility)
{
    // Whole miles show no decimal ("   2"), while fractions show one. Halves round up, so 0.25
    // gives " 0.3" and 0.75 gives " 0.8". Zero keeps its decimal, negative values show nothing and
    // huge values clamp to 32767.
    const std::pair<double, std::string> cases[] = {
        {1.0, " 1.0"}, {1.5, " 1.5"}, {2.0, "   2"}, {2.5, " 2.5"}, {10.0, "  10"},
        {0.75, " 0.8"}, {0.25, " 0.3"}, {1.25, " 1.3"}, {0.0, " 0.0"}, {-1.0, ""}, {-5.0, ""}, {1e9, "32767"},
    };
    for (const auto& [miles, value] : cases)
    {
        WeatherReport report = Report();
        report.m_visibility = miles;
        const CurrentConditionsTexts texts = CurrentConditionsFromReport(report);
        SCOPED_TRACE(miles);
        EXPECT_EQ(texts.visibilityValue, value);
        EXPECT_EQ(texts.visibilityLabel, value.empty() ? "" : "Visibility:");
        EXPECT_EQ(texts.visibilityUnit, value.empty() ? "" : "mi.");
    }
}

TEST(CurrentConditionsTexts, PressureAndItsTrendMark)
{
    const std::string rising(1, static_cast<char>(196));
    const std::string falling(1, static_cast<char>(197));
    // R and F turn into the rising and falling marks, and S passes through unchanged. A trend
    // without a pressure shows nothing, and the pressure text itself is copied as it stands.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"30.10", "R", rising}, {"29.92", "F", falling}, {"30.01", "S", "S"},
        {"30.01", "", ""},      {"", "R", ""},
    };
    for (const auto& [pressure, trend, mark] : cases)
    {
        WeatherReport report = Report();
        report.m_pressure = pressure;
        report.m_pressureTendency = trend;
        const CurrentConditionsTexts texts = CurrentConditionsFromReport(report);
        SCOPED_TRACE(pressure + "/" + trend);
        EXPECT_EQ(texts.pressureLabel, pressure.empty() ? "" : "Pressure:");
        EXPECT_EQ(texts.pressureValue, pressure);
        EXPECT_EQ(texts.pressureTrend, mark);
    }
}

TEST(CurrentConditionsTexts, Wind)
{
    struct Case
    {
        double speed, direction, gust;
        bool asWord;
        std::string label, calm, direction_, speed_, gustLabel, gustValue;
    };
    // Speed 0 from 0 degrees and a direction of 400, out of range, both read "Calm", and the
    // latter drops its gusts. A speed of 5 from the north does not. 202 degrees is SSW, 6.4 mph
    // rounds to 6, and a 0.4 gust rounds to 0 and vanishes.
    const Case cases[] = {
        {0, 0, 0, true, "Wind:", "Calm", "", "", "", ""},
        {8, 400, 15, true, "Wind:", "Calm", "", "", "", ""},   // variable: "Calm", no gusts
        {12, 270, 0, false, "Wind:", "", "W", "12", "", ""},
        {12, 270, 20, false, "Wind:", "", "W", "12", "Gusts to", "20"},
        {5, 0, 0, false, "Wind:", "", "N", "5", "", ""},        // north is no calm
        {0, 90, 0, false, "Wind:", "", "E", "0", "", ""},
        {6.4, 202, 0.4, false, "Wind:", "", "SSW", "6", "", ""}, // a gust that rounds to 0 is none
        {-1, 270, 15, true, "", "", "", "", "", ""},           // no speed: no wind texts at all
        {1e9, 90, 1e9, false, "Wind:", "", "E", "32767", "Gusts to", "32767"},
    };
    for (const Case& c : cases)
    {
        WeatherReport report = Report();
        report.m_windSpeed = c.speed;
        report.m_windDirection = c.direction;
        report.m_windGust = c.gust;
        const CurrentConditionsTexts texts = CurrentConditionsFromReport(report);
        SCOPED_TRACE(std::to_string(c.speed) + " from " + std::to_string(c.direction));
        EXPECT_EQ(texts.windAsWord, c.asWord);
        EXPECT_EQ(texts.windLabel, c.label);
        EXPECT_EQ(texts.calmWord, c.calm);
        EXPECT_EQ(texts.windDirection, c.direction_);
        EXPECT_EQ(texts.windSpeed, c.speed_);
        EXPECT_EQ(texts.gustLabel, c.gustLabel);
        EXPECT_EQ(texts.gustValue, c.gustValue);
    }
}

// A wind chill appears below 50 F: 9.9 C is 49.82 F and qualifies even when calm, while 10 C is
// exactly 50 F and does not. The chill needs a wind speed and the heat index needs a dewpoint.
TEST(CurrentConditionsTexts, WindChillOrHeatIndex)
{
    struct Case
    {
        double celsius, dewpoint, speed;
        std::string label;
    };
    const Case cases[] = {
        {2.0, -5.0, 10.0, "Wind Chill:"},  // 35.6 F with wind
        {9.9, -5.0, 0.0, "Wind Chill:"},   // 49.8 F, calm: the plain temperature
        {10.0, -5.0, 10.0, ""},            // 50 F: neither
        {2.0, -5.0, -1.0, ""},             // no wind speed: no wind chill
        {35.0, 25.0, 5.0, "Heat Index:"},
        {35.0, -100.0, 5.0, ""},           // no dewpoint: no heat index
    };
    for (const Case& c : cases)
    {
        WeatherReport report = Report();
        report.m_temperature = c.celsius;
        report.m_dewpoint = c.dewpoint;
        report.m_windSpeed = c.speed;
        // A moving wind gets a real bearing. The cases with speed 0 or -1 keep direction 0.
        report.m_windDirection = c.speed > 0 ? 180.0 : 0.0;
        const CurrentConditionsTexts texts = CurrentConditionsFromReport(report);
        SCOPED_TRACE(c.celsius);
        EXPECT_EQ(texts.chillOrHeatLabel, c.label);
        // The value is the report's own GetWindChill or GetHeatIndex with the degree mark and no
        // padding, unlike the four-column temperature.
        if (c.label == "Wind Chill:")
            EXPECT_EQ(texts.chillOrHeatValue, std::to_string(report.GetWindChill()) + Deg);
        else if (c.label == "Heat Index:")
            EXPECT_EQ(texts.chillOrHeatValue, std::to_string(report.GetHeatIndex()) + Deg);
        else
            EXPECT_EQ(texts.chillOrHeatValue, "");
    }
    // 2 C at 10 mph: 36 F feels like 28 F.
    WeatherReport report = Report();
    // 2 C is 35.6 F. At 10 mph the chill rounds to 28, shown unpadded as "28" plus the mark.
    report.m_temperature = 2.0;
    report.m_windSpeed = 10.0;
    report.m_windDirection = 180.0;
    EXPECT_EQ(CurrentConditionsFromReport(report).chillOrHeatValue, "28" + Deg);
}

TEST(CurrentConditionsTexts, AReportWithOnlyAPressure)
{
    WeatherReport report = Report();
    report.m_pressure = "30.02";
    report.m_pressureTendency = "S";
    const CurrentConditionsTexts texts = CurrentConditionsFromReport(report);
    EXPECT_EQ(texts.pressureLabel, "Pressure:");
    // Every other text stays empty: a report with only a pressure shows no label for missing
    // values.
    for (const std::string* text :
         {&texts.temperature, &texts.humidityLabel, &texts.humidityValue, &texts.dewpointLabel, &texts.dewpointValue,
          &texts.ceilingLabel, &texts.ceilingValue, &texts.unlimitedWord, &texts.visibilityLabel,
          &texts.visibilityValue, &texts.windLabel, &texts.calmWord, &texts.windDirection, &texts.windSpeed,
          &texts.gustLabel, &texts.chillOrHeatLabel, &texts.chillOrHeatValue})
        EXPECT_EQ(*text, "");
}

TEST(CurrentConditionsTexts, PreviewValues)
{
    // The preview uses fixed values. The wind is calm, so it shows the word and no direction,
    // speed or gust, and the ceiling is unlimited, so it shows no value or unit.
    const CurrentConditionsTexts texts = CurrentConditionsPreview();
    EXPECT_EQ(texts.temperature, "  72" + Deg);
    EXPECT_EQ(texts.humidityLabel + texts.humidityValue + texts.humidityUnit, "Humidity:43%");
    EXPECT_EQ(texts.pressureLabel + texts.pressureValue + texts.pressureTrend, "Pressure:30.10S");
    EXPECT_TRUE(texts.windAsWord);
    EXPECT_EQ(texts.windLabel + texts.calmWord, "Wind:Calm");
    EXPECT_EQ(texts.windDirection + texts.windSpeed + texts.gustLabel + texts.gustValue, "");
    EXPECT_EQ(texts.dewpointLabel + texts.dewpointValue + texts.dewpointDegree, "Dewpoint:  48" + Deg);
    EXPECT_TRUE(texts.ceilingUnlimited);
    EXPECT_EQ(texts.ceilingLabel + texts.unlimitedWord + texts.ceilingValue + texts.ceilingUnit,
              "Ceiling:Unlimited");
    EXPECT_EQ(texts.visibilityLabel + texts.visibilityValue + texts.visibilityUnit, "Visibility:  10mi.");
    EXPECT_EQ(texts.chillOrHeatLabel + texts.chillOrHeatValue, "");
}

TEST(CurrentConditionsTexts, ConditionLines)
{
    // Glyphs 10 px wide, blanks 5: 24 glyphs fit the 243 px box.
    Quorin::SpriteFont font;
    PresentationTest::LoadMetricsFont(font);
    // asked counts the calls to the sky callback. A false result turns "Clear" into "Sunny", while
    // a true result keeps "Clear".
    int asked = 0;
    const auto day = [&] { ++asked; return false; };
    const auto night = [&] { ++asked; return true; };

    EXPECT_EQ(ConditionLines(font, "Clear", day), std::vector<std::string>{"Sunny"});
    EXPECT_EQ(ConditionLines(font, "Clear", night), std::vector<std::string>{"Clear"});
    EXPECT_EQ(asked, 2);
    // Only a first line of exactly "Clear" asks the sky.
    EXPECT_EQ(ConditionLines(font, "Clear and Cold", day), std::vector<std::string>{"Clear and Cold"});
    EXPECT_EQ(ConditionLines(font, "Mostly Cloudy", day), std::vector<std::string>{"Mostly Cloudy"});
    EXPECT_EQ(asked, 2);

    // A condition that wraps keeps every word, each line inside the box.
    const std::vector<std::string> lines =
        ConditionLines(font, "Light Freezing Rain and Snow with Fog", night);
    // "Light Freezing Rain and" is 20 glyphs plus 3 blanks, 215 px, which fits. Adding " Snow"
    // would make it 260 px, which exceeds 243.
    EXPECT_EQ(lines, (std::vector<std::string>{"Light Freezing Rain and", "Snow with Fog"}));
    for (const std::string& line : lines)
        EXPECT_LE(font.GetStringWidth(line, 0.0f), 243.0f) << line;
    // A server text longer than any condition stops at the five lines that
    // the screen has room for.
    std::string words;
    // Roughly 430 repeated words would wrap into many lines, but the result is capped at five.
    while (words.size() < 6000)
        words += "Thunderstorms ";
    EXPECT_EQ(ConditionLines(font, words, night).size(), 5u);
    // A single 6000-character word has no blank to break at. It may come back as fewer lines, but
    // never more than five.
    EXPECT_LE(ConditionLines(font, std::string(6000, 'T'), night).size(), 5u);
    // An empty condition may yield lines, but any line it yields must be empty.
    for (const std::string& line : ConditionLines(font, "", day))
        EXPECT_EQ(line, "");
}
