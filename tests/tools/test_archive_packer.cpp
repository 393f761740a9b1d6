// zephra-pack's manifest reading and packing, on small manifests in a temp dir.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveManifest.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/DataManager.h"

namespace
{

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "zephra-pack-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::string Path(const std::string& relative = "") const
    {
        return relative.empty() ? m_path : m_path + "/" + relative;
    }

private:
    std::string m_path;
};

void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

Bytes FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A manifest naming every entry of the archive: "Almanac/New" from a real
// file, "DB/Cities" from a generated one, the rest from one stand-in.
std::string FullManifest(const std::vector<std::string>& skip = {},
                         const std::vector<std::string>& extraLines = {})
{
    std::string text = "# test manifest\n\n";
    for (const std::string& name : DataManager::BuildNameList())
    {
        if (std::find(skip.begin(), skip.end(), name) != skip.end())
            continue;
        if (name == "Almanac/New")
            text += name + "\tpictures/new.png\n";
        else if (name == "DB/Cities")
            text += name + "\t@generated:db/cities.bin\r\n";
        else
            text += name + "\tstandin/blank\tstandin\n";
    }
    for (const std::string& line : extraLines)
        text += line + "\n";
    return text;
}

class Packer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteText(m_assets.Path("pictures/new.png"), "a new moon");
        WriteText(m_assets.Path("standin/blank"), "");
        WriteText(m_generated.Path("db/cities.bin"), "cities");
    }

    OpResult Pack(const std::string& manifestText, PackReport& report)
    {
        WriteText(m_assets.Path("manifest.txt"), manifestText);
        std::vector<ManifestLine> lines;
        OpResult read = ReadManifest(m_assets.Path("manifest.txt"), lines);
        if (!read)
            return read;
        return PackArchive(lines, m_assets.Path(), m_generated.Path(), Output(), report);
    }

    std::string Output() const { return m_out.Path("Data.000"); }

    TempDir m_assets;
    TempDir m_generated;
    TempDir m_out;
};

} // namespace

TEST_F(Packer, PacksEveryNameAndReportsTheStandins)
{
    PackReport report;
    OpResult packed = Pack(FullManifest(), report);
    ASSERT_TRUE(packed.success) << packed.errorText;

    EXPECT_EQ(report.standins.size(), DataManager::EntryCount - 2);
    // Every narration is the same blank stand-in, which the stand-in list
    // already names.
    EXPECT_TRUE(report.sameNarrations.empty());
    EXPECT_EQ(report.fileSize, fs::file_size(Output()));
    EXPECT_FALSE(fs::exists(Output() + ".partial"));

    ASSERT_EQ(DataManager::Open(m_out.Path() + "/"), "");
    EXPECT_EQ(*DataManager::GetData("Almanac/New"), FileBytes(m_assets.Path("pictures/new.png")));
    EXPECT_EQ(*DataManager::GetData("DB/Cities"), FileBytes(m_generated.Path("db/cities.bin")));
    EXPECT_TRUE(DataManager::GetData("Layers/banner")->empty());
    DataManager::Close();
}

// Narrations are compared by content, whichever file they come from; the
// warning beep is no narration.
TEST_F(Packer, ReportsNarrationEntriesOfIdenticalContent)
{
    WriteText(m_assets.Path("audio/first.ogg"), "OggS one");
    WriteText(m_assets.Path("audio/copy.ogg"), "OggS one");
    WriteText(m_assets.Path("audio/other.ogg"), "OggS two");
    const std::vector<std::string> narrations = {"Audio/_90E_A_CC", "Audio/_91_J_CC",
                                                 "Audio/_92_K_CC", "Audio/_95_D_CC",
                                                 "Audio/_92_K_RO", "Audio/_92_K_RO2"};
    std::vector<std::string> skip = narrations;
    skip.push_back("Audio/warn");
    const std::string manifest = FullManifest(skip, {"Audio/warn	audio/first.ogg",
                                                     "Audio/_90E_A_CC	audio/first.ogg",
                                                     "Audio/_91_J_CC	audio/copy.ogg",
                                                     "Audio/_92_K_CC	audio/other.ogg",
                                                     "Audio/_95_D_CC	audio/first.ogg",
                                                     "Audio/_92_K_RO	audio/other.ogg",
                                                     "Audio/_92_K_RO2	pictures/new.png"});
    PackReport report;
    OpResult packed = Pack(manifest, report);
    ASSERT_TRUE(packed.success) << packed.errorText;

    const std::vector<std::vector<std::string>> expected = {
        {"Audio/_90E_A_CC", "Audio/_91_J_CC", "Audio/_95_D_CC"},
        {"Audio/_92_K_CC", "Audio/_92_K_RO"}};
    EXPECT_EQ(report.sameNarrations, expected);
    EXPECT_TRUE(fs::exists(Output()));

    EXPECT_TRUE(IsNarrationEntry("Audio/_92_K_RO2"));
    EXPECT_FALSE(IsNarrationEntry("Audio/warn"));
    EXPECT_FALSE(IsNarrationEntry("Layers/_banner"));
}

