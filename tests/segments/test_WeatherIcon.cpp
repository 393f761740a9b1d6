// Icon tables without a window: configuring entries, looking data names up,
// substitutes, and the clamped whole numbers that screens show.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "presentation/ReportNumbers.h"
#include "segments/WeatherIcon.h"

namespace
{

// Log lines written while the function runs.
template <class Function>
std::vector<std::string> Logged(Function function)
{
    // Memory logging is switched on and cleared before the call, and off after it. If an ASSERT
    // fails inside function, it returns only from function, so the switch is still reset.
    LogToMemory() = true;
    LogClearMemory();
    function();
    std::vector<std::string> lines = LogMemoryLines();
    LogToMemory() = false;
    // Empty lines are dropped so the counts below see only real messages.
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    return lines;
}

} // namespace

// Set only stores its four values; m_sheets stays empty, so nothing is loaded. SetAnimated stores
// the playing flag and the draw offset but leaves the picture name empty.
TEST(WeatherIcon, ConfiguringStoresAndLoadsNothing)
{
    WeatherIcon icon;
    EXPECT_EQ(icon.m_picture, "");
    EXPECT_FALSE(icon.m_playing);
    icon.Set("CurrentConditionsIcons/Clear1", true, glm::vec2(143.0f, 166.0f), glm::vec2(1.0f, 2.0f));
    EXPECT_EQ(icon.m_picture, "CurrentConditionsIcons/Clear1");
    EXPECT_TRUE(icon.m_playing);
    EXPECT_EQ(icon.m_position, glm::vec2(143.0f, 166.0f));
    EXPECT_EQ(icon.m_drawOffset, glm::vec2(1.0f, 2.0f));
    EXPECT_TRUE(icon.m_sheets.empty());

    WeatherIcon placed;
    placed.SetAnimated(true, glm::vec2(40.0f, 50.0f));
    EXPECT_EQ(placed.m_picture, "");
    EXPECT_TRUE(placed.m_playing);
    EXPECT_EQ(placed.m_drawOffset, glm::vec2(40.0f, 50.0f));
    // An icon that is not loaded does not step.
    placed.Update(5.0);
    // Update on an icon with no sheets leaves the frame at 0, even after 5 s.
    EXPECT_EQ(placed.m_anim.frame, 0);
}

// FindWeatherIcon returns a pointer to the table's entry, whose first is the name found. A missing
// name returns nullptr and logs one line that names the screen and the requested name.
TEST(WeatherIcon, LookUpFindsDataNamesAndLogsMissingOnes)
{
    WeatherIconTable table;
    table["Clear1"].Set("CurrentConditionsIcons/Clear1", true, glm::vec2(0.0f), glm::vec2(0.0f));
    table["Snow"].Set("CurrentConditionsIcons/Snow", false, glm::vec2(0.0f), glm::vec2(0.0f));

    const auto* found = FindWeatherIcon(table, "Clear1", "Screen");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->first, "Clear1");
    EXPECT_EQ(found->second.m_picture, "CurrentConditionsIcons/Clear1");

    // Names are case-sensitive; a missing one is a logged null, not a failure.
    const std::vector<std::string> lines = Logged([&] {
        EXPECT_EQ(FindWeatherIcon(table, "clear1", "Screen"), nullptr);
        EXPECT_EQ(FindWeatherIcon(table, "Hail", "Screen"), nullptr);
        EXPECT_EQ(FindWeatherIcon(table, "", "Screen"), nullptr);
    });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("Screen: no weather icon named \"Hail\""), std::string::npos) << lines[1];
}

// A substitute maps a missing name to another entry, and the returned entry is the substitute's
// ("Snow"). Its notice is logged once: three lookups give only lines[0].
TEST(WeatherIcon, ASubstituteStandsInAndIsLoggedOnce)
{
    WeatherIconTable table;
    table["Snow"].SetAnimated(false, glm::vec2(26.0f, 54.0f));
    const WeatherIconSubstitutes substitutes{{"WindySnow", "Snow"}, {"WindySunny", "Sunny"}};

    const std::vector<std::string> lines = Logged([&] {
        for (int showing = 0; showing < 3; ++showing)
        {
            const auto* found = FindWeatherIcon(table, "WindySnow", "Substitute test", &substitutes);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->first, "Snow");
        }
        // Without the substitutes the name is missing.
        EXPECT_EQ(FindWeatherIcon(table, "WindySnow", "Substitute test"), nullptr);
        // A substitute the table lacks is missing too.
        EXPECT_EQ(FindWeatherIcon(table, "WindySunny", "Substitute test", &substitutes), nullptr);
    });
    // There are four lines: the WindySnow substitution, WindySnow missing without substitutes,
    // then the WindySunny substitution to Sunny and Sunny missing. So a substitute the table lacks
    // logs both lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("Substitute test: no picture for weather icon \"WindySnow\", showing \"Snow\" instead"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("no weather icon named \"WindySnow\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("showing \"Sunny\" instead"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("no weather icon named \"Sunny\""), std::string::npos) << lines[3];
}

// Both round half away from zero: 2.5 gives 3 and -2.5 gives -3. They then clamp to the type, so
// 32767.5 rounds to 32768 and clamps to 32767. The uint8 form sends every negative to 0. NaN gives
// 0 in both; infinities give the range ends.
TEST(ReportNumbers, RoundHalfAwayFromZeroAndClampToTheType)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        int16_t int16;
        uint8_t uint8;
    };
    const Case cases[] = {
        {0.0, 0, 0},          {2.5, 3, 3},           {-2.5, -3, 0},      {254.6, 255, 255},
        {300.0, 300, 255},    {-0.4, 0, 0},          {32767.4, 32767, 255}, {32767.5, 32767, 255},
        {-32768.6, -32768, 0}, {1e300, 32767, 255},  {-1e300, -32768, 0}, {inf, 32767, 255},
        {-inf, -32768, 0},    {nan, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ClampToInt16(c.value), c.int16) << c.value;
        EXPECT_EQ(ClampToUInt8(c.value), c.uint8) << c.value;
    }
}

// Fahrenheit is C × 1.8 + 32, rounded half away from zero. For example, 22.5 gives 72.5 → 73,
// -17.5 gives 0.5 → 1, and -18.5 gives -1.3 → -1. 1e6 clamps to 32767.
TEST(ReportNumbers, CelsiusToWholeFahrenheit)
{
    const std::pair<double, int16_t> cases[] = {
        {0.0, 32},   {2.0, 36},   {10.0, 50},  {-5.0, 23},     {-20.0, -4}, {-40.0, -40},
        {22.5, 73},  {-17.5, 1},  {-18.5, -1}, {1e6, 32767},   {-1e6, -32768},
    };
    for (const auto& [celsius, fahrenheit] : cases)
        EXPECT_EQ(CelsiusToFahrenheit16(celsius), fahrenheit) << celsius;
}
