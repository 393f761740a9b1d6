// The asset archive reader against small archives written by the packer's
// writer: the same layout as Data.000 (index at its fixed offset, every name
// of the list), with only the entries a test needs filled in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"

namespace
{

using Bytes = std::vector<uint8_t>;

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zephra-archive-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    // With the trailing "/" that DataManager::Open expects.
    std::string Dir() const { return m_path + "/"; }
    std::string Archive() const { return m_path + "/Data.000"; }

private:
    std::string m_path;
};

Bytes RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(generator());
    return bytes;
}

Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

ArchiveLayout WriteArchive(const std::string& path, const std::map<std::string, Bytes>& entries)
{
    ArchiveWriter writer;
    writer.SetFillMissing(true);
    for (const auto& [name, bytes] : entries)
    {
        OpResult added = writer.Add(name, bytes);
        EXPECT_TRUE(added.success) << added.errorText;
    }
    ArchiveLayout layout;
    OpResult written = writer.Write(path, &layout);
    EXPECT_TRUE(written.success) << written.errorText;
    return layout;
}

const ArchiveEntryLayout& Placed(const ArchiveLayout& layout, const std::string& name)
{
    auto found = std::find_if(layout.entries.begin(), layout.entries.end(),
                              [&](const ArchiveEntryLayout& e) { return e.name == name; });
    if (found == layout.entries.end())
        throw std::runtime_error("no entry " + name);
    return *found;
}

void PatchFile(const std::string& path, uint64_t offset, const Bytes& bytes)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good());
}

Bytes LittleEndian(uint64_t value)
{
    Bytes bytes;
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return bytes;
}

std::string GetDataError(const std::string& name)
{
    try
    {
        DataManager::GetData(name);
    }
    catch (const ZephraException& e)
    {
        return e.what();
    }
    return "no exception";
}

const std::string BadArchive = "Data.000 is either corrupt or the wrong version.";

} // namespace

TEST(DataManagerNames, ListHas662DistinctNamesInIndexOrder)
{
    const std::vector<std::string> names = DataManager::BuildNameList();
    ASSERT_EQ(names.size(), DataManager::EntryCount);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

    // Positions that the folder boundaries of the index fall on.
    const std::vector<std::pair<size_t, std::string>> positions = {
        {0, "Almanac/First"},
        {4, "Audio/warn"},
        {206, "Audio/_95_M_LU"},
        {207, "CurrentConditionsIcons/BlowSnow"},
        {233, "CurrentConditionsIcons/WindySnow"},
        {234, "CurrentConditionsIcons/0491/BlowSnow"},
        {311, "CurrentConditionsIcons/0791/Thunde2"},
        {315, "DB/Cities"},
        {318, "DB/northamerica"},
        {344, "fonts/tarnixa-bin"},
        {345, "fonts/tarnixa"},
        {401, "Radar/RadarMapBG_0"},
        {403, "Radar/RadarMapBG_10"},
        {500, "Radar/RadarMapOverlay_0"},
        {598, "Radar/RadarMapOverlay_98"},
        {599, "Regional/map0"},
        {628, "Regional/map9"},
        {629, "RegionalIcons/9209/BlowSnow"},
        {661, "RegionalIcons/9209/WindySunny"},
    };
    for (const auto& [position, name] : positions)
        EXPECT_EQ(names[position], name) << "position " << position;

    EXPECT_EQ(std::count(names.begin(), names.end(), "CurrentConditionsIcons/0791/Thunder"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "RegionalIcons/9209/SnowToRain"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "ExtendedIcons/9209/SnowToRain"), 1);
}

// One archive for the reading tests; it is written and opened once.
class DataManagerRead : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        s_entries = new std::map<std::string, Bytes>{
            {"RegionalIcons/9209/RainSnow", RandomBytes(1000, 1)},
            {"DB/Cities", RandomBytes(32, 2)},       // a multiple of 16: pad count 0
            {"DB/windowsZones", {}},                   // empty: one block of padding
            {"Almanac/New", RandomBytes(1, 3)},
            {"Almanac/Full", RandomBytes(17, 4)},
            {"Radar/RadarMapBG_0", RandomBytes(200000, 5)},   // several chunks
            {"DB/northamerica", TextBytes("# tz rules\nZone\tAmerica/Chicago\t-6:00\tUS\tC%sT\n")},
            {"fonts/tarnixa", RandomBytes(300, 6)},
            {"fonts/tarnixa-bin", RandomBytes(64, 7)},
            {"Audio/warn", RandomBytes(5000, 8)},
        };
        s_layout = new ArchiveLayout(WriteArchive(s_dir->Archive(), *s_entries));
    }

    static void TearDownTestSuite()
    {
        DataManager::Close();
        delete s_layout;
        delete s_entries;
        delete s_dir;
    }

    void SetUp() override { ASSERT_EQ(DataManager::Open(s_dir->Dir()), ""); }

    static TempDir* s_dir;
    static std::map<std::string, Bytes>* s_entries;
    static ArchiveLayout* s_layout;
};