TEST_F(Packer, SameInputGivesTheSameArchive)
{
    PackReport report;
    // The leading digest covers the whole rest of the file.
    auto digest = [this] {
        Bytes bytes(DataManager::DigestSize);
        std::ifstream(Output(), std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), 32);
        return bytes;
    };
    ASSERT_TRUE(Pack(FullManifest(), report).success);
    const Bytes first = digest();
    ASSERT_TRUE(Pack(FullManifest(), report).success);
    EXPECT_EQ(digest(), first);
}

TEST_F(Packer, Refusals)
{
    struct Case
    {
        const char* what;
        std::string manifest;
        std::string message;   // a part of the error text
    };
    const std::vector<Case> cases = {
        {"missing source file",
         FullManifest({"Almanac/New"}, {"Almanac/New\tpictures/missing.png"}),
         "missing source file " + m_assets.Path("pictures/missing.png") + " for 'Almanac/New'"},
        {"missing generated file",
         FullManifest({"DB/Cities"}, {"DB/Cities\t@generated:db/none.bin"}),
         "missing source file " + m_generated.Path("db/none.bin")},
        {"name not in the list", FullManifest({}, {"CurrentConditionsIcons/0791/Thunder\tstandin/blank"}),
         "'CurrentConditionsIcons/0791/Thunder' is not a name of the archive"},
        {"alias name", FullManifest({}, {"RegionalIcons/9209/SnowToRain\tstandin/blank"}),
         "'RegionalIcons/9209/SnowToRain' is not a name of the archive"},
        {"name given twice", FullManifest({}, {"Logos/cpp\tstandin/blank"}), "'Logos/cpp' is given twice"},
        {"name missing", FullManifest({"Logos/cpp"}), "no data for 'Logos/cpp'"},
        {"line without a source", FullManifest({}, {"Logos/cpp"}), "manifest.txt:"},
        {"unknown flag", FullManifest({"Logos/cpp"}, {"Logos/cpp\tstandin/blank\tplaceholder"}),
         "unknown flag 'placeholder'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(Output());
        PackReport report;
        OpResult packed = Pack(c.manifest, report);
        EXPECT_FALSE(packed.success);
        EXPECT_NE(packed.errorText.find(c.message), std::string::npos) << packed.errorText;
        EXPECT_FALSE(fs::exists(Output()));
        EXPECT_FALSE(fs::exists(Output() + ".partial"));
    }
}

TEST(ArchiveWriterLimits, DataThatWouldRunPastTheIndexIsRefused)
{
    TempDir dir;
    const std::string path = dir.Path("Data.000");

    // One entry that fills the data region up to its last whole block, and
    // one more byte elsewhere.
    ArchiveWriter writer;
    writer.SetFillMissing(true);
    ASSERT_TRUE(writer.Add("Radar/RadarMapBG_0", Bytes(DataManager::DataRegionSize / 16 * 16, 0)).success);
    ASSERT_TRUE(writer.Add("Logos/cpp", Bytes(1, 0)).success);
    OpResult written = writer.Write(path);
    EXPECT_FALSE(written.success);
    EXPECT_NE(written.errorText.find("do not fit before the index at offset 89030513"), std::string::npos)
        << written.errorText;
    EXPECT_FALSE(fs::exists(path));

    ArchiveWriter single;
    single.SetFillMissing(true);
    ASSERT_TRUE(single.Add("Radar/RadarMapBG_0", Bytes(DataManager::DataRegionSize + 1, 0)).success);
    written = single.Write(path);
    EXPECT_FALSE(written.success);
    EXPECT_NE(written.errorText.find("larger than the archive's data region"), std::string::npos);
    EXPECT_FALSE(fs::exists(path));
}

TEST(ArchiveManifestSyntax, CommentsBlankLinesGeneratedSourcesAndFlags)
{
    TempDir dir;
    WriteText(dir.Path("m.txt"),
              "# comment\n\nAlmanac/New\tpictures/new.png\nDB/moon\t@generated:db/moon\tstandin\r\n");
    std::vector<ManifestLine> lines;
    ASSERT_TRUE(ReadManifest(dir.Path("m.txt"), lines).success);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "Almanac/New");
    EXPECT_EQ(lines[0].source, "pictures/new.png");
    EXPECT_FALSE(lines[0].generated);
    EXPECT_FALSE(lines[0].standin);
    EXPECT_EQ(lines[0].lineNumber, 3u);
    EXPECT_EQ(lines[1].source, "db/moon");
    EXPECT_TRUE(lines[1].generated);
    EXPECT_TRUE(lines[1].standin);
    EXPECT_EQ(ResolveSource(lines[1], "/a", "/g"), "/g/db/moon");
    EXPECT_EQ(ResolveSource(lines[0], "/a", "/g"), "/a/pictures/new.png");

    EXPECT_FALSE(ReadManifest(dir.Path("none.txt"), lines).success);
}
