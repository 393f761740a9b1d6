// The lower display line's segment and the data bases without a window:
// their layer lists, the strip background that moves on top while the line
// shows, the city the line reads, the data sets they collect, and which
// shared parts a screen advances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "presentation/Flavor.h"
#include "presentation/LDLSegment.h"
#include "support/Observations.h"
#include "support/TestSegment.h"

using namespace PresentationTest;

namespace
{

// Each layer's m_name in draw order, so layer order can be compared as a list of strings; unnamed
// layers appear as empty strings.
std::vector<std::string> LayerNames(Segment& segment)
{
    std::vector<std::string> names;
    for (Quorin::Drawable* layer : segment.GetLayers())
        names.push_back(layer->m_name);
    return names;
}

// LDLSegment::LDL and Segment's Config, Profile and GlobalTime are static and shared by every
// test. SetUp points them at this fixture's own data, and TearDown detaches them and resets the
// line so no test inherits another's segment, city or timing.
class LDLSegmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Segment::Config = &m_config;
        Segment::Profile = &m_profile;
        Segment::GlobalTime = 0.0;
    }
    void TearDown() override
    {
        Segment::Config = nullptr;
        Segment::Profile = nullptr;
        LDLSegment::LDL.m_currentSegment = nullptr;
        LDLSegment::LDL.m_city = nullptr;
        LDLSegment::LDL.Reset();
    }

    ConfigData m_config;
    ProfileData m_profile;
};

} // namespace

// The gradient is drawn first. The top divider is 2 pixels high at y 399, and the middle and
// bottom ones share y 401. The strip background runs from y 403 down 277 pixels, to 680.
TEST_F(LDLSegmentTest, AFreshLDLSegmentHasSevenLayers)
{
    TestLDLSegment s;
    EXPECT_EQ(LayerNames(s), (std::vector<std::string>{"", "", "", "LDL segment divider top",
                                                      "LDL segment divider middle", "LDL segment divider bottom",
                                                      "LDL segment LDL background"}));
    EXPECT_EQ(s.GetLayers().front(), &s.m_gradient);
    EXPECT_EQ(s.m_dividerTop.m_position, glm::vec2(0, 399));
    EXPECT_EQ(s.m_dividerTop.m_color, LDLSegment::DividerDark);
    EXPECT_EQ(s.m_dividerMiddle.m_position, glm::vec2(0, 401));
    EXPECT_EQ(s.m_dividerBottom.m_position, glm::vec2(0, 401));
    EXPECT_EQ(s.m_dividerBottom.m_color, LDLSegment::DividerLight);
    EXPECT_EQ(s.m_dividerTop.m_size, glm::ivec2(640, 2));
    EXPECT_EQ(s.m_ldlBackground.m_position, glm::vec2(0, 403));
    EXPECT_EQ(s.m_ldlBackground.m_size, glm::ivec2(640, 277));
    EXPECT_EQ(s.m_ldlBackground.m_color, LDLSegment::BackgroundColor);
}

// Extra layers go in after the bottom divider at index 6, and the strip background stays last.
TEST_F(LDLSegmentTest, DataAndNWSSegmentsAddTheirLayersAroundTheStrip)
{
    TestDataSegment data;
    EXPECT_EQ(LayerNames(data).at(6), "datasegment blue box");
    EXPECT_EQ(LayerNames(data).back(), "LDL segment LDL background");
    EXPECT_EQ(data.m_blueBox.m_position, glm::vec2(52, 90));

    TestNWSSegment nws;
    EXPECT_EQ(LayerNames(nws), (std::vector<std::string>{"", "", "", "LDL segment divider top",
                                                        "LDL segment divider middle",
                                                        "LDL segment divider bottom", "datasegment blue box",
                                                        "NOAA logo", "LDL segment LDL background"}));
    EXPECT_EQ(nws.m_title[0], "Local Forecast");
    EXPECT_EQ(nws.m_title[1], "");
}

// Switching the background off the top puts it straight after the bottom divider, at index 6,
// ahead of the blue box and logo, not back at the end where the constructor placed it.
TEST_F(LDLSegmentTest, TheStripBackgroundMovesOnTopAndBack)
{
    TestNWSSegment s;
    s.SetLDLBackgroundOnTop(true);
    EXPECT_EQ(s.GetLayers().back(), &s.m_ldlBackground);
    s.SetLDLBackgroundOnTop(false);
    const auto names = LayerNames(s);
    EXPECT_EQ(names.at(5), "LDL segment divider bottom");
    EXPECT_EQ(names.at(6), "LDL segment LDL background");
    EXPECT_EQ(names.size(), 9u);

    // The line moves it on its current segment as it switches.
    std::vector<double> on{0.0};
    LDLSegment::LDL.m_state.lineTimes = &on;
    s.Update(1.0 / 32.0);
    EXPECT_EQ(LDLSegment::LDL.m_currentSegment, &s);
    s.UpdateShared(1.0 / 32.0);
    EXPECT_EQ(s.GetLayers().back(), &s.m_ldlBackground);
    LDLSegment::LDL.m_state.lineTimes = nullptr;
}