TempDir* DataManagerRead::s_dir = nullptr;
std::map<std::string, Bytes>* DataManagerRead::s_entries = nullptr;
ArchiveLayout* DataManagerRead::s_layout = nullptr;

TEST_F(DataManagerRead, EveryEntryComesBackAsWritten)
{
    for (const auto& [name, bytes] : *s_entries)
    {
        SharedBytes data = DataManager::GetData(name);
        ASSERT_TRUE(data) << name;
        EXPECT_EQ(*data, bytes) << name;
    }
    // Names that were not filled in are empty entries.
    SharedBytes other = DataManager::GetData("Logos/opengl");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->empty());
}

TEST_F(DataManagerRead, PadCountsZeroAndSixteen)
{
    const ArchiveEntryLayout& whole = Placed(*s_layout, "DB/Cities");
    EXPECT_EQ(whole.record.padCount, 0);
    EXPECT_EQ(whole.record.chunks.size(), 1u);
    EXPECT_EQ(DataManager::GetData("DB/Cities")->size(), 32u);

    const ArchiveEntryLayout& empty = Placed(*s_layout, "DB/windowsZones");
    EXPECT_EQ(empty.record.padCount, 16);
    ASSERT_EQ(empty.record.chunks.size(), 1u);
    EXPECT_EQ(empty.record.chunks[0].size, 16u);
    EXPECT_TRUE(DataManager::GetData("DB/windowsZones")->empty());
}

TEST_F(DataManagerRead, LargeEntryIsStoredInChunksOutOfOrder)
{
    const ArchiveEntryLayout& large = Placed(*s_layout, "Radar/RadarMapBG_0");
    ASSERT_GE(large.record.chunks.size(), 3u);
    // Neither the CBC run nor the file follows the order of the bytes.
    EXPECT_NE(large.record.chunks.front().destination, 0u);
    EXPECT_GT(large.record.chunks.front().fileOffset, large.record.chunks.back().fileOffset);
    EXPECT_EQ(*DataManager::GetData("Radar/RadarMapBG_0"), s_entries->at("Radar/RadarMapBG_0"));
}

TEST_F(DataManagerRead, SnowToRainIsTheRainSnowPicture)
{
    SharedBytes alias = DataManager::GetData("RegionalIcons/9209/SnowToRain");
    ASSERT_TRUE(alias);
    EXPECT_EQ(*alias, s_entries->at("RegionalIcons/9209/RainSnow"));
    EXPECT_EQ(DataManager::GetData("RegionalIcons/9209/RainSnow"), alias);
    EXPECT_EQ(DataManager::GetData("RegionalIcons/9209/SnowToRain"), alias);
}

TEST_F(DataManagerRead, HeldEntriesAreSharedAndReleasedOnesReadAgain)
{
    const std::string name = "Audio/warn";
    SharedBytes first = DataManager::GetData(name);
    SharedBytes second = DataManager::GetData(name);
    EXPECT_EQ(first, second);

    // While held, the entry comes from the cache: even a closed archive serves it.
    DataManager::Close();
    EXPECT_EQ(DataManager::GetData(name), first);

    // Released: the cache keeps nothing alive, and the next request reads the file.
    std::weak_ptr<std::vector<uint8_t>> watch = first;
    first.reset();
    second.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(GetDataError(name), "DataManager::GetData: Failure when reading from data file");
    // The failed read leaves the stream failed for the rest of the run.
    EXPECT_EQ(GetDataError("Audio/warn"), "DataManager::GetData: Data file stream is in a bad state");

    // Reopened, it is deciphered again with the same bytes.
    ASSERT_EQ(DataManager::Open(s_dir->Dir()), "");
    SharedBytes again = DataManager::GetData(name);
    EXPECT_EQ(*again, s_entries->at(name));
}

