// The moon phase database that the build converts from assets/db/ with
// zephra-dbconvert, read back through the program's own loader, and the
// converter's reading of the phase list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "DbConvert.h"
#include "foundation/MoonData.h"

namespace
{

using namespace std::chrono;
using TimePoint = system_clock::time_point;

// The converted file the build writes, read directly rather than through the archive.
const std::string GeneratedMoon = ZEPHRA_GENERATED_ASSETS_DIR "/DB/moon";

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TimePoint Utc(int year, unsigned month, unsigned day, int hour, int minute)
{
    // Builds midnight of the date from sys_days and adds the hours and minutes. For example,
    // Utc(2000, 1, 6, 18, 14) is 18:14 UTC on 6 January 2000.
    return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute);
}

class GeneratedMoonDb : public ::testing::Test
{
protected:
    // Runs once for the whole fixture, so every test below reads the same s_moon.
    static void SetUpTestSuite()
    {
        const std::vector<uint8_t> bytes = ReadFile(GeneratedMoon);
        ASSERT_FALSE(bytes.empty()) << GeneratedMoon << " is missing";
        // The first byte is the portable archive's byte-order flag; 1 means little-endian, as the
        // loader expects.
        ASSERT_EQ(bytes[0], 1) << "not a little-endian portable binary archive";
        LoadMoonData(bytes.data(), bytes.size(), s_moon);
    }

    // Static so the file is parsed once, not once per test.
    static MoonData s_moon;
};

MoonData GeneratedMoonDb::s_moon;

TEST_F(GeneratedMoonDb, CoversNineteenNinetyToTwentyOneHundredInOrder)
{
    const std::vector<MoonPhase>& phases = s_moon.GetPhases();
    // About 12.37 lunations a year at four phases each is roughly 49.5 phases a year, so 1990 to
    // 2100 gives about 5490; 5400 leaves a margin.
    ASSERT_GT(phases.size(), 5400u);
    EXPECT_EQ(year_month_day(floor<days>(phases.front().time)).year(), std::chrono::year(1990));
    EXPECT_EQ(year_month_day(floor<days>(phases.back().time)).year(), std::chrono::year(2100));
    for (size_t i = 1; i < phases.size(); ++i)
    {
        ASSERT_LT(phases[i - 1].time, phases[i].time) << "phase " << i;
        // Phases cycle 0, 1, 2, 3 and back to 0, so each must be its predecessor plus one, modulo
        // 4.
        ASSERT_EQ(phases[i].phase, (phases[i - 1].phase + 1) % 4) << "phase " << i;
        // Quarters of a lunation lie about 7.4 days apart (5.9 to 8.6 days).
        const auto gap = phases[i].time - phases[i - 1].time;
        ASSERT_GT(gap, hours(24 * 5)) << "phase " << i;
        ASSERT_LT(gap, hours(24 * 9)) << "phase " << i;
    }
}

TEST_F(GeneratedMoonDb, GivesFourPhasesAfterToday)
{
    const TimePoint now = system_clock::now();
    // This test depends on the wall clock, so it holds only while the data reaches past today.
    const std::vector<MoonPhase> next = s_moon.GetNextPhases();
    ASSERT_EQ(next.size(), 4u);
    // With phases still ahead of now, no refresh is wanted.
    EXPECT_FALSE(s_moon.NeedsUpdate());
    EXPECT_GT(next.front().time, now);
    // The nine-day limit matches the largest gap allowed between consecutive phases above.
    EXPECT_LT(next.front().time, now + hours(24 * 9));
}

TEST_F(GeneratedMoonDb, MatchesPublishedPhaseTimes)
{
    struct Known
    {
        TimePoint time;
        uint8_t phase;
        const char* what;
    };
    const Known known[] = {
        {Utc(2000, 1, 6, 18, 14), 0, "New moon of 2000 Jan 6"},
        {Utc(2000, 1, 21, 4, 40), 2, "Full moon of the lunar eclipse of 2000 Jan 21"},
        {Utc(2015, 9, 28, 2, 50), 2, "Full moon of the lunar eclipse of 2015 Sep 28"},
        {Utc(2017, 8, 21, 18, 30), 0, "New moon of the solar eclipse of 2017 Aug 21"},
        {Utc(2024, 4, 8, 18, 21), 0, "New moon of the solar eclipse of 2024 Apr 8"},
    };
    for (const Known& k : known)
    {
        // The phase that follows an instant ten hours earlier.
        const std::vector<MoonPhase> next = s_moon.GetNextPhases(k.time - hours(10));
        ASSERT_FALSE(next.empty()) << k.what;
        EXPECT_EQ(next.front().phase, k.phase) << k.what;
        const auto off = duration_cast<seconds>(next.front().time - k.time).count();
        // Allows two minutes either way from the published time.
        EXPECT_LE(std::abs(off), 120) << k.what << ": " << off << " s off";
    }
}

