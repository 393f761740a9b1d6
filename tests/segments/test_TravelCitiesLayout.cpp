// The travel cities forecast's tables and timeline without a window: the
// scroll and the snap tick by tick, the gradient's wrap, when the travel data
// can be shown, the texts of a row, the headers and the icon table.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/SpriteFont.h"
#include "foundation/DataManager.h"
#include "locations/City.h"
#include "locations/ConfigData.h"
#include "segments/TravelCitiesLayout.h"

using namespace TravelCitiesLayout;

namespace
{

// Each Step or StepAt call here advances the showing by 1/32 s, the same tick as the other screen
// tests.
constexpr double Tick = 1.0 / 32.0;

// 24 travel cities whose forecasts each hold one good period.
std::vector<std::shared_ptr<CityWFD>> GoodCities()
{
    // A fresh default config per call, so the forecasts changed below never reach another test's
    // cities.
    ConfigData config;
    for (const std::shared_ptr<CityWFD>& city : config.m_travelCities)
    {
        WeatherForecast::ForecastInfo period;
        period.High = "70";
        period.Low = "50";
        // One period with both temperatures is what TravelDataUsable accepts for a city (checked
        // at the top of the data test).
        city->m_forecast.m_days = {period};
    }
    return config.m_travelCities;
}

} // namespace

// The cases show the timeline: stand until 2.7 s, scroll until 38.7 s, stand, then place once
// after 38.8 s unless already placed. A tick that straddles 2.7 s scrolls only for its part after
// 2.7. For example, ending at 2.75 with dt 0.1 gives 0.05 s.
TEST(TravelCitiesTimeline, StepsOfSingleTicks)
{
    const struct
    {
        double after;
        double dt;
        bool placed;
        ScrollStep::Action action;
        double seconds;
    } cases[] = {
        {1.0, Tick, false, ScrollStep::Stand, 0.0},
        {2.7, Tick, false, ScrollStep::Stand, 0.0},
        // Only the part of the tick after 2.7 s moves the rows.
        {2.71, Tick, false, ScrollStep::Scroll, 2.71 - 2.7},
        {2.75, 0.1, false, ScrollStep::Scroll, 2.75 - 2.7},
        {20.0, Tick, false, ScrollStep::Scroll, Tick},
        {38.66, Tick, false, ScrollStep::Scroll, Tick},
        {38.7, Tick, false, ScrollStep::Stand, 0.0},
        {38.8, Tick, false, ScrollStep::Stand, 0.0},
        {38.81, Tick, false, ScrollStep::Place, 0.0},
        {38.81, Tick, true, ScrollStep::Stand, 0.0},
        {47.0, Tick, true, ScrollStep::Stand, 0.0},
    };
    for (const auto& c : cases)
    {
        const ScrollStep step = StepAt(c.after, c.dt, c.placed);
        EXPECT_EQ(step.action, c.action) << c.after;
        // The expected seconds are differences such as 2.71 - 2.7, which are not exact in binary,
        // hence the tolerance.
        EXPECT_NEAR(step.seconds, c.seconds, 1e-12) << c.after;
    }
}

TEST(TravelCitiesTimeline, AWholeShowingScrollsAbout1438PixelsThenSnaps)
{
    double elapsed = 0.0;
    double moved = 0.0;
    bool placed = false;
    int places = 0;
    double placedAt = 0.0;
    // The loop runs until elapsed passes Duration, about 47.93 s or 1534 ticks, well past the
    // place time.
    while (elapsed <= Duration)
    {
        elapsed += Tick;
        const ScrollStep step = StepAt(elapsed, Tick, placed);
        if (step.action == ScrollStep::Scroll)
            moved += step.seconds * -ScrollVelocity.y;
        if (step.action == ScrollStep::Place)
        {
            // Feeding placed back into StepAt is what stops a second Place; the count below checks
            // that it happens once.
            placed = true;
            ++places;
            placedAt = elapsed;
        }
    }
    // (1160 - 81) / 30 s at 39.9723 px/s is about 1437.7 px, less at most a tick.
    EXPECT_NEAR(moved, 1437.7, 1.3);
    EXPECT_EQ(places, 1);
    // The place falls on the first tick whose end passes 38.8 s.
    EXPECT_GT(placedAt, 38.8);
    EXPECT_LT(placedAt, 38.8 + Tick + 1e-9);
    EXPECT_NEAR(Duration, 47.93333333333333, 1e-12);
}

