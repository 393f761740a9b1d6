// NWS zone and county shapes: the database layout (written here byte by byte
// from its table), the point lookup with its reference-point window, the sets
// the application holds, and the builder of the county database.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "ByteWriter.h"
#include "foundation/Exceptions.h"
#include "locations/NWSZone.h"
#include "locations/ShapeSets.h"

namespace {

using Points = std::vector<glm::vec2>;

// A closed square ring around a centre.
Points Square(float x, float y, float half)
{
    // Five points, with the first repeated at the end to close the ring; the ring spans 2 × half
    // on each side.
    return {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}, {x - half, y - half}};
}

// Every test shape is given state IA and office DMX, and the flag is left at its default.
NWSZone Shape(const std::string& number, glm::vec2 reference, Points outline)
{
    NWSZone shape;
    shape.state = "IA";
    shape.forecastOffice = "DMX";
    shape.number = number;
    shape.refPoint = reference;
    shape.outline.points = std::move(outline);
    return shape;
}

// Builds both indices from `shapes` on each call; the indices point into `shapes`, which outlives
// the lookup here.
const NWSZone* Find(const std::vector<NWSZone>& shapes, glm::vec2 position)
{
    const ShapeIndex byLongitude = BuildLongitudeIndex(shapes);
    const ShapeIndex byLatitude = BuildLatitudeIndex(shapes);
    return FindShapeContaining(byLongitude, byLatitude, position);
}

// One record in the database layout; the class versions appear only before
// the first record.
void WriteRecord(testsupport::ByteWriter& writer, const std::string& state, const std::string& office,
                 const std::string& number, uint8_t flag, glm::vec2 reference, const Points& points)
{
    // Per record: the NWSZone fields and a flag byte, the reference point as a vec2, then the
    // outline as an empty name, a 64-bit point count and the points as float pairs.
    writer.ClassVersion("NWSZone", 0).Text(state).Text(office).Text(number).U8(flag);
    writer.ClassVersion("vec2", 0).F32(reference.x).F32(reference.y);
    writer.ClassVersion("LongLatPoly", 1).Text("").U64(points.size());
    for (const glm::vec2& point : points)
        writer.F32(point.x).F32(point.y);
}

// Two records: IA with a 5-point square and flag 7, and NE with no points and flag 0.
std::vector<uint8_t> SampleDatabase()
{
    testsupport::ByteWriter writer;
    writer.ArchiveStart().U64(2);
    WriteRecord(writer, "IA", "DMX", "060", 7, {-93.6f, 41.6f}, Square(-93.6f, 41.6f, 0.3f));
    WriteRecord(writer, "NE", "OAX", "052", 0, {-96.0f, 41.3f}, {});
    return writer.Data();
}

TEST(ShapeDatabase, ReadsTheLayout)
{
    const std::vector<uint8_t> bytes = SampleDatabase();
    // The vector starts with five records, so the load must replace the contents rather than
    // append.
    std::vector<NWSZone> shapes(5);
    const OpResult result = LoadShapeArchive(bytes, shapes);
    ASSERT_TRUE(result.success) << result.errorText;
    EXPECT_TRUE(result.errorText.empty());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].state, "IA");
    EXPECT_EQ(shapes[0].forecastOffice, "DMX");
    EXPECT_EQ(shapes[0].number, "060");
    EXPECT_EQ(shapes[0].flag, 7);
    EXPECT_EQ(shapes[0].refPoint, glm::vec2(-93.6f, 41.6f));
    EXPECT_EQ(shapes[0].outline.name, "");
    EXPECT_EQ(shapes[0].outline.points, Square(-93.6f, 41.6f, 0.3f));
    EXPECT_EQ(shapes[1].state, "NE");
    EXPECT_EQ(shapes[1].number, "052");
    EXPECT_EQ(shapes[1].refPoint, glm::vec2(-96.0f, 41.3f));
    EXPECT_TRUE(shapes[1].outline.points.empty());

    // Writing the records again gives the same bytes.
    EXPECT_EQ(SaveShapeArchive(shapes), bytes);

    // An empty database: the flag byte and a zero count.
    testsupport::ByteWriter empty;
    empty.ArchiveStart().U64(0);
    EXPECT_TRUE(LoadShapeArchive(empty.Data(), shapes).success);
    EXPECT_TRUE(shapes.empty());
}

