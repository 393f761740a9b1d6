// The time-zone database built from assets/db/northamerica through the stream
// provider, checked against the C library reading zoneinfo that zic compiled
// from that same text (so the parser is checked, whatever release of tzdata
// the machine has), and the local zone with its fall-back to the system's
// own offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <date/tz.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/DateTime.h"
#include "foundation/Log.h"

using namespace std::chrono_literals;
using TimePoint = DateTime::TimePoint;

namespace
{

const std::string SourcePath = std::string(ZEPHRA_SOURCE_DIR) + "/assets/db/northamerica";

// zoneinfo compiled by zic (the C library's own compiler, in libc-bin) from
// the database's source text into a temporary folder, once per test program
// and removed at its end; empty when zic failed. The machine's zoneinfo is
// another release of tzdata as soon as Debian updates it.
class CompiledZoneinfo
{
public:
    static const std::string& Folder()
    {
        static const CompiledZoneinfo compiled;
        return compiled.m_folder;
    }

private:
    CompiledZoneinfo()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zephra-zic-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_made = pattern;
        // A user's PATH has no sbin folder.
        std::string zic = "/usr/sbin/zic";
        if (access(zic.c_str(), X_OK) != 0)
            zic = "zic";
        std::string folder = pattern;
        std::string source = SourcePath;
        char* argv[] = {zic.data(), const_cast<char*>("-d"), folder.data(), source.data(), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, zic.c_str(), nullptr, nullptr, argv, environ) == 0 &&
            waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            m_folder = pattern;
    }
    ~CompiledZoneinfo()
    {
        if (!m_made.empty())
            std::filesystem::remove_all(m_made);
    }

    std::string m_made;
    std::string m_folder;
};

// The compiled file of a zone or link, by its path: the C library then reads
// it whatever TZ or TZDIR named before.
std::string CompiledZone(const std::string& name)
{
    return CompiledZoneinfo::Folder() + "/" + name;
}

TimePoint Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return DateTime(static_cast<int16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                    static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                    static_cast<uint8_t>(second))
        .timePoint;
}

// Sets TZ for the C library and restores the old value on destruction.
class ScopedTZ
{
public:
    explicit ScopedTZ(const char* value)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old, m_hadOld = true;
        if (value)
            setenv("TZ", value, 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ~ScopedTZ()
    {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_hadOld = false;
};

// The C library's UTC offset at a UTC second, for the zone in TZ.
long LibcOffset(int64_t utcSeconds)
{
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

long OffsetOf(const DateTime& wallClock, TimePoint utc)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(wallClock.timePoint - utc).count());
}

int CountLogLines(const std::string& text)
{
    const std::vector<std::string> lines = LogMemoryLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

class TimeZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTZDBStreamProvider([](const std::string& name) -> std::shared_ptr<std::istream> {
            if (name != "northamerica")
                return nullptr;
            return std::make_shared<std::ifstream>(SourcePath);
        });
        SetLocalZoneNameForTesting("");
    }
    void TearDown() override { SetLocalZoneNameForTesting(""); }
};

} // namespace

TEST_F(TimeZone, DatabaseHoldsOnlyTheNorthAmericanSource)
{
    const date::tzdb& db = date::get_tzdb();
    EXPECT_EQ(db.version, "2017a");
    EXPECT_TRUE(db.leap_seconds.empty());
    EXPECT_NO_THROW(db.locate_zone("America/New_York"));
    EXPECT_NO_THROW(db.locate_zone("US/Eastern"));
    EXPECT_NO_THROW(db.locate_zone("Pacific/Honolulu"));
    EXPECT_NO_THROW(db.locate_zone("EST5EDT"));
    EXPECT_THROW(db.locate_zone("Europe/Paris"), std::runtime_error);
    EXPECT_THROW(db.locate_zone("Etc/UTC"), std::runtime_error);
    EXPECT_THROW(db.locate_zone("America/Sao_Paulo"), std::runtime_error);
}

