#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <date/date.h>

#include "foundation/DataManager.h"
#include "foundation/DateTime.h"
#include "foundation/MoonData.h"

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

namespace
{

TimePoint At(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0)
{
    return date::sys_days{date::year{year} / date::month{month} / date::day{day}} +
           std::chrono::hours{hour} + std::chrono::minutes{minute} + std::chrono::seconds{second};
}

// Phases a week apart from the start: New, First, Full, Last, New, ...
MoonData WeeklyPhases(TimePoint start, int count)
{
    std::vector<MoonPhase> phases;
    for (int i = 0; i < count; ++i)
        phases.push_back({static_cast<uint8_t>(i % 4), start + std::chrono::days{7 * i}});
    return MoonData(std::move(phases));
}

// The stored form of two phases: a full moon at 2017-03-12 03:00:00 and a
// last quarter at 2017-03-20 15:58:05 (UTC).
const std::vector<uint8_t> TwoPhaseBytes = {
    0x01,                                           // little-endian archive
    0x00, 0x00, 0x00, 0x00,                         // MoonData class version
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // count
    0x00, 0x00, 0x00, 0x00,                         // MoonPhase class version
    0x02,                                           // Full
    0x00, 0x00, 0x00, 0x00,                         // time point class version
    0x01, 0x00, 0x00, 0x00,                         // DateTime class version
    0x0C, 0x03, 0xE1, 0x07, 0x03, 0x00, 0x00,       // 12 Mar 2017 03:00:00
    0x03,                                           // Last
    0x14, 0x03, 0xE1, 0x07, 0x0F, 0x3A, 0x05,       // 20 Mar 2017 15:58:05
};

} // namespace

TEST(MoonData, StartsEmpty)
{
    const MoonData data;
    EXPECT_TRUE(data.GetPhases().empty());
    EXPECT_TRUE(data.GetNextPhases().empty());
    EXPECT_TRUE(data.NeedsUpdate());
}

TEST(MoonData, ReadsTheStoredForm)
{
    MoonData data;
    LoadMoonData(TwoPhaseBytes.data(), TwoPhaseBytes.size(), data);
    const std::vector<MoonPhase> expected = {
        {2, At(2017, 3, 12, 3)},
        {3, At(2017, 3, 20, 15, 58, 5)},
    };
    EXPECT_EQ(data.GetPhases(), expected);
}

TEST(MoonData, WritesTheStoredForm)
{
    const MoonData data({{2, At(2017, 3, 12, 3)}, {3, At(2017, 3, 20, 15, 58, 5)}});
    EXPECT_EQ(SaveMoonData(data), TwoPhaseBytes);
}

TEST(MoonData, RoundTripKeepsWholeSeconds)
{
    MoonData original = WeeklyPhases(At(2017, 1, 5, 19, 47, 12) + 700ms, 9);
    MoonData loaded({{1, At(1999, 1, 1)}}); // replaced by the load
    const std::vector<uint8_t> bytes = SaveMoonData(original);
    // header, two versions and count, then 8 bytes per phase and three more versions
    EXPECT_EQ(bytes.size(), 1u + 4 + 8 + 9 * 8 + 3 * 4);
    LoadMoonData(bytes.data(), bytes.size(), loaded);

    ASSERT_EQ(loaded.GetPhases().size(), 9u);
    for (size_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.GetPhases()[i].phase, original.GetPhases()[i].phase);
        EXPECT_EQ(loaded.GetPhases()[i].time, original.GetPhases()[i].time - 700ms);
    }

    MoonData empty({{0, At(2017, 1, 1)}});
    const std::vector<uint8_t> none = SaveMoonData(MoonData());
    LoadMoonData(none.data(), none.size(), empty);
    EXPECT_TRUE(empty.GetPhases().empty());
}

TEST(MoonData, TruncatedBytesThrow)
{
    MoonData data;
    const std::vector<uint8_t> cut(TwoPhaseBytes.begin(), TwoPhaseBytes.end() - 3);
    EXPECT_THROW(LoadMoonData(cut.data(), cut.size(), data), cereal::Exception);
}