TEST(ShapeDatabase, DamagedDatabasesFailWithTheArchiveError)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        // How many records the loader must already have appended when it fails; 0 means nothing is
        // checked.
        size_t recordsKept;
    };
    std::vector<Case> cases;
    {
        testsupport::ByteWriter writer;
        writer.ArchiveStart().U64(3);
        WriteRecord(writer, "IA", "DMX", "060", 0, {-93.6f, 41.6f}, Square(-93.6f, 41.6f, 0.3f));
        WriteRecord(writer, "IA", "DMX", "061", 0, {-93.0f, 41.6f}, Square(-93.0f, 41.6f, 0.3f));
        // The third record is missing, so reading stops after the first two have been appended;
        // the check looks at shapes[1].
        cases.push_back({"count larger than the records present", writer.Data(), 2});
    }
    {
        testsupport::ByteWriter writer;
        writer.ArchiveStart().U64(uint64_t{1} << 62);
        WriteRecord(writer, "IA", "DMX", "060", 0, {-93.6f, 41.6f}, {});
        cases.push_back({"count far too large to allocate", writer.Data(), 1});
    }
    {
        testsupport::ByteWriter writer;
        // The state text claims 2^40 bytes while only "IA" follows.
        writer.ArchiveStart().U64(1).ClassVersion("NWSZone", 0).U64(uint64_t{1} << 40).Bytes("IA", 2);
        cases.push_back({"text longer than the data", writer.Data(), 0});
    }
    {
        testsupport::ByteWriter writer;
        writer.ArchiveStart().U64(1);
        WriteRecord(writer, "IA", "DMX", "060", 0, {-93.6f, 41.6f}, {});
        std::vector<uint8_t> bytes = writer.Data();
        // The point count (the last 8 bytes) far past the data.
        bytes[bytes.size() - 2] = 0x10;
        bytes.insert(bytes.end(), 12, 0);
        cases.push_back({"point count far past the data", bytes, 0});
    }
    // Not even the archive start can be read.
    cases.push_back({"no bytes at all", {}, 0});
    {
        std::vector<uint8_t> bytes = SampleDatabase();
        // The sample's last record has no points, so cutting 3 bytes cuts into its 64-bit point
        // count.
        bytes.resize(bytes.size() - 3);
        cases.push_back({"truncated in the middle of a record", bytes, 0});
    }

    for (const Case& c : cases)
    {
        std::vector<NWSZone> shapes;
        const OpResult result = LoadShapeArchive(c.bytes, shapes);
        EXPECT_FALSE(result.success) << c.what;
        // Every failure must report a message containing "Failed to read".
        EXPECT_NE(result.errorText.find("Failed to read"), std::string::npos) << c.what << ": " << result.errorText;
        if (c.recordsKept > 0)
        {
            ASSERT_GE(shapes.size(), c.recordsKept) << c.what;
            EXPECT_EQ(shapes[c.recordsKept - 1].state, "IA") << c.what;
        }
    }
}