TEST(DbConvertMoon, ReadsTheTextFormat)
{
    MoonData moon;
    const OpResult read = DbConvert::ParseMoonPhases(
        "time,phase\n2017-03-05 11:32:06,1\r\n2017-03-12 14:53:49,2\n\n2017-03-20 15:58:00,3\n", "test", moon);
    ASSERT_TRUE(read.success) << read.errorText;
    ASSERT_EQ(moon.GetPhases().size(), 3u);
    EXPECT_EQ(moon.GetPhases()[0].phase, 1);
    // Seconds are kept: 14:53:49, not just the minute.
    EXPECT_EQ(moon.GetPhases()[1].time, Utc(2017, 3, 12, 14, 53) + seconds(49));
    EXPECT_EQ(moon.GetPhases()[2].phase, 3);
}

TEST(DbConvertMoon, RefusesBadLines)
{
    struct Case
    {
        const char* text;
        const char* expected;   // part of the error text
    };
    const Case cases[] = {
        {"", "empty"},
        {"time,phase\n", "no phases"},
        {"when,what\n2017-03-05 11:32:06,1\n", "line 1"},
        {"time,phase\n2017-02-30 11:32:06,1\n", "line 2"},        // no such day
        {"time,phase\n2017-03-05 24:00:00,1\n", "line 2"},        // no such hour
        {"time,phase\n2017-03-05T11:32:06,1\n", "line 2"},
        {"time,phase\n2017-03-05 11:32:06,4\n", "line 2"},        // no such phase
        {"time,phase\n2017-03-05 11:32:06,\n", "line 2"},
        {"time,phase\n2017-03-05 11:32:06,1\n2017-03-05 11:32:06,2\n", "line 3"},   // same time
        {"time,phase\n2017-03-05 11:32:06,1\n2017-03-12 14:53:49,3\n", "line 3"},   // phase skipped
    };
    for (const Case& c : cases)
    {
        MoonData moon;
        const OpResult read = DbConvert::ParseMoonPhases(c.text, "test", moon);
        EXPECT_FALSE(read.success) << c.text;
        EXPECT_NE(read.errorText.find(c.expected), std::string::npos) << c.text << " -> " << read.errorText;
        // A refused text leaves no phases behind, not even the ones read before the bad line.
        EXPECT_TRUE(moon.GetPhases().empty()) << c.text;
    }
}

TEST(DbConvertMoon, ConvertsToWhatTheProgramLoads)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zephra-dbconvert-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream csv(dir / "moon.csv");
        csv << "time,phase\n2030-01-04 03:49:00,0\n2030-01-11 14:06:00,1\n";
    }
    // The DB subfolder does not exist yet, so a success here means the conversion creates it.
    const OpResult converted = DbConvert::ConvertMoon((dir / "moon.csv").string(), (dir / "DB" / "moon").string());
    ASSERT_TRUE(converted.success) << converted.errorText;
    const std::vector<uint8_t> bytes = ReadFile((dir / "DB" / "moon").string());
    MoonData moon;
    LoadMoonData(bytes.data(), bytes.size(), moon);
    ASSERT_EQ(moon.GetPhases().size(), 2u);
    EXPECT_EQ(moon.GetPhases()[1].time, Utc(2030, 1, 11, 14, 6));
    EXPECT_EQ(moon.GetPhases()[1].phase, 1);
    // The conversion leaves no ".part" file behind once it succeeds.
    EXPECT_FALSE(std::filesystem::exists(dir / "DB" / "moon.part"));

    // A bad source leaves no output behind.
    {
        std::ofstream csv(dir / "bad.csv");
        // Phase 7 lies outside 0 to 3, so the whole file is refused.
        csv << "time,phase\n2030-01-04 03:49:00,7\n";
    }
    EXPECT_FALSE(DbConvert::ConvertMoon((dir / "bad.csv").string(), (dir / "bad").string()).success);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
    // Skipped when an ASSERT above ends the test early, which leaves the folder behind.
    std::filesystem::remove_all(dir);
}

} // namespace
