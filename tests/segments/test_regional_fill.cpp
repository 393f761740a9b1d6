// Which icon and temperature each regional city shows on the three regional
// maps, decided without a window.
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "segments/RegionalFillRules.h"
#include "foundation/Log.h"
#include "support/RegionalCities.h"

using regional_fill::CityIcon;
using namespace SegmentsTest;

namespace
{

// The check handed to the planners: a name counts as known only if it is in this set, and the
// empty name passes it.
bool Known(const std::string& name)
{
    // Clear1 and Clear0 are both listed because the observation planner swaps Clear1 for Clear0 in
    // the dark.
    static const std::set<std::string> names{"", "Clear0", "Clear1", "Cloudy", "Rain", "Snow"};
    return names.count(name) != 0;
}

// Shared position for tests that put every city at the same spot and whose expected icons do not
// depend on daylight.
const glm::vec2 DesMoines(-93.6091f, 41.6005f);

} // namespace

// The expected texts are C × 9/5 + 32 rounded to a whole number, or empty.
TEST(RegionalFill, TemperatureIsWholeFahrenheitOrNothing)
{
    struct Case
    {
        double celsius;
        const char* text;
    };
    // For example, 21.5 gives 70.7, shown as "71"; -17.5 gives 0.5, shown as "1"; -18.0 gives
    // -0.4, shown as "0"; -18.1 gives -0.58, shown as "-1". Values of -100 and below and NaN give
    // empty text, and huge or infinite values stop at "32767".
    const Case cases[] = {
        {21.5, "71"},      {-17.78, "0"},      {-40.0, "-40"},  {0.0, "32"},    {37.5, "100"},
        {-17.5, "1"},      {-18.0, "0"},       {-18.1, "-1"},   {-99.9, "-148"},
        {-100.0, ""},      {-150.0, ""},       {std::nan(""), ""},
        {1e9, "32767"},    {std::numeric_limits<double>::infinity(), "32767"},
    };
    // The Celsius value goes into the failure message so a failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(regional_fill::TemperatureText(c.celsius), c.text) << c.celsius;
}

TEST(RegionalFill, PreviewShowsTheSampleOnEveryCityOfTheMask)
{
    // Flags 3, 1, 2 and 0, so the masks below can pick different subsets of the cities.
    const regional_fill::Cities cities{MakeRegional("Both", DesMoines, 3), MakeRegional("Obs", DesMoines, 1),
                                       MakeRegional("Fcst", DesMoines, 2), MakeRegional("None", DesMoines, 0)};
    // Proves the preview ignores real reports: this city still gets the fixed sample icon below.
    GiveReport(*cities[0], "Rain", 5.0);
    const CityIcon sample{"Clear1", "75"};
    struct Case
    {
        unsigned mask;
        bool shown[4];
    };
    // Mask 1 selects the cities with bit 1 set (Both, Obs) and mask 2 those with bit 2 (Both,
    // Fcst). Mask 3 selects either, and "None" with flags 0 is never shown.
    for (const Case& c : {Case{1, {true, true, false, false}}, Case{2, {true, false, true, false}},
                          Case{3, {true, true, true, false}}})
    {
        // One element per city in input order; nullopt leaves that city off the map.
        const regional_fill::CityIcons icons = regional_fill::PlanPreview(cities, c.mask);
        ASSERT_EQ(icons.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(icons[i].has_value(), c.shown[i]) << c.mask << " " << i;
            if (icons[i])
            {
                EXPECT_EQ(*icons[i], sample);
            }
        }
    }
}

