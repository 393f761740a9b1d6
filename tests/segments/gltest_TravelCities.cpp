// The travel cities forecast under a real window: the preview's four rows,
// 24 fixture forecasts scrolling, held and snapped, swapped columns, a row
// whose icon name is unknown, and the notice that hands over to the local
// forecast. Every frame is written as segments_tcf_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locations/ConfigData.h"
#include "segments/LocalForecast.h"
#include "segments/TravelCitiesForecast.h"
#include "support/ForecastScreenTest.h"

using namespace SegmentsTest;
using namespace TravelCitiesLayout;

namespace
{

class TravelCitiesScreen : public ForecastScreenTest
{
protected:
    // Every travel city with one period; the images cycle through a few
    // names, one of them unknown to the icon table.
    void GiveForecasts(bool highFirst)
    {
        static const char* const images[] = {"Clear1", "Blizzard", "Rain", "Snow", "PartlyCloudy1", "TStorm"};
        for (size_t i = 0; i < m_config.m_travelCities.size(); ++i)
        {
            WeatherForecast& forecast = m_config.m_travelCities[i]->m_forecast;
            WeatherForecast::ForecastInfo period;
            period.Day = "Wednesday";
            period.High = std::to_string(60 + i);
            period.Low = std::to_string(30 + i);
            period.Image = images[i % std::size(images)];
            forecast.m_days = {period};
            forecast.m_highFirst = highFirst && i == 0;
        }
    }

    // Rows' text pixels (title colour) in the row's place at y.
    static int RowText(const Shot& frame, int y) { return frame.Count(Segment::TitleColor, 82, y, 82 + 490, y + 50); }
};

} // namespace

TEST_F(TravelCitiesScreen, PreviewShowsFourSampleRows)
{
    GraphicalTCF screen;
    screen.Init(Renderer(), true);
    EXPECT_FALSE(screen.m_unavailable);
    EXPECT_EQ(screen.m_title[1], "For Tuesday");
    ASSERT_EQ(screen.m_rows.size(), PreviewRows);
    const char* icons[] = {"Clear1", "PartlyCloudy1", "PartlyCloudy1", "Clear1"};
    for (size_t i = 0; i < PreviewRows; ++i)
    {
        const auto& row = *screen.m_rows[i];
        EXPECT_EQ(row.m_position, StartPosition(i));
        EXPECT_EQ(row.m_icon.m_picture, std::string(IconFolder) + icons[i]);
        EXPECT_EQ(row.m_icon.m_position, StartPosition(i) + IconOffset);
        EXPECT_EQ(row.m_texts[0].text, m_config.m_travelCities[i]->GetName());
    }
    EXPECT_EQ(screen.m_rows[0]->m_texts[1].text, "63");
    EXPECT_EQ(screen.m_rows[0]->m_texts[2].text, "82");

    Play(screen, 1.0);
    const Shot frame = Frame(screen, "tcf_preview", 0.0);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(RowText(frame, static_cast<int>(StartPosition(i).y)), 300) << i;
    // "LOW" and "HIGH" over the columns; the title box reaches down to 111.
    EXPECT_GT(frame.Count(Segment::TitleColor, 456, 89, 500, 111), 20);
    EXPECT_GT(frame.Count(Segment::TitleColor, 513, 89, 570, 111), 20);
    EXPECT_EQ(frame.At(5, 105), Segment::TitleBoxColor);
    // The line's dark divider one pixel lower than on other screens.
    EXPECT_NE(frame.At(5, 399), LDLSegment::DividerDark);
    EXPECT_EQ(frame.At(5, 400), LDLSegment::DividerDark);
}

