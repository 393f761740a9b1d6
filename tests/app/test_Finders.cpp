// The configuration window's finders as pure searches over the real city and
// station databases of the built Data.000: cities by name prefix and state
// or by zip prefix, stations near Des Moines with distances checked against
// an independent haversine, the capability letters, and the path helpers of
// the path dialog.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale.h>
#include <string>
#include <strings.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/Finders.h"
#include "app/Paths.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "locations/ReferenceDatabases.h"

namespace
{

// Reference point with longitude in x and latitude in y, the order HaversineMiles reads and
// GetLongLat is compared against.
const glm::vec2 DesMoines{-93.6091f, 41.6005f};

// Distance by the haversine formula, in double precision, on the same sphere.
double HaversineMiles(const glm::vec2& a, const glm::vec2& b)
{
    constexpr double Radius = 3958.754641;
    constexpr double Degree = M_PI / 180.0;
    // Widening b first makes each subtraction, and everything after it, run in double.
    const double dLat = (static_cast<double>(b.y) - a.y) * Degree;
    const double dLon = (static_cast<double>(b.x) - a.x) * Degree;
    // h is the squared sine of half the central angle; for two equal points both differences are
    // exactly zero, so h is zero and asin(sqrt(h)) stays defined.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(a.y * Degree) * std::cos(b.y * Degree) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2.0 * Radius * std::asin(std::sqrt(h));
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    // The size test comes first so strncasecmp never reads past a shorter text; an empty prefix
    // matches every text. The comparison follows the thread's current locale, so the Turkish test
    // builds its expectations before switching.
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

class FindersTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite: it loads both databases into the static collections below and
    // builds their indices, which every test then shares read-only.
    static void SetUpTestSuite()
    {
        LogMuted() = true;
        ASSERT_EQ(DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/"), "");
        const SharedBytes cityBytes = DataManager::GetData("DB/Cities");
        LoadCityDatabase(cityBytes->data(), cityBytes->size(), Cities());
        const SharedBytes stationBytes = DataManager::GetData("DB/Stations");
        LoadStationDatabase(stationBytes->data(), stationBytes->size(), Stations());
        BuildCityIndices(Cities(), ByName(), ByZip());
        BuildStationIndices(Stations(), ById(), ByLatitude(), ByLongitude());
        LogMuted() = false;
    }

    // Function-local statics give one instance per collection for the suite. The index vectors
    // hold pointers into Cities() and Stations(), so those two must not be resized after loading.
    static std::vector<CityDBInfo>& Cities() { static std::vector<CityDBInfo> c; return c; }
    static std::vector<ASOSInfo>& Stations() { static std::vector<ASOSInfo> s; return s; }
    static std::vector<const CityDBInfo*>& ByName() { static std::vector<const CityDBInfo*> i; return i; }
    static std::vector<const CityDBInfo*>& ByZip() { static std::vector<const CityDBInfo*> i; return i; }
    static std::vector<const ASOSInfo*>& ById() { static std::vector<const ASOSInfo*> i; return i; }
    static std::vector<const ASOSInfo*>& ByLatitude() { static std::vector<const ASOSInfo*> i; return i; }
    static std::vector<const ASOSInfo*>& ByLongitude() { static std::vector<const ASOSInfo*> i; return i; }

    // Every city that a plain scan of the database finds, in index order.
    static std::vector<const CityDBInfo*> Scan(const std::string& text, const std::string& state, bool byZip)
    {
        std::vector<const CityDBInfo*> found;
        for (const CityDBInfo* city : byZip ? ByZip() : ByName())
        {
            const std::string& field = byZip ? city->m_zip : city->m_name;
            if (StartsWithNoCase(field, text) && (byZip || city->m_state == state))
                found.push_back(city);
        }
        return found;
    }

    // This chains the box prefilter, the exact radius filter and the distance sort; the box and
    // radius steps are also tested on their own below.
    static std::vector<StationDistance> Nearby(const glm::vec2& position)
    {
        std::vector<StationDistance> found =
            StationsWithin(StationsInBox(ByLongitude(), ByLatitude(), position), position, NearbyStationMiles);
        SortByDistance(found);
        return found;
    }
};

} // namespace

TEST_F(FindersTest, CitiesByNamePrefixAndExactState)
{
    struct Case
    {
        const char* text;
        const char* state;
        bool expectSome;
    };
    // The name prefix ignores case, but the state does not: an empty or lowercase state yields
    // nothing.
    const Case cases[] = {
        {"Spring", "IL", true},   {"spring", "IL", true},  {"SPRINGF", "MO", true}, {"des moines", "IA", true},
        {"Spring", "", false},    {"Spring", "il", false}, {"Zzzzq", "IA", false},  {"S", "IL", false},
    };
    for (const Case& c : cases)
    {
        const std::vector<const CityDBInfo*> found = FindCities(ByName(), c.text, c.state, false);
        // A text shorter than MinCitySearchLength must yield an empty list rather than a scan. Any
        // longer text must yield exactly the scan's list.
        const std::vector<const CityDBInfo*> expected =
            std::strlen(c.text) < MinCitySearchLength ? std::vector<const CityDBInfo*>{} : Scan(c.text, c.state, false);
        EXPECT_EQ(found, expected) << c.text << " " << c.state;
        EXPECT_EQ(!found.empty(), c.expectSome) << c.text << " " << c.state;
        for (const CityDBInfo* city : found)
            EXPECT_TRUE(StartsWithNoCase(city->m_name, c.text)) << city->m_name;
    }

    // Springfield, Illinois is among the Illinois cities beginning with "Spring".
    bool springfield = false;
    for (const CityDBInfo* city : FindCities(ByName(), "Spring", "IL", false))
        springfield = springfield || city->m_name == "Springfield";
    EXPECT_TRUE(springfield);
}

// The window library sets the character-type locale from the environment
// (LANG=tr_TR.UTF-8 on a Turkish desktop), and there the C library's
// case-blind comparisons hold "I" and "i" for different letters. The finder
// searches and sorts by the letters of the names whatever that locale: a
// Turkish locale is built from the system's locale sources for this test.
TEST_F(FindersTest, CitiesByNameInATurkishCharacterTypeLocale)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own strcasecmp compares in the C locale whatever the
    // thread's, so the fault cannot show, and the C library's newlocale keeps
    // its split of LOCPATH, which the leak check would count.
    GTEST_SKIP() << "under AddressSanitizer the C library's case-blind comparison does not follow the locale";
#endif
    struct Case
    {
        const char* text;
        const char* state;
    };
    const Case cases[] = {{"iowa", "IA"}, {"DES MOINES", "IA"}, {"INDIANOLA", "IA"}, {"Ida", "IA"}, {"spring", "IL"}};
    std::vector<std::vector<const CityDBInfo*>> expected;
    for (const Case& c : cases)
    {
        expected.push_back(Scan(c.text, c.state, false));
        ASSERT_FALSE(expected.back().empty()) << c.text;
    }