TEST(MoonData, CountPastTheBytesThrowsWithoutAskingForItsMemory)
{
    // Two phases stored, but a count of 2^40: the read fails on the missing
    // third phase, not on making room for them all.
    std::vector<uint8_t> bytes = TwoPhaseBytes;
    bytes[5] = 0x00;
    bytes[10] = 0x01;
    MoonData data;
    EXPECT_THROW(LoadMoonData(bytes.data(), bytes.size(), data), cereal::Exception);
}

TEST(MoonData, NextPhasesAreStrictlyLaterThanNow)
{
    const TimePoint start = At(2017, 3, 5);
    const MoonData data = WeeklyPhases(start, 10); // times start + 0..9 weeks
    auto phaseTimes = [](const std::vector<MoonPhase>& phases) {
        std::vector<TimePoint> times;
        for (const MoonPhase& p : phases)
            times.push_back(p.time);
        return times;
    };
    auto week = [&](int i) { return start + std::chrono::days{7 * i}; };

    struct Case
    {
        const char* what;
        TimePoint now;
        std::vector<TimePoint> expected;
        bool needsUpdate;
    };
    const std::vector<Case> cases = {
        {"before the list", start - 1s, {week(0), week(1), week(2), week(3)}, false},
        {"exactly on the first phase", week(0), {week(1), week(2), week(3), week(4)}, false},
        {"just after a phase", week(2) + 1ns, {week(3), week(4), week(5), week(6)}, false},
        {"just before a phase", week(2) - 1ns, {week(2), week(3), week(4), week(5)}, false},
        {"four left", week(5), {week(6), week(7), week(8), week(9)}, false},
        {"three left", week(6), {week(7), week(8), week(9)}, true},
        {"on the last phase", week(9), {}, true},
        {"after the list", week(20), {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(phaseTimes(data.GetNextPhases(c.now)), c.expected);
        EXPECT_EQ(data.NeedsUpdate(c.now), c.needsUpdate);
    }

    // The phases come back whole, in order.
    const std::vector<MoonPhase> next = data.GetNextPhases(week(0));
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[0].phase, 1);
    EXPECT_EQ(next[3].phase, 0);
}

TEST(MoonData, WithoutArgumentsUsesTheSystemClock)
{
    const TimePoint now = std::chrono::system_clock::now();
    const MoonData data({{0, now - 48h}, {1, now - 1h}, {2, now + 1h}, {3, now + 200h},
                         {0, now + 400h}, {1, now + 600h}});
    const std::vector<MoonPhase> next = data.GetNextPhases();
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next.front().phase, 2);
    EXPECT_FALSE(data.NeedsUpdate());

    const MoonData shortList({{0, now - 1h}, {1, now + 1h}, {2, now + 2h}, {3, now + 3h}});
    EXPECT_EQ(shortList.GetNextPhases().size(), 3u);
    EXPECT_TRUE(shortList.NeedsUpdate());
}

TEST(MoonData, PhaseNames)
{
    EXPECT_EQ(MoonData::GetPhaseName({0, {}}), "New");
    EXPECT_EQ(MoonData::GetPhaseName({1, {}}), "First");
    EXPECT_EQ(MoonData::GetPhaseName({2, {}}), "Full");
    EXPECT_EQ(MoonData::GetPhaseName({3, {}}), "Last");
    EXPECT_THROW(MoonData::GetPhaseName({4, {}}), std::out_of_range);
    EXPECT_THROW(MoonData::GetPhaseName({255, {}}), std::out_of_range);
}

class MoonDateLabel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The committed North American rules, as the archive would provide them.
        SetTZDBStreamProvider([](const std::string& name) -> std::shared_ptr<std::istream> {
            return std::make_shared<std::ifstream>(std::string(ZEPHRA_SOURCE_DIR) + "/assets/db/" + name);
        });
    }

    void TearDown() override { SetLocalZoneNameForTesting(""); }
};