TEST(ShapeLookup, ReferencePointWindowIsInclusive)
{
    const glm::vec2 position(-90.0f, 40.0f);
    struct Case
    {
        const char* what;
        glm::vec2 reference;
        bool found;
    };
    // Worked example: a reference at -92.01 lies 2.01 degrees west of -90 and is excluded, while
    // -92.0 is exactly 2 and still counts.
    const Case cases[] = {
        {"reference at the position", {-90.0f, 40.0f}, true},
        {"exactly 2 degrees west", {-92.0f, 40.0f}, true},
        {"exactly 2 degrees east", {-88.0f, 40.0f}, true},
        {"exactly 1.5 degrees south", {-90.0f, 38.5f}, true},
        {"exactly 1.5 degrees north", {-90.0f, 41.5f}, true},
        {"both edges at once", {-92.0f, 41.5f}, true},
        {"farther than 2 degrees west", {-92.01f, 40.0f}, false},
        {"farther than 2 degrees east", {-87.99f, 40.0f}, false},
        {"farther than 1.5 degrees south", {-90.0f, 38.49f}, false},
        {"farther than 1.5 degrees north", {-90.0f, 41.51f}, false},
    };
    for (const Case& c : cases)
    {
        // The outline contains the position in every case: only the
        // reference point decides.
        const std::vector<NWSZone> shapes = {Shape("001", c.reference, Square(-90.0f, 40.0f, 5.0f))};
        EXPECT_EQ(Find(shapes, position) != nullptr, c.found) << c.what;
    }
}

// Record 002's reference lies west and south of 001's, so it comes before 001 in both indices; the
// lookup must still return 001. Record 003's reference lies inside the window of the first probe,
// but its outline does not.
TEST(ShapeLookup, OverlappingShapesGiveTheFirstInDatabaseOrder)
{
    // The second record sorts first in both indices.
    const std::vector<NWSZone> shapes = {
        Shape("001", {-89.5f, 40.5f}, Square(-90.0f, 40.0f, 1.0f)),
        Shape("002", {-90.5f, 39.5f}, Square(-90.0f, 40.0f, 2.0f)),
        Shape("003", {-91.0f, 39.0f}, Square(-80.0f, 30.0f, 1.0f)),
    };
    const NWSZone* found = Find(shapes, {-90.2f, 40.1f});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->number, "001");
    // Only the larger one reaches this far.
    found = Find(shapes, {-91.5f, 40.1f});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->number, "002");
    // No outline contains -95, and 002's reference lies 4.5 degrees east of it, outside the
    // window.
    EXPECT_EQ(Find(shapes, {-95.0f, 40.0f}), nullptr);
}

TEST(ShapeLookup, EmptyAndSinglePointOutlinesContainNothing)
{
    const glm::vec2 position(-90.0f, 40.0f);
    const std::vector<NWSZone> shapes = {
        Shape("001", position, {}),
        Shape("002", position, {position}),
        Shape("003", position, Square(-90.0f, 40.0f, 0.5f)),
    };
    // The outlines with no points and with one point are skipped, so the lookup returns 003 even
    // though it is listed after them.
    const NWSZone* found = Find(shapes, position);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->number, "003");

    const std::vector<NWSZone> nothing = {Shape("001", position, {}), Shape("002", position, {position})};
    EXPECT_EQ(Find(nothing, position), nullptr);
    EXPECT_EQ(Find({}, position), nullptr);
}