    // mkdtemp replaces the XXXXXX in place, giving a fresh directory for the compiled locale.
    char pattern[] = "turkish-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = std::filesystem::absolute(pattern);
    const std::string command =
        "localedef -i tr_TR -f UTF-8 '" + (folder / "tr_TR.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    // LOCPATH is set only around newlocale. The folder is removed right after, so the locale must
    // already be loaded by then.
    setenv("LOCPATH", folder.c_str(), 1);
    const locale_t turkish = newlocale(LC_CTYPE_MASK, "tr_TR.UTF-8", nullptr);
    unsetenv("LOCPATH");
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (turkish == nullptr)
        GTEST_SKIP() << "no Turkish locale could be built (Debian's locales package has its sources)";
    // uselocale changes only this thread's locale. The assertion that follows proves the Turkish
    // folding is really in effect.
    const locale_t previous = uselocale(turkish);
    ASSERT_NE(strcasecmp("I", "i"), 0) << "the locale does not tell the two letters apart";

    // Rebuilding the indices under the Turkish locale and comparing them with the suite's checks
    // that index sorting is also locale-blind. Local vectors leave the shared indices untouched.
    std::vector<const CityDBInfo*> byName;
    std::vector<const CityDBInfo*> byZip;
    BuildCityIndices(Cities(), byName, byZip);
    const bool sameOrder = byName == ByName();
    std::vector<std::vector<const CityDBInfo*>> found;
    for (const Case& c : cases)
        found.push_back(FindCities(ByName(), c.text, c.state, false));
    // The previous locale is restored before any expectation is reported, so the test's output and
    // later tests run without it.
    uselocale(previous);
    freelocale(turkish);

    EXPECT_TRUE(sameOrder);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(found[i].size(), expected[i].size()) << cases[i].text << " " << cases[i].state;
        EXPECT_TRUE(found[i] == expected[i]) << cases[i].text << " " << cases[i].state;
    }
}

TEST_F(FindersTest, CitiesByZipPrefix)
{
    // Zip searches pass an empty state, which the zip scan ignores; short prefixes go through the
    // same length guard as names.
    for (const char* text : {"503", "50309", "9", "00000", "1"})
    {
        const std::vector<const CityDBInfo*> found = FindCities(ByZip(), text, "", true);
        const std::vector<const CityDBInfo*> expected =
            std::strlen(text) < MinCitySearchLength ? std::vector<const CityDBInfo*>{} : Scan(text, "", true);
        EXPECT_EQ(found, expected) << text;
    }
    const std::vector<const CityDBInfo*> desMoines = FindCities(ByZip(), "50309", "", true);
    ASSERT_FALSE(desMoines.empty());
    // front() is the first match in zip-index order.
    EXPECT_EQ(desMoines.front()->m_name, "Des Moines");
    EXPECT_EQ(desMoines.front()->m_state, "IA");
}