TEST_F(MoonDateLabel, ShowsTheDateInTheZone)
{
    struct Case
    {
        TimePoint time;
        const char* zone;
        const char* label;
    };
    const std::vector<Case> cases = {
        // 03:00 UTC is still the evening before in Chicago (CST, UTC-6).
        {At(2017, 3, 12, 3), "America/Chicago", "Mar 11"},
        {At(2017, 3, 12, 6), "America/Chicago", "Mar 12"},
        // No leading zero on the day.
        {At(2017, 1, 5, 18), "America/New_York", "Jan 5"},
        // Summer time: 04:30 UTC is 23:30 CDT the day before, 00:30 EDT the same day.
        {At(2017, 7, 1, 4, 30), "America/Chicago", "Jun 30"},
        {At(2017, 7, 1, 4, 30), "America/New_York", "Jul 1"},
        // A late December phase falls in the previous year in Los Angeles.
        {At(2018, 1, 1, 2), "America/Los_Angeles", "Dec 31"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MoonData::GetDateLabel({2, c.time}, c.zone), c.label);
    }
}

TEST_F(MoonDateLabel, EmptyZoneMeansTheLocalZone)
{
    // 06:00 UTC is 23:00 MST the day before in Denver, 01:00 EST in New York.
    SetLocalZoneNameForTesting("America/Denver");
    EXPECT_EQ(MoonData::GetDateLabel({0, At(2017, 3, 12, 6)}, ""), "Mar 11");
    SetLocalZoneNameForTesting("America/New_York");
    EXPECT_EQ(MoonData::GetDateLabel({0, At(2017, 3, 12, 6)}, ""), "Mar 12");
}

#ifdef ZEPHRA_RUNTIME_DIR
namespace
{

// The Moon's elongation east of the Sun in degrees (0 to below 360) at a UTC
// instant, from the leading terms of the Moon's and the Sun's longitudes in
// their usual series: good to a few hundredths of a degree, a minute or two
// of the Moon's motion.
double Elongation(TimePoint utc)
{
    // Terrestrial time runs about 69 s ahead of UTC in these decades.
    const double seconds = std::chrono::duration<double>(utc.time_since_epoch()).count() + 69.0;
    const double t = (seconds / 86400.0 + 2440587.5 - 2451545.0) / 36525.0;
    const auto rad = [](double degrees) { return degrees * M_PI / 180.0; };
    const double meanLongitude = 218.3164477 + 481267.88123421 * t - 0.0015786 * t * t;
    const double elongation = 297.8501921 + 445267.1114034 * t - 0.0018819 * t * t;
    const double sunAnomaly = 357.5291092 + 35999.0502909 * t - 0.0001536 * t * t;
    const double moonAnomaly = 134.9633964 + 477198.8675055 * t + 0.0087414 * t * t;
    const double latitudeArgument = 93.2720950 + 483202.0175233 * t - 0.0036539 * t * t;
    const double e = 1.0 - 0.002516 * t - 0.0000074 * t * t;

    // Multiples of D, M, M' and F, and the coefficient in millionths of a degree.
    struct Term
    {
        int d, m, mp, f;
        double coefficient;
    };
    static const Term terms[] = {
        {0, 0, 1, 0, 6288774},  {2, 0, -1, 0, 1274027}, {2, 0, 0, 0, 658314},   {0, 0, 2, 0, 213618},
        {0, 1, 0, 0, -185116},  {0, 0, 0, 2, -114332},  {2, 0, -2, 0, 58793},   {2, -1, -1, 0, 57066},
        {2, 0, 1, 0, 53322},    {2, -1, 0, 0, 45758},   {0, 1, -1, 0, -40923},  {1, 0, 0, 0, -34720},
        {0, 1, 1, 0, -30383},   {2, 0, 0, -2, 15327},   {0, 0, 1, 2, -12528},   {0, 0, 1, -2, 10980},
        {4, 0, -1, 0, 10675},   {0, 0, 3, 0, 10034},    {4, 0, -2, 0, 8548},    {2, 1, -1, 0, -7888},
        {2, 1, 0, 0, -6766},    {1, 0, -1, 0, -5163},   {1, 1, 0, 0, 4987},     {2, -1, 1, 0, 4036},
        {2, 0, 2, 0, 3994},     {4, 0, 0, 0, 3861},     {2, 0, -3, 0, 3665},    {0, 1, -2, 0, -2689},
        {2, 0, -1, 2, -2602},   {2, -1, -2, 0, 2390},   {1, 0, 1, 0, -2348},    {2, -2, 0, 0, 2236},
        {0, 1, 2, 0, -2120},    {0, 2, 0, 0, -2069},    {2, -2, -1, 0, 2048},   {2, 0, 1, -2, -1773},
        {2, 0, 0, 2, -1595},    {4, -1, -1, 0, 1215},   {0, 0, 2, 2, -1110},    {3, 0, -1, 0, -892},
        {2, 1, 1, 0, -810},     {4, -1, -2, 0, 759},    {0, 2, -1, 0, -713},    {2, 2, -1, 0, -700},
        {2, 1, -2, 0, 691},     {2, -1, 0, -2, 596},    {4, 0, 1, 0, 549},      {0, 0, 4, 0, 537},
        {4, -1, 0, 0, 520},     {1, 0, -2, 0, -487},
    };
    double sum = 0.0;
    for (const Term& term : terms)
        sum += term.coefficient * std::pow(e, std::abs(term.m)) *
               std::sin(rad(term.d * elongation + term.m * sunAnomaly + term.mp * moonAnomaly +
                            term.f * latitudeArgument));
    // Venus, Jupiter and the Earth's flattening.
    sum += 3958 * std::sin(rad(119.75 + 131.849 * t)) + 1962 * std::sin(rad(meanLongitude - latitudeArgument)) +
           318 * std::sin(rad(53.09 + 479264.290 * t));
    const double moon = meanLongitude + sum / 1e6;

    const double sunCentre = (1.914602 - 0.004817 * t) * std::sin(rad(sunAnomaly)) +
                             (0.019993 - 0.000101 * t) * std::sin(rad(2 * sunAnomaly)) +
                             0.000289 * std::sin(rad(3 * sunAnomaly));
    // Aberration moves the Sun back 20.5"; nutation moves both alike.
    const double sun = 280.46646 + 36000.76983 * t + 0.0003032 * t * t + sunCentre - 0.00569;
    return std::fmod(std::fmod(moon - sun, 360.0) + 360.0, 360.0);
}

} // namespace

