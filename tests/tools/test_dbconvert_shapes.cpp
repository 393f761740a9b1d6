// zephra-dbconvert's reading of the shape lists (assets/db/counties.txt and
// zones.txt) and its output, read back through the program's own loader and
// lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "DbConvert.h"
#include "locations/NWSZone.h"

namespace
{

const std::string Comment = "# state\toffice\tnumber\tflag\tref_lon\tref_lat\tpoints\n";

// A square ring of half-width `half` around (x, y), joined through 0,0.
std::string Square(float x, float y, float half)
{
    auto point = [](float px, float py) { return std::to_string(px) + "," + std::to_string(py); };
    return "0,0 " + point(x - half, y - half) + " " + point(x + half, y - half) + " " + point(x + half, y + half) +
           " " + point(x - half, y + half) + " " + point(x - half, y - half) + " 0,0";
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DbConvertShapes, ReadsTheTextFormat)
{
    // Two records: the first has two rings and a CRLF end; a blank line and a comment line sit
    // between them.
    const std::string text = Comment +
                             "IA\tDMX\t153\tP\t-93.5714\t41.6772\t0,0 -93.8,41.5 -93.3,41.5 -93.3,41.9 -93.8,41.5 "
                             "0,0 -93.7,41.4 -93.6,41.4 -93.6,41.45 -93.7,41.4 0,0\r\n"
                             "\n"
                             "# a comment between records\n"
                             "IL\tLOT\t031\t-\t-87.8\t41.8\t" +
                             Square(-87.8f, 41.8f, 0.4f) + "\n";
    std::vector<NWSZone> shapes;
    const OpResult read = DbConvert::ParseShapes(text, "test", shapes);
    ASSERT_TRUE(read.success) << read.errorText;
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].state, "IA");
    EXPECT_EQ(shapes[0].forecastOffice, "DMX");
    EXPECT_EQ(shapes[0].number, "153");
    EXPECT_EQ(shapes[0].flag, 'P');
    EXPECT_EQ(shapes[0].refPoint, glm::vec2(-93.5714f, 41.6772f));
    // Parsed shapes carry no outline name.
    EXPECT_TRUE(shapes[0].outline.name.empty());
    // Both rings as written, the joints included.
    ASSERT_EQ(shapes[0].outline.points.size(), 11u);
    // Points 0, 5 and 10 are the three joints; 1 to 4 are the first ring, and 6 to 9 are the
    // second, so point 9 closes it back at its start.
    EXPECT_EQ(shapes[0].outline.points[0], glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(shapes[0].outline.points[1], glm::vec2(-93.8f, 41.5f));
    EXPECT_EQ(shapes[0].outline.points[5], glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(shapes[0].outline.points[9], glm::vec2(-93.7f, 41.4f));
    EXPECT_EQ(shapes[1].flag, '-');
    // The second record's Square ring gives seven points.
    EXPECT_EQ(shapes[1].outline.points.size(), 7u);
}

TEST(DbConvertShapes, RefusesBadRecords)
{
    // A closed ring around (-93, 42) with half-width 0.5, well inside the window, so each case
    // fails only for its own defect.
    const std::string good = Square(-93.0f, 42.0f, 0.5f);
    struct Case
    {
        std::string line;
        const char* expected; // part of the error text
    };
    const Case cases[] = {
        {"IA\tDMX\t153\tP\t-93\t42", "7 fields"},
        {"IA\tDMX\t153\tP\t-93\t42\t" + good + "\textra", "7 fields"},
        {"ia\tDMX\t153\tP\t-93\t42\t" + good, "state"},
        {"IAX\tDMX\t153\tP\t-93\t42\t" + good, "state"},
        {"IA\tDM\t153\tP\t-93\t42\t" + good, "forecast office"},
        {"IA\tDMX\t15\tP\t-93\t42\t" + good, "number"},
        {"IA\tDMX\t15a\tP\t-93\t42\t" + good, "number"},
        {"IA\tDMX\t153\t\t-93\t42\t" + good, "flag"},
        {"IA\tDMX\t153\tPo\t-93\t42\t" + good, "flag"},
        {"IA\tDMX\t153\tP\t-193\t42\t" + good, "reference longitude"},
        {"IA\tDMX\t153\tP\twest\t42\t" + good, "reference longitude"},
        {"IA\tDMX\t153\tP\t-93\t1e1\t" + good, "reference latitude"},
        {"IA\tDMX\t153\tP\t-93\t42\t0,0 -93.5,41.5;-92.5,41.5 0,0", "bad point"},
        {"IA\tDMX\t153\tP\t-93\t42\t0,0 -93.5,41.5,1 0,0", "bad point"},
        {"IA\tDMX\t153\tP\t-93\t42\t0,0 -93.5 0,0", "bad point"},
        {"IA\tDMX\t153\tP\t-93\t42\t", "joined through 0,0"},
        // A ring without the joint before it or after it.
        {"IA\tDMX\t153\tP\t-93\t42\t-93.5,41.5 -92.5,41.5 -92.5,42.5 -93.5,41.5 0,0", "joined through 0,0"},
        {"IA\tDMX\t153\tP\t-93\t42\t0,0 -93.5,41.5 -92.5,41.5 -92.5,42.5 -93.5,41.5", "joined through 0,0"},
        // A ring left open, and one of two corners.
        {"IA\tDMX\t153\tP\t-93\t42\t0,0 -93.5,41.5 -92.5,41.5 -92.5,42.5 -93.5,42.5 0,0", "not closed"},
        {"IA\tDMX\t153\tP\t-93\t42\t" + good + " -93.5,41.5 -92.5,41.5 -93.5,41.5 0,0", "not closed"},
        // Points outside the lookup window of the reference point: 2.1
        // degrees of longitude, 1.6 of latitude.
        {"IA\tDMX\t153\tP\t-93\t42\t0,0 -95.1,41.5 -92.5,41.5 -92.5,42.5 -95.1,41.5 0,0", "reference point"},
        {"IA\tDMX\t153\tP\t-93\t42\t0,0 -93.5,40.4 -92.5,41.5 -92.5,42.5 -93.5,40.4 0,0", "reference point"},
    };
    for (const Case& c : cases)
    {
        std::vector<NWSZone> shapes;
        const OpResult read = DbConvert::ParseShapes(Comment + c.line + "\n", "test", shapes);
        EXPECT_FALSE(read.success) << c.line;
        EXPECT_NE(read.errorText.find("line 2"), std::string::npos) << c.line << " -> " << read.errorText;
        EXPECT_NE(read.errorText.find(c.expected), std::string::npos) << c.line << " -> " << read.errorText;
        // A refused text leaves no shapes, not even earlier good ones.
        EXPECT_TRUE(shapes.empty()) << c.line;
    }

    // The window's edges themselves are inside it.
    std::vector<NWSZone> shapes;
    const OpResult edge = DbConvert::ParseShapes(
        "IA\tDMX\t153\tP\t-93\t42\t0,0 -95,40.5 -91,40.5 -91,43.5 -95,40.5 0,0\n", "test", shapes);
    EXPECT_TRUE(edge.success) << edge.errorText;

    // Only a comment and no records is refused.
    const OpResult empty = DbConvert::ParseShapes(Comment, "test", shapes);
    EXPECT_FALSE(empty.success);
    EXPECT_NE(empty.errorText.find("no shapes"), std::string::npos) << empty.errorText;
}

TEST(DbConvertShapes, ConvertsToWhatTheProgramLoads)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zephra-dbconvert-shapes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream txt(dir / "zones.txt");
        // Zone 060 spans -93.8 to -93.2 and 41.4 to 42.0; zone 061 spans -93.1 to -92.9 and 41.6
        // to 41.8.
        txt << Comment << "IA\tDMX\t060\tP\t-93.5\t41.7\t" << Square(-93.5f, 41.7f, 0.3f) << "\n"
            << "IA\tDMX\t061\tM\t-93.0\t41.7\t" << Square(-93.0f, 41.7f, 0.1f) << "\n";
    }
    const std::string output = (dir / "DB" / "zones2").string();
    const OpResult converted = DbConvert::ConvertShapes((dir / "zones.txt").string(), output);
    ASSERT_TRUE(converted.success) << converted.errorText;
    // A successful conversion leaves no ".part" file.
    EXPECT_FALSE(std::filesystem::exists(output + ".part"));

    const std::vector<uint8_t> bytes = ReadBytes(output);
    ASSERT_GT(bytes.size(), 9u);
    EXPECT_EQ(bytes[0], 1); // little-endian portable archive
    // With two records, the count that follows the flag byte starts with 2.
    EXPECT_EQ(bytes[1], 2); // the record count's low byte
    std::vector<NWSZone> shapes;
    const OpResult loaded = LoadShapeArchive(bytes, shapes);
    ASSERT_TRUE(loaded.success) << loaded.errorText;
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1].number, "061");
    EXPECT_EQ(shapes[1].flag, 'M');

    // Lookups need both indexes, built from the same loaded shapes.
    const ShapeIndex byLongitude = BuildLongitudeIndex(shapes);
    const ShapeIndex byLatitude = BuildLatitudeIndex(shapes);
    // (-93.6, 41.8) lies inside 060's square.
    const NWSZone* found = FindShapeContaining(byLongitude, byLatitude, {-93.6f, 41.8f});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->number, "060");
    // (-92.95, 41.65) lies inside 061's square.
    found = FindShapeContaining(byLongitude, byLatitude, {-92.95f, 41.65f});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->number, "061");
    EXPECT_EQ(FindShapeContaining(byLongitude, byLatitude, {-93.15f, 41.7f}), nullptr); // between the two

    // A bad source leaves neither the output nor an earlier one touched.
    {
        std::ofstream txt(dir / "bad.txt");
        // A ring with a single point between its joints, so the text is refused.
        txt << "IA\tDMX\t060\tP\t-93.5\t41.7\t0,0 -93.5,41.7 0,0\n";
    }
    EXPECT_FALSE(DbConvert::ConvertShapes((dir / "bad.txt").string(), output).success);
    // The earlier good output is left byte for byte as it was.
    EXPECT_EQ(ReadBytes(output), bytes);
    EXPECT_FALSE(DbConvert::ConvertShapes((dir / "bad.txt").string(), (dir / "bad").string()).success);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
    EXPECT_FALSE(DbConvert::ConvertShapes((dir / "missing.txt").string(), (dir / "bad").string()).success);
    std::filesystem::remove_all(dir);
}

} // namespace