TEST_F(TimeZone, ToZoneShiftsByTheOffsetInForce)
{
    struct Case
    {
        const char* zone;
        TimePoint utc;
        const char* wallClock;
    };
    const Case cases[] = {
        {"America/Chicago", Utc(2017, 3, 12, 3), "2017-03-11 21:00:00"},
        {"America/Chicago", Utc(2017, 3, 12, 7, 59, 59), "2017-03-12 01:59:59"},  // last CST second
        {"America/Chicago", Utc(2017, 3, 12, 8), "2017-03-12 03:00:00"},          // first CDT second
        {"America/New_York", Utc(2017, 11, 5, 5, 59, 59), "2017-11-05 01:59:59"}, // last EDT second
        {"America/New_York", Utc(2017, 11, 5, 6), "2017-11-05 01:00:00"},         // first EST second
        {"US/Eastern", Utc(2017, 7, 4, 16), "2017-07-04 12:00:00"},
        {"America/Denver", Utc(2020, 1, 1), "2019-12-31 17:00:00"},
        {"America/Phoenix", Utc(2021, 7, 1, 12), "2021-07-01 05:00:00"},         // no DST
        {"America/Los_Angeles", Utc(2024, 3, 10, 10), "2024-03-10 03:00:00"},
        {"America/Anchorage", Utc(2022, 6, 21, 12), "2022-06-21 04:00:00"},
        {"Pacific/Honolulu", Utc(2026, 1, 1), "2025-12-31 14:00:00"},
        {"America/Indiana/Indianapolis", Utc(2018, 8, 1), "2018-07-31 20:00:00"},
        {"America/St_Johns", Utc(2019, 1, 1), "2018-12-31 20:30:00"},
        // Rules of tzdata 2026: Cuba keeps daylight time through the winter
        // of 2026, Alberta keeps its summer offset from November 2026.
        {"America/Havana", Utc(2026, 11, 15, 12), "2026-11-15 08:00:00"},
        {"America/Edmonton", Utc(2026, 12, 1, 12), "2026-12-01 06:00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zone);
        const DateTime wall = DateTime(c.utc).ToZone(c.zone);
        EXPECT_EQ(wall.ToString(), c.wallClock);
    }
}

TEST_F(TimeZone, UnknownZoneNameThrows)
{
    EXPECT_THROW(DateTime(Utc(2017, 1, 1)).ToZone("Europe/Paris"), std::runtime_error);
    EXPECT_THROW(DateTime::NowInZone("Nowhere/Special"), std::runtime_error);
}

// Every hour of 2017 to 2026 and every change of offset to the second, for the
// zones the program shows most, against the C library's reading of the same
// rules compiled by zic.
TEST_F(TimeZone, OffsetsMatchZoneinfoCompiledFromTheSameText2017To2026)
{
    ASSERT_FALSE(CompiledZoneinfo::Folder().empty()) << "zic could not compile " << SourcePath;
    const char* zones[] = {
        "America/New_York", "America/Chicago", "America/Denver", "America/Phoenix",
        "America/Los_Angeles", "America/Anchorage", "Pacific/Honolulu",
        "America/Indiana/Indianapolis", "America/Halifax", "America/Mexico_City",
        "America/Havana", "US/Central",
    };
    const int64_t begin = Utc(2017, 1, 1).time_since_epoch() / 1s;
    const int64_t end = Utc(2027, 1, 1).time_since_epoch() / 1s;
    for (const char* zone : zones)
    {
        SCOPED_TRACE(zone);
        ScopedTZ tz(CompiledZone(zone).c_str());
        int failures = 0;
        int changes = 0;
        auto check = [&](int64_t t) {
            const TimePoint utc = TimePoint(std::chrono::seconds(t));
            const long ours = OffsetOf(DateTime(utc).ToZone(zone), utc);
            const long theirs = LibcOffset(t);
            if (ours != theirs && failures++ < 5)
                ADD_FAILURE() << "at " << DateTime(utc).ToString() << " UTC: " << ours << " s, libc "
                              << theirs << " s";
        };
        long previous = LibcOffset(begin);
        for (int64_t t = begin; t < end; t += 3600)
        {
            check(t);
            const long now = LibcOffset(t);
            if (now != previous)
            {
                // Find the first second of the new offset and check both sides.
                int64_t lo = t - 3600, hi = t;
                while (hi - lo > 1)
                {
                    const int64_t mid = lo + (hi - lo) / 2;
                    (LibcOffset(mid) == previous ? lo : hi) = mid;
                }
                check(hi - 1);
                check(hi);
                ++changes;
                previous = now;
            }
        }
        if (std::string(zone) == "America/Phoenix" || std::string(zone) == "Pacific/Honolulu")
            EXPECT_EQ(changes, 0);
        else if (std::string(zone) == "America/Mexico_City")
            EXPECT_EQ(changes, 12); // no DST after October 2022
        else if (std::string(zone) == "America/Havana")
            EXPECT_EQ(changes, 19); // DST from March 2026 on into 2027
        else
            EXPECT_EQ(changes, 20);
    }
}

// Every zone and link of the database against the zoneinfo that zic compiled
// from the same text, 1970 to 2040: the UTC offset that the clock shows,
// whether daylight saving is in force and the abbreviation. Both sides of
// every change are checked, the database's own and the C library's (found by
// a weekly sweep), and random instants in between.
TEST_F(TimeZone, EveryZoneAndLinkMatchesZoneinfoCompiledFromTheSameText1970To2040)
{
    ASSERT_FALSE(CompiledZoneinfo::Folder().empty()) << "zic could not compile " << SourcePath;
    struct State
    {
        long offset;
        bool daylight;
        std::string abbreviation;
        bool operator==(const State&) const = default;
    };
    auto system = [](int64_t t) {
        const std::time_t when = static_cast<std::time_t>(t);
        std::tm tm{};
        localtime_r(&when, &tm);
        return State{tm.tm_gmtoff, tm.tm_isdst > 0, tm.tm_zone != nullptr ? tm.tm_zone : ""};
    };
    auto sys = [](int64_t t) { return date::sys_seconds(std::chrono::seconds(t)); };

    const date::tzdb& db = date::get_tzdb();
    std::vector<std::string> names;
    for (const date::time_zone& zone : db.zones)
        names.push_back(zone.name());
    for (const date::time_zone_link& link : db.links)
        names.push_back(link.name());
    ASSERT_GT(names.size(), 140u);

    const int64_t begin = Utc(1970, 1, 1).time_since_epoch() / 1s;
    const int64_t end = Utc(2041, 1, 1).time_since_epoch() / 1s;
    const int64_t week = 7 * 86400;
    std::mt19937_64 random(1970);
    std::uniform_int_distribution<int64_t> instant(begin, end - 1);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string path = CompiledZone(name);
        ASSERT_TRUE(std::ifstream(path).good()) << "zic made no zone file " << path;
        ScopedTZ tz(path.c_str());
        const date::time_zone* zone = db.locate_zone(name);
        int failures = 0;
        auto check = [&](int64_t t) {
            const TimePoint utc = TimePoint(std::chrono::seconds(t));
            const date::sys_info info = zone->get_info(sys(t));
            const State ours{OffsetOf(DateTime(utc).ToZone(name), utc), info.save != 0min, info.abbrev};
            const State theirs = system(t);
            if (!(ours == theirs) && failures++ < 3)
                ADD_FAILURE() << "at " << DateTime(utc).ToString() << " UTC: " << ours.offset << " s "
                              << ours.abbreviation << (ours.daylight ? " (DST)" : "") << ", system "
                              << theirs.offset << " s " << theirs.abbreviation
                              << (theirs.daylight ? " (DST)" : "");
        };
        for (date::sys_info info = zone->get_info(sys(begin)); info.end < sys(end);
             info = zone->get_info(info.end))
        {
            const int64_t change = info.end.time_since_epoch() / 1s;
            check(change - 1);
            check(change);
        }
        State previous = system(begin);
        for (int64_t t = begin; t < end; t += week)
        {
            check(t);
            const State now = system(t);
            if (now == previous)
                continue;
            int64_t lo = t - week, hi = t;
            while (hi - lo > 1)
            {
                const int64_t mid = lo + (hi - lo) / 2;
                (system(mid) == previous ? lo : hi) = mid;
            }
            check(hi - 1);
            check(hi);
            previous = now;
        }
        for (int i = 0; i < 1000; ++i)
            check(instant(random));
    }
}