TEST_F(TravelCitiesScreen, TwentyFourCitiesScrollHoldAndSnap)
{
    GiveForecasts(false);
    GraphicalTCF screen;
    screen.m_duration = 20.0; // what a flavor may set; the screen keeps its own time
    screen.Init(Renderer(), false);
    ASSERT_FALSE(screen.m_unavailable);
    EXPECT_FALSE(screen.m_columnsSwapped);
    EXPECT_EQ(screen.m_title[1], "For Wednesday");
    ASSERT_EQ(screen.m_rows.size(), CityCount);
    EXPECT_DOUBLE_EQ(screen.GetDuration(-1), Duration);
    // The unknown icon leaves its row without an icon, logged.
    EXPECT_TRUE(screen.m_rows[1]->m_icon.m_sheets.empty());
    EXPECT_EQ(LogCount("no weather icon named \"Blizzard\""), 4);
    EXPECT_EQ(screen.m_rows[2]->m_icon.m_picture, "RegionalIcons/9209/Rain");

    Play(screen, 1.0);
    Shot frame = Frame(screen, "tcf_start", 0.0);
    EXPECT_EQ(screen.m_rows[0]->m_position, StartPosition(0));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(RowText(frame, static_cast<int>(StartPosition(i).y)), 300) << i;
    // The row of the unknown icon stands there without it: the gradient
    // (one colour across each line) shows where its icon would be.
    const glm::ivec2 icon = glm::ivec2(StartPosition(1) + IconOffset);
    for (int y = icon.y; y < icon.y + 60; ++y)
        EXPECT_EQ(frame.CountOther(frame.At(icon.x, y), icon.x, y, icon.x + 75, y + 1), 0) << y;
    const glm::ivec2 rain = glm::ivec2(StartPosition(2) + IconOffset);
    EXPECT_GT(frame.CountOther(frame.At(rain.x, rain.y + 30), rain.x, rain.y + 30, rain.x + 75, rain.y + 31), 10);

    // Held from 10 s to 20 s: nothing moves meanwhile, time goes on.
    PlayUntil(screen, 10.0);
    screen.SetHold(true);
    const glm::vec2 heldAt = screen.m_rows[0]->m_position;
    EXPECT_NEAR(heldAt.y, 125.0f - (10.0f - 2.7f) * 39.9723f, 1.5f);
    PlayUntil(screen, 20.0);
    EXPECT_EQ(screen.m_rows[0]->m_position, heldAt);
    EXPECT_EQ(screen.m_currentVelocity, glm::vec2(0.0f));
    screen.SetHold(false);
    EXPECT_EQ(screen.m_currentVelocity, ScrollVelocity);
    PlayUntil(screen, 25.0);
    EXPECT_NEAR(screen.m_rows[0]->m_position.y, heldAt.y - 5.0f * 39.9723f, 1.5f);
    frame = Frame(screen, "tcf_scrolling", 0.5 * Tick);
    EXPECT_GE(screen.m_travelGradient.m_position.y, GradientWrapBelow);

    // The snap at 38.8 s puts the last cities in their places all the same.
    PlayUntil(screen, 38.9);
    EXPECT_FALSE(screen.m_rowsNotPlaced);
    for (size_t i = 0; i < CityCount; ++i)
        EXPECT_EQ(screen.m_rows[i]->m_position, FinalPosition(i)) << i;
    EXPECT_EQ(screen.m_travelGradient.m_position, GradientStart);
    frame = Frame(screen, "tcf_placed", 0.0);
    for (size_t i = 20; i < 23; ++i)
        EXPECT_GT(RowText(frame, static_cast<int>(FinalPosition(i).y)), 300) << i;

    PlayUntil(screen, Duration - Tick);
    EXPECT_FALSE(screen.IsDone());
    PlayUntil(screen, Duration + Tick / 2);
    EXPECT_TRUE(screen.IsDone());
    EXPECT_NEAR(screen.GetOverrun(), screen.m_elapsed - Duration, 1e-12);
}

TEST_F(TravelCitiesScreen, SwappedColumnsShowTheHighFirst)
{
    GiveForecasts(true);
    GraphicalTCF screen;
    screen.Init(Renderer(), false);
    ASSERT_FALSE(screen.m_unavailable);
    EXPECT_TRUE(screen.m_columnsSwapped);
    EXPECT_EQ(screen.m_rows[2]->m_texts[1].text, "62");
    EXPECT_EQ(screen.m_rows[2]->m_texts[2].text, "32");

    Play(screen, 0.5);
    const Shot frame = Frame(screen, "tcf_swapped", 0.0);
    // "HIGH" from 448 and "LOW" from 520: nothing of the header at 513 to 519
    // that the unswapped "HIGH" would cover from its first letter.
    EXPECT_GT(frame.Count(Segment::TitleColor, 448, 89, 505, 111), 20);
    EXPECT_GT(frame.Count(Segment::TitleColor, 520, 89, 570, 111), 20);
}