TEST(ShapeLookup, RingsJoinedThroughTheOrigin)
{
    // Two rings and a hole in the first, in the county database's form:
    // (0, 0) before the first ring and after every ring.
    Points rings = {{0.0f, 0.0f}};
    // Each ring's last point repeats its first, so every join to (0, 0) is travelled there and
    // back and adds an even number of crossings. The hole has the same direction as the first
    // ring, so it counts as outside only under an even-odd rule.
    for (const Points& ring : {Square(-90.0f, 40.0f, 1.0f), Square(-88.0f, 40.5f, 0.4f), Square(-90.0f, 40.0f, 0.3f)})
    {
        rings.insert(rings.end(), ring.begin(), ring.end());
        rings.emplace_back(0.0f, 0.0f);
    }
    const std::vector<NWSZone> shapes = {Shape("001", {-89.0f, 40.2f}, rings)};
    struct Case
    {
        const char* what;
        glm::vec2 position;
        bool inside;
    };
    const Case cases[] = {
        {"inside the first ring", {-90.7f, 40.0f}, true},
        {"inside the second ring", {-88.0f, 40.5f}, true},
        {"inside the hole of the first ring", {-90.0f, 40.1f}, false},
        {"between the rings", {-88.8f, 40.5f}, false},
        {"east of every ring, level with a join", {-87.0f, 40.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(shapes, c.position) != nullptr, c.inside) << c.what;
}

// The bytes of every entry read, and the progress seen at each read.
struct FakeArchive
{
    // The bytes returned for each entry name, and one (name, progress) pair per read, so the test
    // can check both the order of reads and the progress.
    std::map<std::string, std::vector<uint8_t>> entries;
    std::vector<std::pair<std::string, int32_t>> reads;
    // Must be set before the reader runs, because the reader calls GetProgress on it.
    const ShapeSets* sets = nullptr;

    ShapeSets::EntryReader Reader()
    {
        // The lambda captures `this`, so the FakeArchive must outlive the Load call. Each read
        // returns a fresh shared copy of the bytes, and an unknown name throws ZephraException.
        return [this](const std::string& name) -> SharedBytes {
            reads.emplace_back(name, sets->GetProgress());
            const auto entry = entries.find(name);
            if (entry == entries.end())
                throw ZephraException("No such entry: " + name);
            return std::make_shared<std::vector<uint8_t>>(entry->second);
        };
    }
};

// Writes the shapes in the database layout so they can serve as an entry of the fake archive.
std::vector<uint8_t> Database(const std::vector<NWSZone>& shapes)
{
    return SaveShapeArchive(shapes);
}

// Counties are read first, at progress 0, then zones, when progress reports 12; once both are
// loaded, progress is 100 and IsDone holds.
TEST(ShapeSets, LoadsCountiesThenZonesAndIndexesBoth)
{
    ShapeSets sets;
    FakeArchive archive;
    archive.sets = &sets;
    // Zone 004's reference lies west and south of 005's, so both indices start with &m_zones[1].
    archive.entries["DB/zones2"] = Database({Shape("005", {-93.0f, 42.0f}, Square(-93.0f, 42.0f, 1.0f)),
                                             Shape("004", {-95.0f, 41.0f}, Square(-95.0f, 41.0f, 1.0f))});
    archive.entries["DB/fips2"] = Database({Shape("153", {-93.5f, 41.7f}, Square(-93.5f, 41.7f, 0.3f))});

    EXPECT_FALSE(sets.IsDone());
    sets.Load(archive.Reader());
    EXPECT_TRUE(sets.IsDone());
    EXPECT_EQ(sets.GetProgress(), 100);
    ASSERT_EQ(archive.reads.size(), 2u);
    EXPECT_EQ(archive.reads[0], std::make_pair(std::string("DB/fips2"), 0));
    EXPECT_EQ(archive.reads[1], std::make_pair(std::string("DB/zones2"), 12));

    EXPECT_TRUE(sets.m_zonesLoaded);
    EXPECT_TRUE(sets.m_countiesLoaded);
    EXPECT_TRUE(sets.m_zonesError.empty());
    ASSERT_EQ(sets.m_zones.size(), 2u);
    ASSERT_EQ(sets.m_zonesByLongitude.size(), 2u);
    // The indices hold pointers into m_zones, so m_zones must not be reallocated after indexing.
    EXPECT_EQ(sets.m_zonesByLongitude[0], &sets.m_zones[1]);
    EXPECT_EQ(sets.m_zonesByLatitude[0], &sets.m_zones[1]);
    EXPECT_EQ(sets.m_countiesByLongitude.size(), 1u);

    // (-93.5, 41.7) lies inside zone 005's square (spanning -94 to -92 and 41 to 43) and inside
    // the county square.
    const NWSZone* zone = sets.FindZone({-93.5f, 41.7f});
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->number, "005");
    const NWSZone* county = sets.FindCounty({-93.5f, 41.7f});
    ASSERT_NE(county, nullptr);
    EXPECT_EQ(county->number, "153");
    EXPECT_TRUE(sets.IsInZoneAndCounty({-93.5f, 41.7f}));
    // In a zone but in no county.
    EXPECT_NE(sets.FindZone({-95.0f, 41.0f}), nullptr);
    // IsInZoneAndCounty needs both lookups to succeed; (-95, 41) lies only in zone 004.
    EXPECT_FALSE(sets.IsInZoneAndCounty({-95.0f, 41.0f}));

    // A second load starts from empty sets.
    archive.entries["DB/zones2"] = Database({});
    // Reloading with an empty zone entry empties both the zones and their indices, so the earlier
    // hit disappears.
    sets.Load(archive.Reader());
    EXPECT_TRUE(sets.m_zones.empty());
    EXPECT_TRUE(sets.m_zonesByLongitude.empty());
    EXPECT_EQ(sets.FindZone({-93.5f, 41.7f}), nullptr);
}

TEST(ShapeSets, ADamagedSetIsNotIndexed)
{
    ShapeSets sets;
    FakeArchive archive;
    archive.sets = &sets;
    archive.entries["DB/zones2"] = Database({Shape("005", {-93.0f, 42.0f}, Square(-93.0f, 42.0f, 1.0f))});
    std::vector<uint8_t> counties = Database({Shape("153", {-93.5f, 41.7f}, Square(-93.5f, 41.7f, 0.3f))});
    // Cutting 4 bytes from the end cuts into the last point, so the county read fails.
    counties.resize(counties.size() - 4);
    archive.entries["DB/fips2"] = counties;

    // A failed set records its error, gets no indices and gives no hits, while the other set still
    // loads and the progress still reaches 100.
    sets.Load(archive.Reader());
    EXPECT_TRUE(sets.IsDone());
    EXPECT_EQ(sets.GetProgress(), 100);
    EXPECT_FALSE(sets.m_countiesLoaded);
    EXPECT_FALSE(sets.m_countiesError.empty());
    EXPECT_TRUE(sets.m_countiesByLongitude.empty());
    EXPECT_TRUE(sets.m_countiesByLatitude.empty());
    EXPECT_TRUE(sets.m_zonesLoaded);
    EXPECT_NE(sets.FindZone({-93.5f, 41.7f}), nullptr);
    EXPECT_EQ(sets.FindCounty({-93.5f, 41.7f}), nullptr);
    EXPECT_FALSE(sets.IsInZoneAndCounty({-93.5f, 41.7f}));
}

TEST(ShapeSets, AMissingEntryEndsTheLoadUnfinished)
{
    ShapeSets sets;
    FakeArchive archive;
    archive.sets = &sets;
    archive.entries["DB/fips2"] = Database({});
    // The reader's exception for the missing zone entry leaves Load, so IsDone stays false.
    EXPECT_THROW(sets.Load(archive.Reader()), ZephraException);
    EXPECT_FALSE(sets.IsDone());
    EXPECT_FALSE(sets.IsInZoneAndCounty({-93.5f, 41.7f}));
}

class ShapeFileParsingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs and tests from sharing a directory.
        m_directory = std::filesystem::temp_directory_path() /
                      ("zephra-shapes-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_directory);
    }

    void TearDown() override { std::filesystem::remove_all(m_directory); }

    std::string WriteTable(const std::string& text)
    {
        const std::string path = (m_directory / "c_02oc18.txt").string();
        // The temporary stream is flushed and closed at the end of the statement, before the path
        // is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string Output() const { return (m_directory / "fips2.dat").string(); }

    std::filesystem::path m_directory;
};

TEST_F(ShapeFileParsingTest, BuildsTheCountyDatabase)
{
    // Reads a prepared table from the test data directory and writes the database in the same
    // archive layout that LoadShapeArchive reads.
    ShapeFileParsing(std::string(ZEPHRA_TEST_DATA_DIR) + "/county_table.txt", Output());

    std::ifstream file(Output(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<NWSZone> counties;
    ASSERT_TRUE(LoadShapeArchive(bytes, counties).success);

    // The Alaska county lies outside the box of the contiguous states.
    ASSERT_EQ(counties.size(), 3u);
    EXPECT_EQ(counties[0].state, "IA");
    EXPECT_EQ(counties[0].forecastOffice, "DMX");
    EXPECT_EQ(counties[0].number, "153");
    EXPECT_EQ(counties[0].flag, 'C');
    EXPECT_EQ(counties[0].refPoint, glm::vec2(-93.57f, 41.68f));
    // Expected outline: (0, 0), the closed ring, then (0, 0) again.
    Points expected = {{0.0f, 0.0f}};
    const Points ring = {{-94.0f, 41.5f}, {-93.3f, 41.5f}, {-93.3f, 41.9f}, {-94.0f, 41.9f}, {-94.0f, 41.5f}};
    expected.insert(expected.end(), ring.begin(), ring.end());
    expected.emplace_back(0.0f, 0.0f);
    EXPECT_EQ(counties[0].outline.points, expected);

    // Two rings, blanks of either kind between the tuples.
    EXPECT_EQ(counties[1].number, "029");
    // 13 points = origin + 5 + origin + 5 + origin, so the joins sit at indices 0, 6 and 12.
    EXPECT_EQ(counties[1].outline.points.size(), 13u);
    EXPECT_EQ(counties[1].outline.points[6], glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(counties[1].outline.points[12], glm::vec2(0.0f, 0.0f));

    // A FIPS code of two characters gives no number; no coordinates, no outline.
    EXPECT_EQ(counties[2].number, "");
    EXPECT_EQ(counties[2].flag, 'X');
    EXPECT_TRUE(counties[2].outline.points.empty());

    const ShapeIndex byLongitude = BuildLongitudeIndex(counties);
    const ShapeIndex byLatitude = BuildLatitudeIndex(counties);
    // The point at latitude 45.7 lies inside county 029 and the one at 45.5 does not, which checks
    // the built outline through the real lookup.
    const NWSZone* found = FindShapeContaining(byLongitude, byLatitude, {-85.6f, 45.7f});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->number, "029");
    EXPECT_EQ(FindShapeContaining(byLongitude, byLatitude, {-85.6f, 45.5f}), nullptr);
}

TEST_F(ShapeFileParsingTest, BadLinesStopTheBuild)
{
    struct Case
    {
        std::string table;
        std::string message;
    };
    // Fields are separated by '='. Six fields are too few, and each coordinate tuple must be
    // exactly "longitude,latitude": a semicolon, a third value or a word is refused with a message
    // quoting that tuple.
    const Case cases[] = {
        {"IA=DMX=C=19153=-93.57=41.68\n", "toks size too small:IA=DMX=C=19153=-93.57=41.68"},
        {"IA=DMX=C=19153=-93.57=41.68=<coordinates>-94.0;41.5 -93.3,41.5</coordinates>\n",
         "ShapeFileParsing: bad coordinate: -94.0;41.5"},
        {"IA=DMX=C=19153=-93.57=41.68=<coordinates>-94.0,41.5,100.0</coordinates>\n",
         "ShapeFileParsing: bad coordinate: -94.0,41.5,100.0"},
        {"IA=DMX=C=19153=-93.57=41.68=<coordinates>-94.0,north</coordinates>\n",
         "ShapeFileParsing: bad coordinate: -94.0,north"},
    };
    for (const Case& c : cases)
    {
        try
        {
            ShapeFileParsing(WriteTable(c.table), Output());
            ADD_FAILURE() << "no error for " << c.table;
        }
        catch (const std::runtime_error& error)
        {
            // what() gives a const char*, and comparing it with a std::string compares the text,
            // not the pointer.
            EXPECT_EQ(error.what(), c.message);
        }
        // A failed build must leave no output file behind.
        EXPECT_FALSE(std::filesystem::exists(Output())) << c.table;
    }
    // A line of only two fields fails with ZephraException rather than the message checked above.
    EXPECT_THROW(ShapeFileParsing(WriteTable("IA=DMX\n"), Output()), ZephraException);
}

} // namespace