// Rows start 72 px apart: row 0 at y 125 and row 3 at 125 + 3 × 72 = 341. The final positions are
// 20 rows, 20 × 72 = 1440 px, higher.
TEST(TravelCitiesTimeline, RowsStartAndEndPlaces)
{
    EXPECT_EQ(StartPosition(0), glm::vec2(82.0f, 125.0f));
    EXPECT_EQ(StartPosition(3), glm::vec2(82.0f, 341.0f));
    // The snap puts every row 20 rows (1440 px) above its start: the last
    // five cities on screen.
    const float finals[] = {53.0f, 125.0f, 197.0f, 269.0f, 341.0f};
    for (size_t i = 19; i < 24; ++i)
    {
        EXPECT_EQ(FinalPosition(i), glm::vec2(82.0f, finals[i - 19])) << i;
        EXPECT_EQ(StartPosition(i).y - FinalPosition(i).y, 1440.0f) << i;
    }
    // After the snap, row 18's bottom edge lies above y 111, so only rows 19 to 23 reach from
    // there down.
    EXPECT_LT(FinalPosition(18).y + RowSize.y, 111.0f);
}

// MoveGradient adds the step to y and adds 289 while the result is at or below -180. For example,
// -100 - 700 = -800 becomes -511, then -222, then 67, so 289 is added three times. A result of
// -179 stays.
TEST(TravelCitiesTimeline, GradientWrapsBackDown)
{
    const struct
    {
        float from;
        float by;
        float to;
    } cases[] = {
        {111.0f, -10.0f, 101.0f},
        {-170.0f, -9.0f, -179.0f},
        {-170.0f, -10.0f, -180.0f + 289.0f},
        {-100.0f, -700.0f, -800.0f + 3 * 289.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MoveGradient(glm::vec2(0.0f, c.from), glm::vec2(0.0f, c.by)).y, c.to) << c.from;
}

TEST(TravelCitiesData, UsableOnlyWithTwentyFourGoodForecasts)
{
    // cause is the function's out-text; it is cleared before each spoiled case so the comparison
    // sees only that case's text.
    std::string cause;
    EXPECT_TRUE(TravelDataUsable(GoodCities(), cause)) << cause;

    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each generic
        // lambda converts with auto deduced as the vector.
        void (*spoil)(std::vector<std::shared_ptr<CityWFD>>&);
        const char* cause;
    };
    const Case cases[] = {
        {"23 cities", [](auto& cities) { cities.pop_back(); }, "23 travel cities, 24 needed"},
        {"25 cities", [](auto& cities) { cities.push_back(cities.front()); }, "25 travel cities, 24 needed"},
        {"no cities", [](auto& cities) { cities.clear(); }, "0 travel cities, 24 needed"},
        {"first bad",
         [](auto& cities) {
             // A bad forecast is reported with its error text. Cities are numbered from 1 and
             // named, as "travel city 1 (Atlanta)".
             cities[0]->m_forecast.m_badData = true;
             cities[0]->m_forecast.m_errorText = "HTTP 500";
         },
         "travel city 1 (Atlanta): bad forecast data: HTTP 500"},
        {"one without period", [](auto& cities) { cities[23]->m_forecast.m_days.clear(); },
         "travel city 24 (Washington DC): no forecast period"},
        {"a missing city", [](auto& cities) { cities[5].reset(); }, "travel city 6 is missing"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::shared_ptr<CityWFD>> cities = GoodCities();
        // spoil changes the shared CityWFD objects themselves, which is safe only because each
        // case builds new cities first.
        c.spoil(cities);
        cause.clear();
        EXPECT_FALSE(TravelDataUsable(cities, cause)) << c.what;
        EXPECT_EQ(cause, c.cause) << c.what;
    }
}

// RowTexts gives the name left-aligned at the row origin and two temperatures right-aligned at x
// 418 and 481, one pixel higher. Unswapped, Low comes first; swapped, High does.
TEST(TravelCitiesRows, TextsAndColumns)
{
    WeatherForecast::ForecastInfo period;
    period.High = "88";
    period.Low = "-4";
    for (bool swapped : {false, true})
    {
        const std::vector<ScreenText> texts = RowTexts("Minneapolis", period, swapped);
        ASSERT_EQ(texts.size(), 3u);
        const struct
        {
            const char* text;
            glm::vec2 anchor;
            TextAlign align;
        } expected[] = {
            {"Minneapolis", {0.0f, 0.0f}, TextAlign::Left},
            {swapped ? "88" : "-4", {418.0f, -1.0f}, TextAlign::Right},
            {swapped ? "-4" : "88", {481.0f, -1.0f}, TextAlign::Right},
        };
        for (size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_EQ(texts[i].text, expected[i].text);
            EXPECT_EQ(texts[i].position, expected[i].anchor);
            EXPECT_EQ(texts[i].align, expected[i].align);
            EXPECT_EQ(texts[i].color, Segment::TitleColor);
            EXPECT_EQ(texts[i].spacing, 0.0f);
        }
    }
}

// ScreenTextsFor moves the headers with the swap: LOW and HIGH at 456 and 513, or HIGH and LOW at
// 448 and 520. It adds three notice lines at 365 only when unavailable.
TEST(TravelCitiesRows, HeadersAndNoticeByState)
{
    // (swapped, unavailable) -> the texts shown, in table order.
    const struct
    {
        bool swapped;
        bool unavailable;
        std::vector<std::string> shown;
    } cases[] = {
        {false, false, {"LOW@456", "HIGH@513"}},
        {true, false, {"HIGH@448", "LOW@520"}},
        {false, true, {"LOW@456", "HIGH@513", "Travel Data@365", "Temporarily@365", "Unavailable@365"}},
    };
    for (const auto& c : cases)
    {
        // The fonts are never loaded; the test compares only which pointer each text carries.
        Quorin::SpriteFont headerFont;
        Quorin::SpriteFont titleFont;
        Quorin::SpriteFont* header = &headerFont;
        Quorin::SpriteFont* title = &titleFont;
        std::vector<std::string> shown;
        for (const ScreenText& text : ScreenTextsFor(c.swapped, c.unavailable, header, title))
        {
            // Each text is keyed as text@x, with x truncated to int, so the order and the columns
            // are checked in one comparison.
            shown.push_back(text.text + "@" + std::to_string(static_cast<int>(text.position.x)));
            // The notice lines are told apart by their x of 365. They use the title font with
            // spacing 1.21; headers use the header font with none.
            const bool notice = text.position.x == 365.0f;
            EXPECT_EQ(text.font, notice ? title : header) << text.text;
            EXPECT_FLOAT_EQ(text.spacing, notice ? 1.21f : 0.0f) << text.text;
            EXPECT_EQ(text.color, Segment::TitleColor) << text.text;
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(TravelCitiesRows, IconTableNamesPicturesOfTheArchive)
{
    // Open returns an empty string on success; the archive under the runtime folder must be
    // present for this test.
    ASSERT_EQ(DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/"), "");
    std::set<std::string> archive;
    for (const std::string& name : DataManager::BuildNameList())
        archive.insert(name);

    const WeatherIconTable table = BuildIconTable();
    EXPECT_EQ(table.size(), 34u);
    EXPECT_EQ(table.count(""), 0u);
    // There are 34 entries and none has an empty name. Each name under IconFolder must be an
    // archive entry, except SnowToRain, which GetData must still serve without throwing.
    for (const auto& [name, icon] : table)
    {
        // SnowToRain reads the archive's RainSnow picture under its own name.
        if (name != "SnowToRain")
        {
            EXPECT_EQ(archive.count(IconFolder + name), 1u) << name;
        }
        EXPECT_NO_THROW(DataManager::GetData(IconFolder + name)) << name;
        EXPECT_EQ(icon.m_drawOffset, glm::vec2(0.0f)) << name;
    }
    EXPECT_TRUE(table.at("Clear1").m_playing);
    EXPECT_TRUE(table.at("WindySunny").m_playing);
    EXPECT_FALSE(table.at("Clear0").m_playing);
    EXPECT_FALSE(table.at("ThunderSnow").m_playing);
    // The archive is closed so no later test inherits it open.
    DataManager::Close();
}