TEST_F(FindersTest, StationsNearDesMoinesWithTheirDistances)
{
    const std::vector<StationDistance> found = Nearby(DesMoines);
    ASSERT_GT(found.size(), 5u);
    EXPECT_EQ(found.front().first->m_id, "KDSM");
    for (size_t i = 0; i < found.size(); ++i)
    {
        const double expected = HaversineMiles(DesMoines, found[i].first->GetLongLat());
        EXPECT_NEAR(found[i].second, expected, 0.01) << found[i].first->m_id;
        // Each listed distance must agree with the independent haversine to 0.01 mile and must not
        // exceed the finder's radius.
        EXPECT_LE(found[i].second, NearbyStationMiles);
        if (i > 0)
        {
            // Non-decreasing order, so equal distances may appear in either order.
            EXPECT_LE(found[i - 1].second, found[i].second);
        }
    }

    // Every station of the database well within the box and the radius is
    // listed (a plain scan, by haversine).
    size_t within = 0;
    for (const ASOSInfo& station : Stations())
    {
        // The 120-mile cut stays below the radius, so float rounding at the edge cannot make this
        // scan demand a station the finder rightly left out.
        if (HaversineMiles(DesMoines, station.GetLongLat()) > 120.0)
            continue;
        ++within;
        bool listed = false;
        for (const StationDistance& entry : found)
            listed = listed || entry.first == &station;
        EXPECT_TRUE(listed) << station.m_id;
    }
    EXPECT_GT(within, 0u);
}

// The cosine of a zero angle can round past 1; the station at the reference
// point must still be measured (0 miles), not dropped as NaN.
TEST_F(FindersTest, StationAtTheReferencePointIsKept)
{
    size_t checked = 0;
    for (const ASOSInfo* station : ById())
    {
        const glm::vec2 at = station->GetLongLat();
        // Every station measured against itself must give a number near zero, never NaN.
        const double miles = GreatCircleMiles(at, at);
        ASSERT_FALSE(std::isnan(miles)) << station->m_id;
        EXPECT_LT(miles, 0.01) << station->m_id;
        ++checked;
    }
    EXPECT_GT(checked, 100u);

    const ASOSInfo* kdsm = nullptr;
    for (const ASOSInfo* station : ById())
        kdsm = station->m_id == "KDSM" ? station : kdsm;
    ASSERT_NE(kdsm, nullptr);
    // With KDSM itself as the reference, it must come first at essentially zero miles.
    const std::vector<StationDistance> found = Nearby(kdsm->GetLongLat());
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().first, kdsm);
    EXPECT_LT(found.front().second, 0.01);
}

TEST_F(FindersTest, StationBoxIsTheIntersectionByIdentifier)
{
    const std::vector<const ASOSInfo*> box = StationsInBox(ByLongitude(), ByLatitude(), DesMoines);
    for (size_t i = 0; i < box.size(); ++i)
    {
        // The 1e-5 allowance absorbs rounding of the float coordinates. Each station must lie
        // within the box's half-width on both axes.
        EXPECT_LE(std::abs(static_cast<double>(box[i]->m_longitude) - DesMoines.x), StationBoxLongitude + 1e-5);
        EXPECT_LE(std::abs(static_cast<double>(box[i]->m_latitude) - DesMoines.y), StationBoxLatitude + 1e-5);
        if (i > 0)
        {
            // Strictly increasing identifiers mean the intersection comes back in identifier order
            // with no duplicates.
            EXPECT_LT(box[i - 1]->m_id, box[i]->m_id);
        }
    }
    // Nothing in the middle of the Atlantic.
    EXPECT_TRUE(StationsInBox(ByLongitude(), ByLatitude(), glm::vec2(-40.0f, 35.0f)).empty());
}