// The backup city is returned until the primary has a current report with a temperature, even when
// the backup itself has no current data. Without a Config there is no city at all.
TEST_F(LDLSegmentTest, TheLineReadsThePrimaryCityOnlyWithCurrentData)
{
    EXPECT_EQ(LDLSegment::GetLDLCity(), &m_config.m_ccBackup);
    MakeCurrent(m_config.m_ccBackup.m_report);
    m_config.m_ccBackup.m_report.m_temperature = 3;
    EXPECT_EQ(LDLSegment::GetLDLCity(), &m_config.m_ccBackup);
    MakeCurrent(m_config.m_ccPrimary.m_report);
    m_config.m_ccPrimary.m_report.m_temperature = 4;
    EXPECT_EQ(LDLSegment::GetLDLCity(), &m_config.m_ccPrimary);
    Segment::Config = nullptr;
    EXPECT_EQ(LDLSegment::GetLDLCity(), nullptr);
}

// Both cities are collected whichever one the line reads, in this order: primary report, primary
// precipitation, backup report, backup precipitation.
TEST_F(LDLSegmentTest, CollectsBothCitiesObservationsAndPrecipitation)
{
    TestLDLSegment s;
    DataSetCollection data;
    s.CollectData(data);
    EXPECT_EQ(data, (DataSetCollection{&m_config.m_ccPrimary.m_report, &m_config.m_ccPrimary.m_precip,
                                       &m_config.m_ccBackup.m_report, &m_config.m_ccBackup.m_precip}));
}

// 64 ticks of 1/32 second move the global clock to 2.0 while the hidden line stays at switch index
// 0. One tick on a showing screen then consumes the first switch time and turns the line on.
TEST_F(LDLSegmentTest, AScreenThatHidesTheLineDoesNotAdvanceIt)
{
    std::vector<double> on{0.0};
    LDLSegment::LDL.m_state.lineTimes = &on;
    TestLDLSegment hiding;
    hiding.m_hideLDL = true;
    hiding.m_hideClock = true;
    for (int i = 0; i < 64; ++i)
        hiding.UpdateShared(1.0 / 32.0);
    EXPECT_DOUBLE_EQ(Segment::GlobalTime, 2.0);
    EXPECT_EQ(LDLSegment::LDL.m_state.lineTimeIndex, 0);

    TestLDLSegment showing;
    showing.m_hideClock = true;
    showing.UpdateShared(1.0 / 32.0);
    EXPECT_EQ(LDLSegment::LDL.m_state.lineTimeIndex, 1);
    EXPECT_TRUE(LDLSegment::LDL.m_state.lineOn);
    LDLSegment::LDL.m_state.lineTimes = nullptr;
}

TEST_F(LDLSegmentTest, SetFlavorStoresFlavorAndLayout)
{
    Flavor flavor("K (1995-)");
    // SetFlavor stores both the pointer and the layout index. The test sets it back to 0 and null
    // afterwards because CurrentFlavor is static.
    LDLSegment::SetFlavor(2, &flavor);
    EXPECT_EQ(LDLSegment::CurrentFlavor, &flavor);
    EXPECT_EQ(LDLSegment::LDL.m_state.layout, 2);
    LDLSegment::SetFlavor(0, nullptr);
}

// Names are cut to 29 characters, and every byte after the text up to NameSize is zero. A flavor
// built from a name alone gives an empty list from ListOf over its line times.
TEST(FlavorName, CutToTwentyNineCharactersAndZeroFilled)
{
    const Flavor exact(std::string(29, 'x'));
    EXPECT_EQ(std::string(exact.m_name), std::string(29, 'x'));
    const Flavor longer(std::string(30, 'y'));
    EXPECT_EQ(std::string(longer.m_name), std::string(29, 'y'));
    const Flavor shortName("D (1991)");
    EXPECT_EQ(std::string(shortName.m_name), "D (1991)");
    for (size_t i = 8; i < Flavor::NameSize; ++i)
        EXPECT_EQ(shortName.m_name[i], '\0') << i;
    EXPECT_TRUE(Flavor::ListOf(shortName.m_ldlTimes, 4).empty());
}