TEST_F(TravelCitiesScreen, ServerTextsOfThousandsOfLettersKeepToTheirPlaces)
{
    GiveForecasts(false);
    WeatherForecast::ForecastInfo& first = m_config.m_travelCities[0]->m_forecast.m_days[0];
    first.Day = std::string(6000, 'W');
    first.High = std::string(6000, '8');
    first.Low = std::string(6000, '1');
    m_config.m_travelCities[1]->m_forecast.m_days[0].Low = std::string(6000, '4');
    m_config.m_travelCities[2]->SetName(std::string(6000, 'M'));
    const size_t flushes = BatchFlushes();
    GraphicalTCF screen;
    ASSERT_NO_THROW(screen.Init(Renderer(), false));
    ASSERT_FALSE(screen.m_unavailable);
    Play(screen, 0.5);
    const Shot frame = Frame(screen, "tcf_long_texts", 0.0);
    EXPECT_EQ(BatchFlushes(), flushes) << "every text cut to its place";

    // The title's day ends before the clock, after its last whole word: a
    // day of one overlong word leaves "For".
    EXPECT_EQ(screen.m_title[1], "For");
    EXPECT_GT(frame.Count(Segment::TitleColor, 159, 53, 400, 85), 100);
    EXPECT_EQ(frame.Count(Segment::TitleColor, 408, 53, 640, 85), 0);
    // Each row text keeps to its room: the name before the icon, each
    // temperature left of its anchor without reaching the other column.
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& texts = screen.m_rows[i]->m_texts;
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_LE(TextOrigin(texts[0]).x + texts[0].font->GetStringWidth(texts[0].text, 0.0f), 262.0f) << i;
        EXPECT_GE(TextOrigin(texts[1]).x, 418.0f - TemperatureRoom) << i;
        EXPECT_GE(TextOrigin(texts[2]).x, 418.0f) << i;
    }
    EXPECT_FALSE(screen.m_rows[0]->m_texts[1].text.empty());
    // The rows stand where they stood, their icons uncovered by text.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(RowText(frame, static_cast<int>(StartPosition(i).y)), 300) << i;

    // A period's name too long for the line ends after its last whole word.
    m_config.m_travelCities[0]->m_forecast.m_days[0].Day = "Wednesday Night";
    GraphicalTCF longest;
    longest.Init(Renderer(), false);
    EXPECT_EQ(longest.m_title[1], "For Wednesday");
}

TEST_F(TravelCitiesScreen, UnavailableDataHandsOverToTheLocalForecast)
{
    // The default locale's travel cities have no forecast yet.
    GraphicalTCF screen;
    screen.Init(Renderer(), false);
    EXPECT_TRUE(screen.m_unavailable);
    EXPECT_TRUE(screen.m_rows.empty());
    ASSERT_NE(screen.m_localForecast, nullptr);
    EXPECT_EQ(screen.m_localForecast->m_pageDurations[0], LocalForecastPage);
    EXPECT_EQ(LogCount("travel data unavailable: travel city 1 (Atlanta): no forecast period"), 1);

    Play(screen, 1.0);
    Shot frame = Frame(screen, "tcf_unavailable", 0.0);
    // The notice picture at (317,111) where no text covers it, and the three lines.
    const Shot notice = ArchivePicture(UnavailablePicture);
    for (const glm::ivec2 p : {glm::ivec2(10, 30), glm::ivec2(100, 250), glm::ivec2(287, 260)})
        EXPECT_EQ(frame.At(317 + p.x, 111 + p.y), notice.At(p.x, p.y)) << p.x << "," << p.y;
    for (int y : {169, 233, 297})
        EXPECT_GT(frame.Count(Segment::TitleColor, 365, y, 600, y + 30), 150) << y;

    // Past 12 s the local forecast plays in its place, on the time past the notice.
    Play(screen, 11.5);
    EXPECT_GT(screen.m_elapsed, HandOverTime);
    EXPECT_NEAR(screen.m_localForecast->m_elapsed, screen.m_elapsed - HandOverTime, 1e-9);
    frame = Frame(screen, "tcf_local_forecast", 0.0);
    const Shot blueBox = ArchivePicture("Layers/bluebox");
    EXPECT_EQ(frame.At(52 + 5, 90 + 150), blueBox.At(5, 150));
    EXPECT_EQ(frame.Count(Segment::TitleColor, 365, 169, 600, 199), 0);
    Play(screen, 10.0);
    EXPECT_NEAR(screen.m_localForecast->m_elapsed, screen.m_elapsed - HandOverTime, 1e-9);
}