TEST_F(TimeZone, NowInZone)
{
    ScopedTZ tz("America/Denver");
    const TimePoint before = std::chrono::system_clock::now();
    const DateTime wall = DateTime::NowInZone("America/Denver");
    const TimePoint after = std::chrono::system_clock::now();
    const auto offset = std::chrono::seconds(LibcOffset(std::chrono::floor<std::chrono::seconds>(before).time_since_epoch() / 1s));
    EXPECT_GE(wall.timePoint, before + offset);
    EXPECT_LE(wall.timePoint, after + offset);
    EXPECT_TRUE(offset == -7h || offset == -6h);

    // An empty name is the local zone.
    SetLocalZoneNameForTesting("Pacific/Honolulu");
    const TimePoint before2 = std::chrono::system_clock::now();
    const DateTime local = DateTime::NowInZone("");
    EXPECT_GE(local.timePoint, before2 - 10h);
    EXPECT_LE(local.timePoint, std::chrono::system_clock::now() - 10h);
}

TEST_F(TimeZone, LocalZoneFromTheSeam)
{
    SetLocalZoneNameForTesting("America/Los_Angeles");
    EXPECT_EQ(GetLocalZoneName(), "America/Los_Angeles");
    EXPECT_EQ(DateTime(Utc(2017, 7, 1, 12)).ToLocal().ToString(), "2017-07-01 05:00:00");
    EXPECT_EQ(DateTime(Utc(2017, 1, 15, 12)).ToLocal().ToString(), "2017-01-15 04:00:00");
    EXPECT_EQ(DateTime(Utc(2017, 1, 15, 12)).ToZone("").ToString(), "2017-01-15 04:00:00");

    SetLocalZoneNameForTesting("US/Hawaii");
    EXPECT_EQ(DateTime(Utc(2017, 7, 1, 12)).ToLocal().ToString(), "2017-07-01 02:00:00");
}

