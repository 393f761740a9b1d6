// Test helper: the screens' shared settings pointed at a test's own locale
// and profile, and the data sets a screen asks the download thread for.
#pragma once

#include <gtest/gtest.h>

#include "locations/ConfigData.h"
#include "locations/ProfileData.h"
#include "presentation/Segment.h"

namespace SegmentsTest
{

// The lower display line's four data sets, which every screen that shows
// the line collects.
inline DataSetCollection LineData(ConfigData& config)
{
    return {&config.m_ccPrimary.m_report, &config.m_ccPrimary.m_precip, &config.m_ccBackup.m_report,
            &config.m_ccBackup.m_precip};
}

// What a screen collects while the shared settings point at the locale.
inline DataSetCollection CollectedData(Segment& screen, ConfigData& config)
{
    ConfigData* const before = Segment::Config;
    Segment::Config = &config;
    DataSetCollection data;
    screen.CollectData(data);
    Segment::Config = before;
    return data;
}

// A test whose screens read the fixture's own locale and profile.
class ScreenDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Segment::Config = &m_config;
        Segment::Profile = &m_profile;
    }

    void TearDown() override
    {
        Segment::Config = nullptr;
        Segment::Profile = nullptr;
    }

    DataSetCollection LineData() { return SegmentsTest::LineData(m_config); }

    ConfigData m_config;
    ProfileData m_profile;
};

} // namespace SegmentsTest