TEST(StationCapabilities, LettersLegendsAndMasks)
{
    // Each argument lists the bit values that have a column. Only bits present in both the columns
    // and the flags get letters, in column order. For example, regional {2, 4, 64} with 0xC1 (bits
    // 1, 64, 128) shares only 64, giving "C". Bit 256 has no column, so 0x1FF gives the same text
    // as 0xFF.
    const CapabilityColumns all = CapabilityColumnsOf({1, 2, 4, 8, 16, 32, 64, 128});
    const CapabilityColumns latest = CapabilityColumnsOf({2, 4, 64, 128});
    const CapabilityColumns regional = CapabilityColumnsOf({2, 4, 64});
    EXPECT_EQ(CapabilityText(all, 0xFF), "DtTEVPCW");
    EXPECT_EQ(CapabilityText(all, 0x1FF), "DtTEVPCW");
    EXPECT_EQ(CapabilityText(latest, 0xFF), "tTCW");
    EXPECT_EQ(CapabilityText(regional, 0xC1), "C");
    EXPECT_EQ(CapabilityText(all, 0), "");
    EXPECT_STREQ(CapabilityLegend(8), "E - C(E)iling");
    EXPECT_STREQ(CapabilityLegend(256), "");

    struct Case
    {
        uint16_t flags;
        uint16_t required;
        uint16_t anyOf;
        bool capable;
    };
    // Taken together, the cases require every bit of required plus at least one bit of anyOf. 0xF9
    // has all of 249 but neither 2 nor 4; 0xFB adds 2; 0x7F lacks 128; 0x82 lacks 64; 0x40 lacks
    // both 2 and 4.
    const Case cases[] = {
        {0xFF, 249, 6, true},  {0xFB, 249, 6, true}, {0xF9, 249, 6, false}, {0x7F, 249, 6, false},
        {0xC2, 192, 6, true},  {0x82, 192, 6, false}, {0x44, 64, 6, true},  {0x40, 64, 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCapable(c.flags, c.required, c.anyOf), c.capable) << c.flags;
}

TEST(PathHelpers, TrimToDirectoryAndEnsureExtension)
{
    struct Trim
    {
        const char* path;
        const char* directory;
    };
    // The text is kept through its last '/' or '\\'. A path with no separator, or whose only
    // separator is the leading one, is left unchanged.
    const Trim trims[] = {
        {"/home/user/locale.zqx", "/home/user/"}, {"C:\\maps\\a.png", "C:\\maps\\"}, {"locale.zqx", "locale.zqx"},
        {"/home/user/", "/home/user/"},           {"/locale.zqx", "/locale.zqx"},    {"", ""},
    };
    for (const Trim& t : trims)
    {
        char buffer[PathBufferSize];
        // Filling with 'x' leaves no zero bytes after the copied string, so TrimToDirectory must
        // write its own terminator.
        std::memset(buffer, 'x', sizeof buffer);
        std::strcpy(buffer, t.path);
        TrimToDirectory(buffer);
        EXPECT_STREQ(buffer, t.directory) << t.path;
    }

    struct Extend
    {
        const char* name;
        size_t capacity;
        const char* result;
    };
    // An existing extension is matched without regard to case. "abcd.zqx" needs 9 bytes with its
    // terminator and fits a capacity of 9; "abcde" would need 10, so it stays as it is.
    const Extend extends[] = {
        {"/tmp/home", 64, "/tmp/home.zqx"}, {"/tmp/home.ZQX", 64, "/tmp/home.ZQX"},
        {"/tmp/home.zqx", 64, "/tmp/home.zqx"}, {"abcd", 9, "abcd.zqx"}, {"abcde", 9, "abcde"},
    };
    for (const Extend& e : extends)
    {
        char buffer[64] = {};
        std::strcpy(buffer, e.name);
        EnsureExtension(buffer, e.capacity, "zqx");
        EXPECT_STREQ(buffer, e.result) << e.name;
    }
}

// The finder's radius includes its edge: a station just inside 130 miles is
// listed, one just beyond is not.
TEST(StationRadius, EdgeOfTheRadius)
{
    // This is the same radius HaversineMiles uses, so the offsets below come out at the intended
    // distances.
    constexpr double Radius = 3958.754641;
    struct Case
    {
        double miles;
        bool listed;
    };
    const Case cases[] = {{0.0, true}, {129.99, true}, {130.01, false}, {200.0, false}};
    std::vector<ASOSInfo> stations(std::size(cases));
    std::vector<const ASOSInfo*> candidates;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        stations[i].m_id = "K" + std::to_string(i);
        stations[i].m_longitude = DesMoines.x;
        // Moving only along the meridian makes the distance equal to the latitude change: miles /
        // Radius radians, converted to degrees. Float rounding of that latitude is what the 0.002
        // tolerance allows for.
        stations[i].m_latitude = DesMoines.y + static_cast<float>(cases[i].miles / Radius * 180.0 / M_PI);
        candidates.push_back(&stations[i]);
    }
    // The candidates skip the box and go straight to the radius filter, and the result is not
    // sorted. That is why each station is looked up with find_if.
    const std::vector<StationDistance> found = StationsWithin(candidates, DesMoines, NearbyStationMiles);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto entry = std::find_if(found.begin(), found.end(),
                                        [&](const StationDistance& d) { return d.first == &stations[i]; });
        EXPECT_EQ(entry != found.end(), cases[i].listed) << cases[i].miles;
        if (entry != found.end())
        {
            EXPECT_NEAR(entry->second, cases[i].miles, 0.002) << cases[i].miles;
        }
    }
}