// Now() takes the local offset for each call: a change of the offset during the
// run (here the local zone itself) shows in the next call.
TEST_F(TimeZone, NowFollowsAChangeOfTheLocalOffset)
{
    auto offsetOfNow = [] {
        const TimePoint before = std::chrono::system_clock::now();
        const DateTime now = DateTime::Now();
        return std::chrono::round<std::chrono::hours>(now.timePoint - before);
    };
    SetLocalZoneNameForTesting("Pacific/Honolulu");
    EXPECT_EQ(offsetOfNow(), -10h);
    SetLocalZoneNameForTesting("America/Phoenix");
    EXPECT_EQ(offsetOfNow(), -7h);
    SetLocalZoneNameForTesting("Pacific/Honolulu");
    EXPECT_EQ(offsetOfNow(), -10h);
}

TEST_F(TimeZone, LocalZoneOutsideTheDatabaseUsesTheSystemOffset)
{
    ScopedTZ tz("Europe/Paris");
    SetLocalZoneNameForTesting("Europe/Paris");
    EXPECT_EQ(DateTime(Utc(2017, 7, 1, 12)).ToLocal().ToString(), "2017-07-01 14:00:00");
    EXPECT_EQ(DateTime(Utc(2017, 1, 15, 12)).ToLocal().ToString(), "2017-01-15 13:00:00");
    EXPECT_EQ(DateTime(Utc(2017, 3, 26, 0, 59, 59)).ToLocal().ToString(), "2017-03-26 01:59:59");
    EXPECT_EQ(DateTime(Utc(2017, 3, 26, 1)).ToLocal().ToString(), "2017-03-26 03:00:00");
    EXPECT_NO_THROW(DateTime::Now());
    EXPECT_NO_THROW(DateTime::NowInZone(""));

    // The machine's UTC, as on a build server.
    ScopedTZ utc("UTC");
    SetLocalZoneNameForTesting("Etc/UTC");
    EXPECT_EQ(DateTime(Utc(2017, 7, 1, 12)).ToLocal().ToString(), "2017-07-01 12:00:00");
}