TEST(RegionalFill, ObservationsShowUsableReportsAndNamesAlone)
{
    // The longitude at solar noon, so every city here is daylit and day icons stay as reported.
    const glm::vec2 daylight(LongitudeAtSolarHour(12.0), 0.0f);
    auto good = MakeRegional("Good", daylight, 1);
    GiveReport(*good, "Rain", 21.5);
    auto cold = MakeRegional("Cold", daylight, 3);
    GiveReport(*cold, "Snow", -40.0);
    auto noTemperature = MakeRegional("NoTemp", daylight, 1);
    GiveReport(*noTemperature, "Cloudy", -100.0);
    auto bad = MakeRegional("Bad", daylight, 1);
    GiveReport(*bad, "Rain", 10.0);
    bad->m_report.m_badData = true;
    auto expired = MakeRegional("Expired", daylight, 1);
    GiveReport(*expired, "Rain", 10.0);
    expired->m_report.m_expiresAt = std::chrono::system_clock::now() - std::chrono::minutes(1);
    auto noIcon = MakeRegional("NoIcon", daylight, 1);
    GiveReport(*noIcon, "", 10.0);
    auto forecastOnly = MakeRegional("FcstOnly", daylight, 2);
    GiveReport(*forecastOnly, "Rain", 10.0);
    auto none = MakeRegional("Nothing", daylight, 0);
    GiveReport(*none, "Rain", 10.0);
    auto never = MakeRegional("Never", daylight, 1);

    // Input order matches the expected table below, index for index.
    const regional_fill::CityIcons icons = regional_fill::PlanObservations(
        {good, cold, noTemperature, bad, expired, noIcon, forecastOnly, none, never}, Known);
    // A filled CityIcon shows picture and temperature. An empty CityIcon shows the name alone: for
    // bad data, an expired report, an empty icon name or no report at all. nullopt keeps
    // forecast-only (2) and no-map (0) cities off this map. A temperature of -100 keeps the icon
    // but blanks the text.
    const std::optional<CityIcon> expected[] = {
        CityIcon{"Rain", "71"}, CityIcon{"Snow", "-40"}, CityIcon{"Cloudy", ""}, CityIcon{}, CityIcon{},
        CityIcon{},             std::nullopt,            std::nullopt,           CityIcon{},
    };
    // Checked first so the indexing into both arrays below stays in bounds.
    ASSERT_EQ(icons.size(), std::size(expected));
    for (size_t i = 0; i < icons.size(); ++i)
    {
        EXPECT_EQ(icons[i].has_value(), expected[i].has_value()) << i;
        // The values are compared only when both are present; a presence mismatch was already
        // reported above.
        if (icons[i] && expected[i])
        {
            EXPECT_EQ(*icons[i], *expected[i]) << i;
        }
    }
}

TEST(RegionalFill, ObservationDayIconsTurnToNightIconsWhereItIsDark)
{
    auto day = MakeRegional("Day", glm::vec2(LongitudeAtSolarHour(12.0), 0.0f), 1);
    // Solar midnight, so this city is dark.
    auto night = MakeRegional("Night", glm::vec2(LongitudeAtSolarHour(0.0), 0.0f), 1);
    // These guard the test's premise before any icon is checked.
    ASSERT_FALSE(day->IsDark());
    ASSERT_TRUE(night->IsDark());
    for (const auto& city : {day, night})
        GiveReport(*city, "Clear1", 20.0);
    // Same position as the night city, to show that only Clear1 changes in the dark.
    auto nightCloud = MakeRegional("NightCloud", night->m_longLat, 1);
    GiveReport(*nightCloud, "Cloudy", 20.0);

    // The dark city's Clear1 becomes Clear0, while Cloudy in the dark stays Cloudy.
    const regional_fill::CityIcons icons = regional_fill::PlanObservations({day, night, nightCloud}, Known);
    EXPECT_EQ(icons[0]->icon, "Clear1");
    EXPECT_EQ(icons[1]->icon, "Clear0");
    EXPECT_EQ(icons[2]->icon, "Cloudy");
}

TEST(RegionalFill, UnknownIconNamesShowNoPictureAndAreLogged)
{
    // Memory logging is switched on and emptied first, so only lines from this test are counted.
    LogToMemory() = true;
    LogClearMemory();
    auto observed = MakeRegional("Observed", glm::vec2(LongitudeAtSolarHour(12.0), 0.0f), 3);
    GiveReport(*observed, "Meteors", 30.0);
    GiveForecast(*observed, "Tonight", "Locusts", "88");

    const regional_fill::CityIcons obs = regional_fill::PlanObservations({observed}, Known);
    // An unknown name drops the picture but keeps the temperature: 30 °C gives 86.
    EXPECT_EQ(*obs[0], (CityIcon{"", "86"}));
    const regional_fill::ForecastPlan forecast = regional_fill::PlanForecasts({observed}, Known);
    EXPECT_EQ(*forecast.cities[0], (CityIcon{"", "88"}));
    EXPECT_EQ(forecast.title, "Tonight");

    // Each line adds one (the bool converts to int) if it names either unknown icon, so the count
    // of 2 means one log line per unknown icon.
    int logged = 0;
    for (const std::string& line : LogMemoryLines())
        logged += line.find("'Meteors' does not exist") != std::string::npos ||
                  line.find("'Locusts' does not exist") != std::string::npos;
    EXPECT_EQ(logged, 2);
    // Memory logging is switched off again, because the LogToMemory() setting persists beyond this
    // test.
    LogToMemory() = false;
}

