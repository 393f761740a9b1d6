// The shape loader over the built Data.000: both shape sets load on the
// loader thread with rising progress, the lookups find Des Moines and
// nothing at sea, "Retry" loads again over the same members, and a loader
// that fails hands its message to the main loop.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Simulator.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "support/ProgramRun.h"

using namespace std::chrono_literals;

namespace
{

constexpr auto LoadTimeout = 120s;
const glm::vec2 DesMoines{-93.6091f, 41.6005f};
const glm::vec2 AtSea{-60.0f, 30.0f};

class ShapeLoaderTest : public ::testing::Test
{
protected:
    ShapeLoaderTest() : simulator(".", "./zephra", ".", ".", Quorin::Audio::OutputMode::Manual)
    {
        LogMuted() = true;
        EXPECT_EQ(DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/"), "");
    }

    ~ShapeLoaderTest() override { LogMuted() = false; }

    // Starts the loader and watches its progress until it is done.
    std::vector<int32_t> LoadWatchingProgress()
    {
        std::vector<int32_t> seen;
        simulator.StartShapeLoader();
        const bool done = apptest::WaitFor(
            [&] {
                const int32_t progress = simulator.m_shapes.GetProgress();
                if (seen.empty() || seen.back() != progress)
                    seen.push_back(progress);
                return simulator.m_shapes.IsDone();
            },
            LoadTimeout);
        EXPECT_TRUE(done);
        return seen;
    }

    Simulator simulator;
};

} // namespace

TEST_F(ShapeLoaderTest, LoadsBothSetsAndFindsDesMoines)
{
    // Nothing is found before the loader is done.
    EXPECT_EQ(simulator.FindZone(DesMoines), nullptr);

    const std::vector<int32_t> progress = LoadWatchingProgress();
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1], progress[i]);
    EXPECT_EQ(simulator.m_shapes.GetProgress(), 100);
    EXPECT_TRUE(simulator.m_shapes.m_zonesLoaded) << simulator.m_shapes.m_zonesError;
    EXPECT_TRUE(simulator.m_shapes.m_countiesLoaded) << simulator.m_shapes.m_countiesError;
    EXPECT_EQ(simulator.m_shapes.m_zonesByLongitude.size(), simulator.m_shapes.m_zones.size());
    EXPECT_EQ(simulator.m_shapes.m_countiesByLatitude.size(), simulator.m_shapes.m_counties.size());

    const NWSZone* zone = simulator.FindZone(DesMoines);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->state, "IA");
    EXPECT_EQ(zone->number, "060");
    EXPECT_EQ(zone->forecastOffice, "DMX");
    const NWSZone* county = simulator.FindCounty(DesMoines);
    ASSERT_NE(county, nullptr);
    EXPECT_EQ(county->state, "IA");
    EXPECT_EQ(county->number, "153");
    EXPECT_TRUE(simulator.IsInZoneAndCounty(DesMoines));

    EXPECT_EQ(simulator.FindZone(AtSea), nullptr);
    EXPECT_EQ(simulator.FindCounty(AtSea), nullptr);
    EXPECT_FALSE(simulator.IsInZoneAndCounty(AtSea));

    // "Retry": the previous thread is joined and the lists are read again.
    const size_t zones = simulator.m_shapes.m_zones.size();
    LoadWatchingProgress();
    EXPECT_EQ(simulator.m_shapes.m_zones.size(), zones);
    EXPECT_NE(simulator.FindZone(DesMoines), nullptr);
}

TEST_F(ShapeLoaderTest, AFailingLoaderEndsTheProgramThroughTheMainLoop)
{
    DataManager::Close();
    ::testing::internal::CaptureStderr();
    simulator.StartShapeLoader();
    simulator.m_shapeLoader.join();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(simulator.m_shapes.IsDone());
    EXPECT_NE(errors.find("Exception occurred on thread Load shape DB\nexception reason: DataManager::GetData"),
              std::string::npos)
        << errors;
    try
    {
        simulator.CheckThreadException();
        FAIL() << "no exception";
    }
    catch (const std::exception& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("DataManager::GetData", 0), 0u) << error.what();
    }
}