TEST_F(TimeZone, LocalZoneNameFromTheEnvironment)
{
    {
        ScopedTZ tz("America/Chicago");
        EXPECT_EQ(GetLocalZoneName(), "America/Chicago");
        EXPECT_EQ(DateTime(Utc(2017, 7, 1, 12)).ToLocal().ToString(), "2017-07-01 07:00:00");
    }
    {
        ScopedTZ tz(":America/Denver");
        EXPECT_EQ(GetLocalZoneName(), "America/Denver");
    }
    {
        ScopedTZ tz("/usr/share/zoneinfo/America/Boise");
        EXPECT_EQ(GetLocalZoneName(), "America/Boise");
    }
    {
        // Set but empty: the C library's UTC, whatever /etc/localtime names.
        ScopedTZ tz("");
        EXPECT_EQ(GetLocalZoneName(), "UTC");
        EXPECT_EQ(DateTime(Utc(2017, 7, 1, 12)).ToLocal().ToString(), "2017-07-01 12:00:00");
    }
    {
        ScopedTZ tz("America/Chicago");
        SetLocalZoneNameForTesting("America/Anchorage"); // the seam wins
        EXPECT_EQ(GetLocalZoneName(), "America/Anchorage");
    }
}

// A TZ that is a link of a zoneinfo tree, which the tree's links are relative
// to their own folder ("US/Central" -> "../America/Chicago"), names the zone
// it leads to, as for the C library.
TEST_F(TimeZone, LocalZoneNameThroughARelativeLinkOfAZoneinfoTree)
{
    namespace fs = std::filesystem;
    struct Tree
    {
        fs::path root;
        ~Tree() { fs::remove_all(root); }
    } tree;
    std::string pattern = (fs::temp_directory_path() / "zephra-zoneinfo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tree.root = pattern;
    const fs::path zoneinfo = tree.root / "zoneinfo";

    struct Case
    {
        const char* link;
        const char* target;
        const char* zone;
        const char* wallClock; // at 2017-07-01 12:00 UTC
    };
    const Case cases[] = {
        {"US/Central", "../America/Chicago", "America/Chicago", "2017-07-01 07:00:00"},
        {"America/Fort_Wayne", "Indiana/Indianapolis", "America/Indiana/Indianapolis", "2017-07-01 08:00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.link);
        fs::create_directories((zoneinfo / c.zone).parent_path());
        fs::create_directories((zoneinfo / c.link).parent_path());
        fs::create_symlink(fs::path(CompiledZone(c.zone)), zoneinfo / c.zone);
        fs::create_symlink(c.target, zoneinfo / c.link);
        ScopedTZ tz((zoneinfo / c.link).c_str());
        EXPECT_EQ(GetLocalZoneName(), c.zone);
        EXPECT_EQ(DateTime(Utc(2017, 7, 1, 12)).ToLocal().ToString(), c.wallClock);
    }
}

// The tests below build the database in a fresh process of their own, so that
// they see its one load.
class TimeZoneLoad : public TimeZone
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        TimeZone::SetUp();
    }
};

