// The Data.000 that the build packs from assets/manifest.txt: it opens, every
// entry holds its source's bytes, and every source is content of the kind its
// folder needs. The stand-ins still in use are listed in the test output.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "ArchiveManifest.h"
#include "foundation/DataManager.h"
#include "foundation/DateTime.h"

namespace
{

using Bytes = std::vector<uint8_t>;

// Manifest sources are looked up under this folder first, with the generated-assets folder as the
// second root that ResolveSource is given.
const std::string AssetsDir = ZEPHRA_SOURCE_DIR "/assets";

// Reads the manifest anew on every call. A read failure is recorded as a non-fatal failure, and
// the caller still gets whatever lines were gathered, possibly none, so a later test can pass
// vacuously.
std::vector<ManifestLine> Manifest()
{
    std::vector<ManifestLine> lines;
    OpResult read = ReadManifest(AssetsDir + "/manifest.txt", lines);
    EXPECT_TRUE(read.success) << read.errorText;
    return lines;
}

Bytes SourceBytes(const ManifestLine& line)
{
    // Reads the whole source file as raw bytes. A path that cannot be opened yields an empty
    // vector rather than an exception, so the kind check or the byte comparison reports it
    // instead.
    std::ifstream in(ResolveSource(line, AssetsDir, ZEPHRA_GENERATED_ASSETS_DIR), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool StartsWith(const Bytes& bytes, const char* prefix, size_t offset = 0)
{
    const size_t length = std::strlen(prefix);
    // The size test comes first so memcmp never reads past the end. For example, "WAVE" at offset
    // 8 needs at least 12 bytes.
    return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, prefix, length) == 0;
}

std::string Folder(const std::string& name)
{
    // Returns the text up to the first slash. A name without a slash comes back whole, because
    // npos as a length takes the rest.
    return name.substr(0, name.find('/'));
}

// Why the bytes are not content of the kind the entry needs; empty when they are.
std::string KindProblem(const std::string& name, const Bytes& bytes)
{
    const std::string folder = Folder(name);
    if (folder == "Audio")
    {
        // A RIFF file is a WAV only when its form type, at bytes 8 to 11, is WAVE.
        const bool wave = StartsWith(bytes, "RIFF") && StartsWith(bytes, "WAVE", 8);
        if (!wave && !StartsWith(bytes, "OggS") && !StartsWith(bytes, "fLaC"))
            return "not a WAV, Ogg or FLAC sound file";
        return {};
    }
    if (folder == "DB")
    {
        // This entry is accepted whatever its bytes are.
        if (name == "DB/windowsZones")
            return {};
        if (name == "DB/northamerica")
        {
            const std::string text(bytes.begin(), bytes.end());
            // Searching with a leading newline means the keyword must start a line, and that line
            // cannot be the first one.
            return text.find("\nZone") != std::string::npos || text.find("\nRule") != std::string::npos
                       ? std::string()
                       : "not time-zone rule text";
        }
        // Portable binary archives of lists: byte-order flag 1, then a 64-bit count.
        if (bytes.size() < 9 || bytes[0] != 1)
            return "not a portable binary archive";
        return {};
    }
    // Only fonts entries ending in "-bin" are tables. For example, 48 bytes (three records) pass,
    // while 0 or 50 bytes fail. Other fonts entries fall through to the PNG check.
    if (folder == "fonts" && name.size() > 4 && name.compare(name.size() - 4, 4, "-bin") == 0)
        return bytes.size() % 16 == 0 && !bytes.empty() ? "" : "not a table of 16-byte glyph records";
    // Every entry not caught above must begin with the PNG signature.
    return StartsWith(bytes, "\x89PNG\r\n\x1a\n") ? "" : "not a PNG picture";
}

} // namespace

TEST(DataFile, ManifestFollowsTheIndexOrder)
{
    const std::vector<ManifestLine> lines = Manifest();
    const std::vector<std::string> names = DataManager::BuildNameList();
    // Stops here on a count mismatch so the loop below never indexes past either list.
    ASSERT_EQ(lines.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(lines[i].name, names[i]) << "manifest line " << lines[i].lineNumber;
}

TEST(DataFile, EverySourceIsContentOfItsKind)
{
    for (const ManifestLine& line : Manifest())
    {
        // The problem text is empty for good content, so a failure prints the reason next to the
        // entry and its source.
        const std::string problem = KindProblem(line.name, SourceBytes(line));
        EXPECT_EQ(problem, "") << line.name << " from " << line.source;
    }
}

TEST(DataFile, ListsTheStandinsStillInUse)
{
    // The map sorts by folder, so the printed groups come out in alphabetical folder order.
    std::map<std::string, std::vector<std::string>> byFolder;
    size_t count = 0;
    for (const ManifestLine& line : Manifest())
    {
        if (!line.standin)
            continue;
        ++count;
        // For a name without a slash, rfind gives npos. substr(0, npos) is then the whole name,
        // and npos + 1 wraps to 0, so the item is the whole name as well.
        const size_t slash = line.name.rfind('/');
        byFolder[line.name.substr(0, slash)].push_back(line.name.substr(slash + 1));
        // Stand-ins come from the stand-in folder, so none hides among real content.
        EXPECT_EQ(line.source.rfind("standin/", 0), 0u) << line.name;
    }
    std::cout << "Data.000 stand-ins in use: " << count << "\n";
    for (const auto& [folder, items] : byFolder)
    {
        std::cout << "  " << folder << "/ (" << items.size() << "):";
        for (const std::string& item : items)
            std::cout << " " << item;
        std::cout << "\n";
    }
    // Puts the count into the test's XML report as well as the console.
    RecordProperty("standins", static_cast<int>(count));
}

// Each narration is a recording of its own: one clip may not stand for two
// eras, announcers or takes.
TEST(DataFile, NoTwoNarrationsHoldTheSameClip)
{
    // Keyed by the full file contents, so two entries collide only when their bytes are identical,
    // whatever their names.
    std::map<Bytes, std::string> seen;
    size_t narrations = 0;
    for (const ManifestLine& line : Manifest())
    {
        if (!IsNarrationEntry(line.name))
            continue;
        ++narrations;
        // emplace never replaces an existing key; on a collision, `where` points at the entry seen
        // first, which the message names.
        const auto [where, added] = seen.emplace(SourceBytes(line), line.name);
        EXPECT_TRUE(added) << line.name << " holds the same bytes as " << where->second;
    }
    // Pins the number of narration entries, so adding or removing one means changing this count.
    EXPECT_EQ(narrations, 202u);
}

TEST(DataFile, OpensAndHoldsEverySource)
{
    const std::string file = ZEPHRA_DATA_FILE;
    // Open is given the directory of the data file, with a trailing slash, not the file path
    // itself.
    const std::string dir = std::filesystem::path(file).parent_path().string() + "/";
    // Open returns an error text that is empty on success.
    ASSERT_EQ(DataManager::Open(dir), "");
    for (const ManifestLine& line : Manifest())
    {
        SharedBytes data = DataManager::GetData(line.name);
        // Stops at the first missing entry so a null pointer is never dereferenced below.
        ASSERT_TRUE(data) << line.name;
        EXPECT_TRUE(*data == SourceBytes(line)) << line.name;
    }
    // These two names must resolve to identical bytes.
    EXPECT_EQ(*DataManager::GetData("RegionalIcons/9209/SnowToRain"),
              *DataManager::GetData("RegionalIcons/9209/RainSnow"));

    // The database stream is asked for by its bare name, without the "DB/" folder prefix.
    std::istream* rules = DataManager::GetDBStream("northamerica");
    ASSERT_NE(rules, nullptr);
    std::string first;
    std::getline(*rules, first);
    EXPECT_FALSE(first.empty());
    // Closing lets the next test open the archive afresh. It is skipped when an ASSERT above ends
    // the test early.
    DataManager::Close();
}

// The program's time-zone rules come from the archive, as at start-up.
TEST(DataFile, TimeZoneRulesLoadFromTheArchive)
{
    const std::string dir = std::filesystem::path(ZEPHRA_DATA_FILE).parent_path().string() + "/";
    ASSERT_EQ(DataManager::Open(dir), "");
    // Routes the time-zone database's reads to the archive. This only works after Open has
    // succeeded.
    SetTZDBStreamProvider(&DataManager::GetDBStream);
    // 12:00 UTC on 15 January is 06:00 at UTC-6; on 15 July it is 07:00 at UTC-5, which shows the
    // summer rule was read.
    const DateTime winter = DateTime(2017, 1, 15, 12, 0, 0).ToZone("America/Chicago");
    EXPECT_EQ(winter.hour, 6);
    const DateTime summer = DateTime(2017, 7, 15, 12, 0, 0).ToZone("America/Chicago");
    EXPECT_EQ(summer.hour, 7);
    DataManager::Close();
}