// The phases that the build packs into Data.000, read the way the program
// reads them at start-up, against the Moon's own elongation from 1990 to 2040.
TEST(ShippedMoonPhases, EachPhaseAtItsElongationNoneSkippedOrRepeated)
{
    ASSERT_EQ(DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/"), "");
    MoonData moon;
    {
        const SharedBytes bytes = DataManager::GetData("DB/moon");
        LoadMoonData(bytes->data(), bytes->size(), moon);
    }
    DataManager::Close();

    size_t checked = 0;
    const MoonPhase* before = nullptr;
    for (const MoonPhase& phase : moon.GetPhases())
    {
        if (phase.time >= At(2041, 1, 1))
            break;
        SCOPED_TRACE(DateTime(phase.time).ToString() + " phase " + std::to_string(phase.phase));
        // Three minutes of the Moon's motion relative to the Sun.
        const double offset = std::remainder(Elongation(phase.time) - 90.0 * phase.phase, 360.0);
        EXPECT_LT(std::abs(offset), 0.025);
        if (before != nullptr)
        {
            EXPECT_EQ(phase.phase, (before->phase + 1) % 4);
            // A quarter of a lunation lasts from 6.5 to 8.3 days.
            EXPECT_GT(phase.time - before->time, 6 * 24h);
            EXPECT_LT(phase.time - before->time, 9 * 24h);
        }
        before = &phase;
        ++checked;
    }
    // 51 years of about 49.5 phases, from the first of 1990 on.
    EXPECT_EQ(DateTime(moon.GetPhases().front().time).year, 1990);
    EXPECT_GT(checked, 2500u);
    EXPECT_LT(checked, 2540u);
}
#endif