TEST_F(TimeZoneLoad, ReadsOnlyNorthamericaOnceAndReportsUnknownLines)
{
    EXPECT_EXIT(
        {
            static std::vector<std::string> asked;
            SetTZDBStreamProvider([](const std::string& name) -> std::shared_ptr<std::istream> {
                asked.push_back(name);
                return std::make_shared<std::istringstream>(
                    "# A comment line\n"
                    "\n"
                    "Rule\tT\t2000\tmax\t-\tApr\tSun>=1\t2:00\t1:00\tD\n"
                    "Rule\tT\t2000\tmax\t-\tOct\tlastSun\t2:00\t0:00\tS\n"
                    "Zone\tTest/Zone\t-3:00\t-\tLMT\t1990\n"
                    "\t\t\t-4:00\tT\tA%sT\n"
                    "Bogus line for the error stream\n"
                    "Link\tTest/Zone\tTest/Alias\n");
            });
            const DateTime summer = DateTime(Utc(2017, 7, 1, 12)).ToZone("Test/Alias");
            const DateTime winter = DateTime(Utc(2017, 1, 1, 12)).ToZone("Test/Zone");
            const DateTime old = DateTime(Utc(1980, 7, 1, 12)).ToZone("Test/Zone");
            DateTime(Utc(2017, 7, 1)).ToZone("Test/Zone");
            const bool ok = asked == std::vector<std::string>{"northamerica"} &&
                            summer.ToString() == "2017-07-01 09:00:00" &&
                            winter.ToString() == "2017-01-01 08:00:00" &&
                            old.ToString() == "1980-07-01 09:00:00" &&
                            date::get_tzdb().version == "2017a";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Bogus line for the error stream\n");
}

TEST_F(TimeZoneLoad, NoProviderMeansNoNamedZonesButLocalTimeStillWorks)
{
    EXPECT_EXIT(
        {
            SetTZDBStreamProvider(TZDBStreamProvider{});
            ScopedTZ tz("America/New_York");
            bool threw = false;
            try
            {
                DateTime(Utc(2017, 7, 1, 12)).ToZone("America/Chicago");
            }
            catch (const std::runtime_error&)
            {
                threw = true;
            }
            // Local time falls back to the system's offset.
            const bool localOk = DateTime(Utc(2017, 7, 1, 12)).ToLocal().ToString() == "2017-07-01 08:00:00";
            // Once a provider is set, the database is built at the next lookup.
            SetTZDBStreamProvider([](const std::string&) -> std::shared_ptr<std::istream> {
                return std::make_shared<std::ifstream>(SourcePath);
            });
            const bool laterOk =
                DateTime(Utc(2017, 7, 1, 12)).ToZone("America/Chicago").ToString() == "2017-07-01 07:00:00";
            std::exit(threw && localOk && laterOk ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TimeZoneLoad, ProviderThatKeepsItsStream)
{
    EXPECT_EXIT(
        {
            static std::ifstream file(SourcePath);
            static int calls = 0;
            SetTZDBStreamProvider([](const std::string&) -> std::istream* {
                ++calls;
                return &file;
            });
            const bool ok =
                DateTime(Utc(2017, 3, 12, 3)).ToZone("America/Chicago").ToString() == "2017-03-11 21:00:00" &&
                DateTime(Utc(2017, 3, 12, 3)).ToZone("America/Denver").ToString() == "2017-03-11 20:00:00" &&
                calls == 1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TimeZoneLoad, FallBackIsLoggedOncePerProcess)
{
    EXPECT_EXIT(
        {
            LogToMemory() = true;
            ScopedTZ tz("Europe/Paris");
            SetLocalZoneNameForTesting("Europe/Paris");
            DateTime(Utc(2017, 7, 1, 12)).ToLocal();
            DateTime::Now();
            SetLocalZoneNameForTesting("Asia/Tokyo");
            DateTime::Now();
            const int paris = CountLogLines(
                "] DateTime: local zone 'Europe/Paris' not in time-zone database, using system offset\n");
            const int any = CountLogLines("not in time-zone database");
            std::exit(paris == 1 && any == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