TEST_F(DataManagerRead, UnknownNameThrows)
{
    EXPECT_EQ(GetDataError("CurrentConditionsIcons/0791/Thunder"),
              "DataManager::GetData: No such data named CurrentConditionsIcons/0791/Thunder");
    EXPECT_EQ(GetDataError("Almanac/new"), "DataManager::GetData: No such data named Almanac/new");
    EXPECT_NO_THROW(DataManager::GetData("CurrentConditionsIcons/0791/Thunde2"));
}

TEST_F(DataManagerRead, DBStreamStartsAtTheFirstByteOnEveryCall)
{
    const Bytes& expected = s_entries->at("DB/northamerica");
    const std::string text(expected.begin(), expected.end());

    std::istream* first = DataManager::GetDBStream("northamerica");
    ASSERT_NE(first, nullptr);
    std::string line;
    std::getline(*first, line);
    EXPECT_EQ(line, "# tz rules");

    // The second call hands out a new stream from the start; the first one is gone.
    std::istream* second = DataManager::GetDBStream("northamerica");
    ASSERT_NE(second, nullptr);
    std::string all((std::istreambuf_iterator<char>(*second)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, text);

    EXPECT_THROW(DataManager::GetDBStream("europe"), ZephraException);
}

TEST_F(DataManagerRead, FontAndAudioRecords)
{
    const FontAsset font = DataManager::GetFont("tarnixa");
    EXPECT_EQ(font.name, "tarnixa");
    ASSERT_TRUE(font.picture && font.glyphTable);
    EXPECT_EQ(*font.picture, s_entries->at("fonts/tarnixa"));
    EXPECT_EQ(font.pictureSize, 300u);
    EXPECT_EQ(*font.glyphTable, s_entries->at("fonts/tarnixa-bin"));
    EXPECT_EQ(font.glyphTableSize, 64u);

    const AudioAsset audio = DataManager::GetAudio("warn");
    ASSERT_TRUE(audio.bytes);
    EXPECT_EQ(*audio.bytes, s_entries->at("Audio/warn"));
    EXPECT_EQ(audio.size, 5000u);

    EXPECT_THROW(DataManager::GetFont("nofont"), ZephraException);
    EXPECT_THROW(DataManager::GetAudio("nosound"), ZephraException);
}

TEST_F(DataManagerRead, ConcurrentReadersGetWholeEntries)
{
    const std::vector<std::string> names = {"Radar/RadarMapBG_0", "Audio/warn", "Almanac/Full",
                                            "RegionalIcons/9209/SnowToRain"};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i)
            {
                const std::string& name = names[static_cast<size_t>(t + i) % names.size()];
                const std::string& stored =
                    name == "RegionalIcons/9209/SnowToRain" ? "RegionalIcons/9209/RainSnow" : name;
                if (*DataManager::GetData(name) != s_entries->at(stored))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Opening archives that are missing, damaged or lie about their layout.
class DataManagerOpen : public ::testing::Test
{
protected:
    void TearDown() override { DataManager::Close(); }

    TempDir m_dir;
};

TEST_F(DataManagerOpen, MissingArchive)
{
    // The text says where the program looked and why it found nothing.
    EXPECT_EQ(DataManager::Open(m_dir.Dir()), "Failure opening Data.000. The program looked for it at " +
                                                  m_dir.Archive() + " (No such file or directory).");
    EXPECT_EQ(GetDataError("DB/Cities"), "DataManager::GetData: No such data named DB/Cities");
}

TEST_F(DataManagerOpen, ChangedFirstByte)
{
    WriteArchive(m_dir.Archive(), {{"DB/Cities", RandomBytes(40, 9)}});
    std::ifstream in(m_dir.Archive(), std::ios::binary);
    const uint8_t first = static_cast<uint8_t>(in.get());
    in.close();
    PatchFile(m_dir.Archive(), 0, {static_cast<uint8_t>(first ^ 0x01)});
    EXPECT_EQ(DataManager::Open(m_dir.Dir()), BadArchive);
}

TEST_F(DataManagerOpen, ChangedDataByte)
{
    const ArchiveLayout layout = WriteArchive(m_dir.Archive(), {{"DB/Cities", RandomBytes(40, 9)}});
    PatchFile(m_dir.Archive(), DataManager::DigestSize + Placed(layout, "DB/Cities").record.chunks[0].fileOffset,
              {0x55});
    EXPECT_EQ(DataManager::Open(m_dir.Dir()), BadArchive);
}

TEST_F(DataManagerOpen, TooShortForADigest)
{
    std::ofstream(m_dir.Archive(), std::ios::binary) << "short";
    EXPECT_EQ(DataManager::Open(m_dir.Dir()), BadArchive);
}

TEST_F(DataManagerOpen, CutBeforeTheEndOfItsIndex)
{
    const ArchiveLayout layout = WriteArchive(m_dir.Archive(), {{"DB/Cities", RandomBytes(40, 9)}});
    std::filesystem::resize_file(m_dir.Archive(), layout.fileSize - 10);
    ASSERT_TRUE(ArchiveWriter::Seal(m_dir.Archive()).success);
    EXPECT_EQ(DataManager::Open(m_dir.Dir()), "Failure reading bytes from Data.000");
}

TEST_F(DataManagerOpen, CutBeforeItsIndex)
{
    WriteArchive(m_dir.Archive(), {{"DB/Cities", RandomBytes(40, 9)}});
    std::filesystem::resize_file(m_dir.Archive(), 4096);
    ASSERT_TRUE(ArchiveWriter::Seal(m_dir.Archive()).success);
    EXPECT_EQ(DataManager::Open(m_dir.Dir()), "Failure reading bytes from Data.000");
}

// Data.000 swapped for what is not a file: refused by its kind, before the
// open could wait for a pipe's writer or the digest check read a device
// without end. Each case runs in a process of its own that an alarm ends.
TEST_F(DataManagerOpen, EntriesThatAreNotFilesAreRefusedAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "not a regular file"},
        {"link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "not a regular file"},
        {"link to /dev/urandom",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/urandom", path); },
         "not a regular file"},
        {"directory", [](const std::string& path) { std::filesystem::create_directory(path); }, "Is a directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_dir.Archive());
        c.make(m_dir.Archive());
        const std::string expected = "Failure opening Data.000. The program looked for it at " + m_dir.Archive() +
                                     " (" + c.reason + ").";
        EXPECT_EXIT(
            {
                alarm(10);
                const std::string opened = DataManager::Open(m_dir.Dir());
                std::fprintf(stderr, "%s\n", opened.c_str());
                std::exit(opened == expected ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The bytes this process has read through system calls so far, from the
// kernel's count of it.
uint64_t BytesReadByThisProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
    {
        if (key == "rchar:")
            return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// A file far larger than any archive the packer can write, such as a sparse
// file of many gigabytes that costs no disk space, is refused by its size:
// the digest check read it whole first, a minute for 60 GiB, while the
// window stayed hidden. The largest archive (every chunk of 16 bytes) is
// read whole.
TEST_F(DataManagerOpen, FilesLargerThanAnyArchiveAreRefusedUnread)
{
    // Every record of the index, and a record of 24 bytes for each 16 bytes
    // of the data region.
    constexpr uint64_t Largest = DataManager::MaxFileSize;
    constexpr uint64_t Huge = 2ull << 30;
    constexpr uint64_t Little = 1u << 20;
    struct Case
    {
        const char* what;
        uint64_t size;   // of the file, sparse past what is written
        bool archive;    // an archive is written first
        bool sealed;     // its digest made for the grown file
        std::string opened;
        uint64_t mostRead;
    };
    const std::vector<Case> cases = {
        {"sparse file of zeros", Huge, false, false, BadArchive, Little},
        {"archive grown by a sparse tail", Huge, true, false, BadArchive, Little},
        {"archive one byte over the largest", Largest + 1, true, false, BadArchive, Little},
        // The packer writes nothing after the index, but an archive up to
        // the largest size its layout allows is read as before (a block of
        // it may be read twice, by the check's reader and by its hasher).
        {"archive of the largest size, sealed", Largest, true, true, "", 2 * Largest + Little},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_dir.Archive());
        if (c.archive)
            WriteArchive(m_dir.Archive(), {{"DB/Cities", RandomBytes(40, 9)}});
        else
            std::ofstream(m_dir.Archive(), std::ios::binary).close();
        std::filesystem::resize_file(m_dir.Archive(), c.size);
        if (c.sealed)
        {
            ASSERT_TRUE(ArchiveWriter::Seal(m_dir.Archive()).success);
        }

        const uint64_t before = BytesReadByThisProcess();
        EXPECT_EQ(DataManager::Open(m_dir.Dir()), c.opened);
        EXPECT_LE(BytesReadByThisProcess() - before, c.mostRead);
    }
}

// A record that would make the reader write outside the entry, read outside
// the data region or shrink the entry below zero is refused at open, even
// with a matching digest.
TEST_F(DataManagerOpen, RecordsThatDoNotFitTheirEntry)
{
    const std::string name = "Radar/RadarMapBG_5";
    struct Case
    {
        const char* what;
        size_t chunk;        // which chunk record to change
        size_t field;        // 0 file offset, 1 size, 2 destination; 3: the pad count
        uint64_t value;
    };
    // The entry: 150,000 bytes in three chunks of 65,536, 65,536 and 18,928.
    const std::vector<Case> cases = {
        {"destination plus size past the entry", 0, 2, 150000},
        {"destination that wraps around", 1, 2, UINT64_MAX - 15},
        {"overlapping chunks", 0, 2, 0},
        {"size not a multiple of 16", 2, 1, 65535},
        {"size that wraps around", 2, 1, UINT64_MAX - 15},
        {"chunk outside the data region", 1, 0, DataManager::DataRegionSize - 16},
        {"file offset that wraps around", 1, 0, UINT64_MAX - 15},
        {"pad count above the entry size", 0, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ArchiveLayout layout = WriteArchive(m_dir.Archive(), {{name, RandomBytes(150000, 10)}});
        const ArchiveEntryLayout& placed = Placed(layout, name);
        ASSERT_EQ(placed.record.chunks.size(), 3u);
        if (c.field == 3)
        {
            // A pad count can only exceed a small entry: make this one a single
            // 16-byte chunk and drop 17 bytes from it.
            const ArchiveEntryLayout& small = Placed(layout, "Logos/cpp");
            PatchFile(m_dir.Archive(), small.recordOffset + 24, {17});
        }
        else
        {
            PatchFile(m_dir.Archive(), placed.recordOffset + 25 + 24 * c.chunk + 8 * c.field,
                      LittleEndian(c.value));
        }
        ASSERT_TRUE(ArchiveWriter::Seal(m_dir.Archive()).success);
        EXPECT_EQ(DataManager::Open(m_dir.Dir()), BadArchive);
    }
}

TEST(DataManagerWellFormed, Rules)
{
    using Entry = DataManager::Entry;
    auto make = [](std::vector<DataManager::Chunk> chunks, uint8_t pad) {
        Entry entry;
        entry.chunks = std::move(chunks);
        entry.padCount = pad;
        return entry;
    };
    EXPECT_TRUE(DataManager::IsWellFormed(make({}, 0)));
    EXPECT_FALSE(DataManager::IsWellFormed(make({}, 1)));
    EXPECT_TRUE(DataManager::IsWellFormed(make({{0, 16, 0}}, 16)));
    EXPECT_FALSE(DataManager::IsWellFormed(make({{0, 16, 0}}, 17)));
    // Chunks are {file offset, size, destination}.
    EXPECT_TRUE(DataManager::IsWellFormed(make({{32, 16, 32}, {0, 32, 0}}, 0)));
    EXPECT_FALSE(DataManager::IsWellFormed(make({{32, 16, 40}, {0, 32, 0}}, 0)));   // past the end
    EXPECT_FALSE(DataManager::IsWellFormed(make({{32, 16, 16}, {0, 32, 0}}, 0)));   // overlap
    EXPECT_FALSE(DataManager::IsWellFormed(make({{32, 16, 32}, {0, 32, 16}}, 0)));  // gap at the start
    // The last 16 bytes before the index are still data; one more block is not.
    EXPECT_TRUE(DataManager::IsWellFormed(make({{DataManager::DataRegionSize - 1 - 15, 16, 0}}, 0)));
    EXPECT_FALSE(DataManager::IsWellFormed(make({{DataManager::DataRegionSize - 15, 16, 0}}, 0)));
}

TEST_F(DataManagerOpen, ReopeningForgetsTheFormerArchive)
{
    WriteArchive(m_dir.Archive(), {{"DB/Cities", TextBytes("first archive")}});
    ASSERT_EQ(DataManager::Open(m_dir.Dir()), "");
    SharedBytes held = DataManager::GetData("DB/Cities");
    EXPECT_EQ(*held, TextBytes("first archive"));

    WriteArchive(m_dir.Archive(), {{"DB/Cities", TextBytes("second archive")}});
    ASSERT_EQ(DataManager::Open(m_dir.Dir()), "");
    EXPECT_EQ(*DataManager::GetData("DB/Cities"), TextBytes("second archive"));
    EXPECT_EQ(*held, TextBytes("first archive"));
}