TEST(RegionalFill, ForecastsStopAtTheThirdCityWithoutOne)
{
    // Two missing forecasts are tolerated; the third turns forecasts off for
    // the rest of the showing, good ones included.
    regional_fill::Cities cities;
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    for (const char* name : names)
        cities.push_back(MakeRegional(name, DesMoines, 2));
    GiveForecast(*cities[0], "Tonight", "Rain", "50");
    // cities[1] and cities[2]: no periods.
    GiveForecast(*cities[3], "Tonight", "Snow", "20");
    // cities[4]: no periods, the third one missing.
    GiveForecast(*cities[5], "Tonight", "Clear1", "70");

    const regional_fill::ForecastPlan plan = regional_fill::PlanForecasts(cities, Known);
    // Every city from the third missing one on is blank, so index 5 shows nothing even though it
    // has a Tonight forecast.
    const CityIcon expected[] = {{"Rain", "50"}, {}, {}, {"Snow", "20"}, {}, {}};
    ASSERT_EQ(plan.cities.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(*plan.cities[i], expected[i]) << i;
    // Once forecasts stop, the title is set to the empty string rather than left unset.
    EXPECT_EQ(plan.title, "");
}

TEST(RegionalFill, ForecastTitleIsThePeriodOfTheLastCityShown)
{
    auto first = MakeRegional("First", DesMoines, 2);
    GiveForecast(*first, "Tonight", "Rain", "50");
    // Flags 3 put this city on the forecast map as well as the observation map.
    auto second = MakeRegional("Second", DesMoines, 3);
    GiveForecast(*second, "Friday", "", "61");
    auto empty = MakeRegional("Empty", DesMoines, 2);
    // Flags 1 keep this city off the forecast map, so its forecast neither shows nor sets the
    // title.
    auto observationsOnly = MakeRegional("ObsOnly", DesMoines, 1);
    GiveForecast(*observationsOnly, "Someday", "Rain", "1");

    const regional_fill::ForecastPlan plan =
        regional_fill::PlanForecasts({first, second, empty, observationsOnly}, Known);
    EXPECT_EQ(*plan.cities[0], (CityIcon{"Rain", "50"}));
    // An empty icon name shows the high without a picture.
    EXPECT_EQ(*plan.cities[1], (CityIcon{"", "61"}));
    EXPECT_EQ(*plan.cities[2], CityIcon{});
    EXPECT_FALSE(plan.cities[3].has_value());
    // The title comes from the second city; the empty city has no period and does not change it.
    EXPECT_EQ(plan.title, "Friday");

    // No city on the forecast map: the title is left as it was.
    EXPECT_FALSE(regional_fill::PlanForecasts({observationsOnly}, Known).title.has_value());
}

TEST(RegionalFill, ABadForecastIsShownAsMissingNotFromItsOldPeriods)
{
    auto stale = MakeRegional("Stale", DesMoines, 2);
    GiveForecast(*stale, "Last Tuesday", "Rain", "99");
    // Bad data wins over the periods the forecast still holds.
    stale->m_forecast.m_badData = true;
    auto good = MakeRegional("Good", DesMoines, 2);
    GiveForecast(*good, "Tonight", "Snow", "20");

    regional_fill::ForecastPlan plan = regional_fill::PlanForecasts({good, stale}, Known);
    EXPECT_EQ(*plan.cities[0], (CityIcon{"Snow", "20"}));
    EXPECT_EQ(*plan.cities[1], CityIcon{});
    EXPECT_EQ(plan.title, "Tonight");

    // And it counts towards the limit: with two more missing, forecasts stop.
    auto missing1 = MakeRegional("M1", DesMoines, 2);
    auto missing2 = MakeRegional("M2", DesMoines, 2);
    // Stale is the first missing, M1 the second, good (index 2) is shown, and M2 is the third
    // missing, so the second good at index 4 is blank.
    plan = regional_fill::PlanForecasts({stale, missing1, good, missing2, good}, Known);
    EXPECT_EQ(*plan.cities[2], (CityIcon{"Snow", "20"}));
    EXPECT_EQ(*plan.cities[4], CityIcon{});
    EXPECT_EQ(plan.title, "");
}
