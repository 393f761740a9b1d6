// The extended and travel forecast screens as the simulation driver sees
// them, without a window: names, clones, durations and the data sets each
// collects for the download batch.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "segments/ExtendedForecast.h"
#include "segments/TravelCitiesForecast.h"
#include "support/ScreenData.h"

namespace
{

using ForecastScreens = SegmentsTest::ScreenDataTest;

} // namespace

TEST_F(ForecastScreens, ExtendedForecastCollectsTheLineAndTheHomeForecast)
{
    ExtendedForecast9209 screen;
    EXPECT_EQ(screen.GetName(), "Extended Forecast 9/92");
    EXPECT_EQ(screen.m_title[1], "Extended Forecast");
    EXPECT_DOUBLE_EQ(screen.GetDuration(-1), 10.0);
    const std::shared_ptr<Segment> clone = screen.CreateNewDerived();
    ASSERT_NE(std::dynamic_pointer_cast<ExtendedForecast9209>(clone), nullptr);

    DataSetCollection data;
    screen.CollectData(data);
    DataSetCollection expected = LineData();
    expected.insert(&m_config.m_home.m_forecast);
    EXPECT_EQ(data, expected);
}

TEST_F(ForecastScreens, TravelForecastCollectsEveryTravelCityAndTheZoneForecastAndKeepsItsOwnTime)
{
    GraphicalTCF screen;
    EXPECT_EQ(screen.GetName(), "Travel Cities Forecast 9/93");
    const std::shared_ptr<Segment> clone = screen.CreateNewDerived();
    ASSERT_NE(std::dynamic_pointer_cast<GraphicalTCF>(clone), nullptr);

    // A flavor's duration (the factory passes 1) does not change its time.
    screen.m_duration = 1.0;
    EXPECT_DOUBLE_EQ(screen.GetDuration(-1), 1438.0 / 30.0);
    EXPECT_DOUBLE_EQ(screen.GetDuration(3), 1438.0 / 30.0);
    EXPECT_DOUBLE_EQ(screen.GetShowingDuration(), 1438.0 / 30.0);
    screen.m_elapsed = 1438.0 / 30.0;
    EXPECT_FALSE(screen.IsDone());
    screen.m_elapsed += 0.01;
    EXPECT_TRUE(screen.IsDone());
    EXPECT_NEAR(screen.GetOverrun(), 0.01, 1e-12);

    DataSetCollection data;
    screen.CollectData(data);
    DataSetCollection expected = LineData();
    ASSERT_EQ(m_config.m_travelCities.size(), 24u);
    for (const auto& city : m_config.m_travelCities)
        expected.insert(&city->m_forecast);
    expected.insert(&m_config.m_home.m_zoneForecast);
    EXPECT_EQ(data, expected);

    // The travel gradient lies under the title box, the default gradient is off.
    EXPECT_FALSE(screen.m_gradient.m_visible);
    const auto& layers = screen.GetLayers();
    EXPECT_EQ(*std::next(layers.begin()), &screen.m_travelGradient);
    EXPECT_EQ(*std::next(layers.begin(), 2), &screen.m_titleBox);
}

TEST_F(ForecastScreens, TravelForecastAsksForTheZoneForecastItsFallbackShows)
{
    // A zone forecast kept in the locale from days ago: good, but long due.
    ZoneForecastData& zone = m_config.m_home.m_zoneForecast;
    zone.m_badData = false;
    zone.downloadAt = DownloadableData::Clock::now() - std::chrono::hours(72);
    zone.m_expiresAt = zone.downloadAt + std::chrono::hours(12);
    ASSERT_TRUE(zone.NeedsUpdate());

    // When the travel data is unavailable the screen plays the local
    // forecast in its place, so a flavor without a local forecast of its own
    // must still have the zone forecast brought up to date: otherwise the
    // days-old periods ("TONIGHT" of three days ago) are shown as current.
    GraphicalTCF screen;
    DataSetCollection data;
    screen.CollectData(data);
    EXPECT_EQ(data.count(&zone), 1u);
}

TEST_F(ForecastScreens, HoldStopsTheLookAheadOnlyWhileTheListScrolls)
{
    GraphicalTCF screen;
    const glm::vec2 still(0.0f);
    screen.m_elapsed = 1.0;
    screen.SetHold(true);
    EXPECT_EQ(screen.m_currentVelocity, still);
    // Released before the scroll begins: the rows keep standing.
    screen.SetHold(false);
    EXPECT_EQ(screen.m_currentVelocity, still);
    screen.m_elapsed = 20.0;
    screen.SetHold(true);
    EXPECT_EQ(screen.m_currentVelocity, still);
    screen.SetHold(false);
    EXPECT_EQ(screen.m_currentVelocity, TravelCitiesLayout::ScrollVelocity);
    // Released after the snap: standing again.
    screen.m_rowsNotPlaced = false;
    screen.m_elapsed = 40.0;
    screen.SetHold(false);
    EXPECT_EQ(screen.m_currentVelocity, still);
}
