// The three regional screens without a window: their settings, names, clones
// and the data sets each asks to have downloaded.
#include <memory>

#include <gtest/gtest.h>

#include "foundation/Exceptions.h"
#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "segments/RegionalForecast92.h"
#include "segments/RegionalObs92.h"
#include "segments/RegionalPreview.h"
#include "support/RegionalCities.h"
#include "support/ScreenData.h"

using namespace SegmentsTest;

namespace
{

// Fixture that adds four regional cities to the shared config, one for each flags value 3, 1, 2
// and 0. Each screen's choice of cities can then be checked against a known mix.
class RegionalScreens : public ScreenDataTest
{
protected:
    void SetUp() override
    {
        ScreenDataTest::SetUp();
        // Listed in flags order 3, 1, 2, 0; City(i) indexes this list.
        m_config.m_regionalCities = {
            MakeRegional("Both", glm::vec2(-95.9f, 41.3f), 3),
            MakeRegional("Observations", glm::vec2(-93.3f, 45.0f), 1),
            MakeRegional("Forecast", glm::vec2(-96.7f, 43.5f), 2),
            MakeRegional("Neither", glm::vec2(-90.2f, 38.6f), 0),
        };
    }

    // Returns a reference into the config's list, valid while m_config keeps the cities.
    CityRegional& City(size_t i) { return *m_config.m_regionalCities[i]; }
};

} // namespace

TEST_F(RegionalScreens, EachScreenCollectsWhatItShows)
{
    // Both broadcast screens show the lower display line, so both need its
    // observations; each adds the data sets of the cities on its own map.
    RegionalObs92 observations;
    RegionalForecast92 forecast;
    RegionalPreview preview;
    // The observation map adds the reports of the cities with bit 1 set: City(0) (flags 3) and
    // City(1) (flags 1).
    DataSetCollection observed = LineData();
    observed.insert({&City(0).m_report, &City(1).m_report});
    // The forecast map adds the forecasts of the cities with bit 2 set: City(0) and City(2).
    DataSetCollection forecasts = LineData();
    forecasts.insert({&City(0).m_forecast, &City(2).m_forecast});
    // The preview is expected to collect nothing, not even the lower line's data it hides.
    const std::pair<Segment*, DataSetCollection> cases[] = {
        {&observations, observed},
        {&forecast, forecasts},
        {&preview, {}},
    };
    for (const auto& [screen, expected] : cases)
    {
        // A fresh collection for each screen, so one screen's data cannot leak into the next
        // comparison.
        DataSetCollection data;
        screen->CollectData(data);
        EXPECT_EQ(data, expected) << screen->GetName();
    }
}

TEST_F(RegionalScreens, SettingsNamesAndClones)
{
    RegionalObs92 observations;
    EXPECT_EQ(observations.GetName(), "Regional Observations");
    EXPECT_EQ(observations.m_title[0], "Regional");
    EXPECT_EQ(observations.m_title[1], "Observations");
    EXPECT_EQ(observations.m_titlePos[0], glm::vec2(160.0f, 21.0f));
    EXPECT_EQ(observations.m_titlePos[1], glm::vec2(160.0f, 50.0f));
    EXPECT_FLOAT_EQ(observations.m_titleSpacing[1], -1.19f);
    EXPECT_DOUBLE_EQ(observations.m_duration, 11.0);
    EXPECT_FALSE(observations.m_gradient.m_visible);
    // dynamic_cast shows that CreateNewDerived yields an object of the same concrete type.
    EXPECT_NE(dynamic_cast<RegionalObs92*>(observations.CreateNewDerived().get()), nullptr);
    ASSERT_FALSE(observations.m_narrationChoices.empty());
    EXPECT_EQ(observations.m_narrationChoices.front(), "");
    // Every narration choice after the leading empty one must contain "_RO".
    for (size_t i = 1; i < observations.m_narrationChoices.size(); ++i)
        EXPECT_NE(observations.m_narrationChoices[i].find("_RO"), std::string::npos);

    RegionalForecast92 forecast;
    EXPECT_EQ(forecast.GetName(), "Regional Forecast 9/92");
    EXPECT_EQ(forecast.m_title[0], "Forecast for");
    EXPECT_EQ(forecast.m_title[1], "");
    EXPECT_EQ(forecast.m_titlePos[0], glm::vec2(167.0f, 24.0f));
    EXPECT_FLOAT_EQ(forecast.m_titleSpacing[0], -1.07f);
    EXPECT_DOUBLE_EQ(forecast.m_duration, 11.0);
    EXPECT_NE(dynamic_cast<RegionalForecast92*>(forecast.CreateNewDerived().get()), nullptr);
    EXPECT_GT(forecast.m_narrationChoices.size(), 1u);

    RegionalPreview preview;
    EXPECT_EQ(preview.GetName(), "Regional Preview");
    EXPECT_EQ(preview.m_title[1], "Press ESC when done");
    EXPECT_EQ(preview.m_titleColor[1], DefaultTextColor);
    EXPECT_TRUE(preview.m_hideLDL);
    EXPECT_TRUE(preview.m_hideClock);
    EXPECT_TRUE(preview.m_cacheTiles);
    // The preview offers no narration at all, not even the empty choice.
    EXPECT_EQ(preview.m_narrationChoices.size(), 0u);
    EXPECT_NE(dynamic_cast<RegionalPreview*>(preview.CreateNewDerived().get()), nullptr);
}

TEST_F(RegionalScreens, MapOperationsNeedTheMapPointedFirst)
{
    // Before its first Init a segment has no centre: the view throws rather
    // than guessing one.
    RegionalPreview preview;
    // Before Init, GetIconPosition throws, FindCityIcon finds nothing, and RepositionCityIcon must
    // simply return.
    EXPECT_THROW(preview.GetIconPosition(City(0)), ZephraException);
    EXPECT_EQ(preview.FindCityIcon(&City(0)), nullptr);
    preview.RepositionCityIcon(&City(0));
    // The view rectangle needs no Init: it is x 0, y 90, 640 wide and 309 high, the same map
    // window the layout tests use.
    const IntRect screen = preview.GetScreenViewRect();
    EXPECT_EQ(screen.x, 0);
    EXPECT_EQ(screen.y, 90);
    EXPECT_EQ(screen.width, 640);
    EXPECT_EQ(screen.height, 309);
}
