// The radar screens without a window: names, clones, the data sets they
// collect, their reset state and narration choices, the loop switch, the
// missing frame timings of a local radar, and the preview's offset limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/RenderManager.h"
#include "feeds/RadarData.h"
#include "foundation/Exceptions.h"
#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "segments/RadarPreview.h"
#include "segments/RadarSegment.h"
#include "support/ScreenData.h"

namespace
{

const glm::vec2 DesMoines(-93.6091f, 41.6005f);

class RadarSegmentTest : public SegmentsTest::ScreenDataTest
{
protected:
    void SetUp() override
    {
        ScreenDataTest::SetUp();
        m_config.m_home.m_longLat = DesMoines;
    }

    void TearDown() override
    {
        ScreenDataTest::TearDown();
        FrameTimings = nullptr;
    }

    // Every choice after the empty one is a narration of the kind code.
    static bool AllOfKind(const std::vector<std::string>& ids, const std::string& code)
    {
        return std::all_of(ids.begin() + 1, ids.end(),
                           [&](const std::string& id) { return id.find(code) != std::string::npos; });
    }
};

} // namespace

TEST_F(RadarSegmentTest, KindsNamesClonesAndData)
{
    RadarSegment current(true);
    RadarSegment local(false);
    EXPECT_EQ(current.GetName(), "Current Radar 9/92");
    EXPECT_EQ(local.GetName(), "Local Radar 9/92");
    EXPECT_EQ(current.m_duration, 16.0);
    EXPECT_EQ(current.m_title[0], "");
    EXPECT_EQ(current.m_title[1], "");

    // A clone keeps the kind, nothing of the showing.
    local.SetLoop(true);
    const auto clone = std::dynamic_pointer_cast<RadarSegment>(local.CreateNewDerived());
    ASSERT_TRUE(clone);
    EXPECT_FALSE(clone->m_curRadar);
    EXPECT_FALSE(clone->m_loop);
    EXPECT_TRUE(std::dynamic_pointer_cast<RadarSegment>(current.CreateNewDerived())->m_curRadar);

    // Each collects its own radar data set and nothing else (no line).
    DataSetCollection currentData;
    current.CollectData(currentData);
    EXPECT_EQ(currentData, DataSetCollection{m_config.m_currentRadar.get()});
    DataSetCollection localData;
    local.CollectData(localData);
    EXPECT_EQ(localData, DataSetCollection{m_config.m_localRadar.get()});

    Segment::Config = nullptr;
    DataSetCollection none;
    local.CollectData(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(RadarSegmentTest, ResetStateAndTheLoopSwitch)
{
    RadarSegment current(true);
    RadarSegment local(false);
    // The radar narrations of each kind, after the empty choice.
    ASSERT_GT(current.m_narrationChoices.size(), 1u);
    EXPECT_EQ(current.m_narrationChoices[0], "");
    EXPECT_TRUE(AllOfKind(current.m_narrationChoices, "_CR"));
    ASSERT_GT(local.m_narrationChoices.size(), 1u);
    EXPECT_TRUE(AllOfKind(local.m_narrationChoices, "_LR"));
    EXPECT_FALSE(current.m_gradient.m_visible);
    EXPECT_FALSE(current.m_titleBox.m_visible);
    EXPECT_TRUE(current.m_banner.m_visible);

    local.SetLoop(false);
    EXPECT_FALSE(local.m_noNarration);
    local.SetLoop(true);
    EXPECT_TRUE(local.m_loop);
    EXPECT_TRUE(local.m_noNarration);

    // As after a load: the saved flag decides the choices, offered once.
    RadarSegment loaded;
    loaded.m_curRadar = true;
    loaded.m_animation.stepIndex = 3;
    loaded.m_unavailable = true;
    loaded.ResetState();
    loaded.ResetState();
    EXPECT_EQ(loaded.m_narrationChoices, current.m_narrationChoices);
    EXPECT_EQ(loaded.m_animation.stepIndex, 0u);
    EXPECT_FALSE(loaded.m_unavailable);
    EXPECT_FALSE(loaded.m_gradient.m_visible);

    // The preview flag is set after the reset that clears it.
    RadarPreview preview;
    EXPECT_TRUE(preview.m_radarPreview);
    EXPECT_TRUE(preview.m_curRadar);
}

TEST_F(RadarSegmentTest, LocalRadarNeedsFrameTimingsOutsidePreview)
{
    Quorin::RenderManager renderer; // never reached: the check comes first
    RadarSegment local(false);
    try
    {
        local.Init(renderer, false);
        FAIL() << "no exception";
    }
    catch (const ZephraException& e)
    {
        EXPECT_STREQ(e.what(),
                     "RadarSegment::Init: Cannot init Local Radar segment when FrameTimings pointer is null!");
    }
}

TEST_F(RadarSegmentTest, PreviewOffsetLimitsKeepTheViewOnTheMap)
{
    RadarPreview preview;
    const RadarData& radar = *m_config.m_currentRadar;
    const int w = 640;
    const int h = 480;
    const int W = RadarData::MapWidth;
    const int H = RadarData::MapHeight;

    // Where some allowed offset keeps the view on the map, the limits are
    // those of the map's edges.
    struct Case
    {
        glm::vec2 home;
        glm::ivec2 x;
        glm::ivec2 y;
    };
    const Case cases[] = {
        {DesMoines, {75, -75}, {75, -75}},                  // far from every edge: the limits stay
        {DesMoines, {10, -10}, {5, -5}},
        {glm::vec2(-125.0f, 49.7f), {75, -75}, {75, -75}},  // near the top-left corner
        {glm::vec2(-66.0f, 23.65f), {75, -75}, {75, -75}},  // near the bottom-right corner
    };
    for (const Case& c : cases)
    {
        m_config.m_home.m_longLat = c.home;
        const glm::ivec2 p = radar.m_longLatMap.LongLatToPixel(c.home);
        glm::ivec2 x = c.x;
        glm::ivec2 y = c.y;
        preview.ClampOffsetLimits(x, y);
        EXPECT_EQ(x.x, std::min(c.x.x, w / 2 - p.x + W - w)) << c.home.x;
        EXPECT_EQ(x.y, std::max(c.x.y, w / 2 - p.x)) << c.home.x;
        EXPECT_EQ(y.x, std::min(c.y.x, H - (p.y - h / 2) - h)) << c.home.y;
        EXPECT_EQ(y.y, std::max(c.y.y, -(p.y - h / 2))) << c.home.y;
        EXPECT_LE(x.y, x.x);
        EXPECT_LE(y.y, y.x);
    }
    // Near the corners the view cannot move further out.
    m_config.m_home.m_longLat = glm::vec2(-125.0f, 49.7f);
    glm::ivec2 x{75, -75};
    glm::ivec2 y{75, -75};
    preview.ClampOffsetLimits(x, y);
    EXPECT_GT(x.y, -75);
    EXPECT_GT(y.y, -75);
    m_config.m_home.m_longLat = glm::vec2(-66.0f, 23.65f);
    x = {75, -75};
    y = {75, -75};
    preview.ClampOffsetLimits(x, y);
    EXPECT_LT(x.x, 75);
    EXPECT_LT(y.x, 75);

    // Where none can (a home at the map's very corner, or off the map like
    // Honolulu, which lies in a forecast zone), the limits close on the
    // allowed offset nearest to the map instead of crossing.
    const Case crossing[] = {
        {glm::vec2(-127.5f, 51.6f), {75, 75}, {75, 75}},
        {glm::vec2(-63.5f, 21.8f), {-75, -75}, {-75, -75}},
        {glm::vec2(-157.86f, 21.31f), {75, 75}, {-75, -75}},
    };
    for (const Case& c : crossing)
    {
        m_config.m_home.m_longLat = c.home;
        x = {75, -75};
        y = {75, -75};
        preview.ClampOffsetLimits(x, y);
        EXPECT_EQ(x.x, c.x.x) << c.home.x;
        EXPECT_EQ(x.y, c.x.y) << c.home.x;
        EXPECT_EQ(y.x, c.y.x) << c.home.y;
        EXPECT_EQ(y.y, c.y.y) << c.home.y;
    }
}
