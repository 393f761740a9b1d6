/*
 * Checks the foundation system helpers. It confirms that each exception type can be caught both as
 * ZephraException and as std::exception with its message intact. It checks that
 * wai_getExecutablePath reports the canonical /proc/self/exe path, including its length-only query
 * and its short-buffer behaviour. It checks that DirectoryReader opens, clears on failure and
 * closes, and that both entry comparators sort alike. The DirectoryTest fixture gives each test a
 * fresh mkdtemp directory under /tmp and removes it afterwards, so a reader opened there sees only
 * what the test creates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/System.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- exceptions

template <typename T>
void ExpectCaughtAsZephraAndStd(const char* message)
{
    // A T that does not derive from ZephraException is not caught by this handler and leaves the
    // function as an exception, which gtest reports as a failure of the calling test.
    try
    {
        throw T(message);
    }
    catch (const ZephraException& e)
    {
        EXPECT_STREQ(e.what(), message);
        // Reading what() again through a std::exception reference shows that the message also
        // survives the base-class call.
        const std::exception& asStd = e;
        EXPECT_STREQ(asStd.what(), message);
        return;
    }
    ADD_FAILURE() << "not caught as ZephraException";
}

TEST(Exceptions, FamilyCarriesTheMessageAndDerivesFromZephraException)
{
    ExpectCaughtAsZephraAndStd<ZephraException>("DataManager::GetData: No such data named x");
    ExpectCaughtAsZephraAndStd<SegmentException>("Narration specified but Sound engine pointer not initialized!");
    ExpectCaughtAsZephraAndStd<InvalidCCIconException>("icon");
    ExpectCaughtAsZephraAndStd<RadarException>("radar");
    ExpectCaughtAsZephraAndStd<GifException>("gif");
    ExpectCaughtAsZephraAndStd<NWSForecastException>("forecast");

    // This is checked at compile time: the family derives from std::runtime_error, so handlers
    // written for the standard types also catch it.
    static_assert(std::is_base_of_v<std::runtime_error, ZephraException>);
    try
    {
        // This exercises the std::string constructor, separately from the const char* one used by
        // the helper above.
        throw ZephraException(std::string("from a std::string"));
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "from a std::string");
    }
}

// ---------------------------------------------------------------- executable path

TEST(ExecutablePath, ResolvesProcSelfExe)
{
    const std::string expected = fs::canonical("/proc/self/exe").string();

    // With a null buffer and capacity 0 the call only measures: it returns the path length in
    // bytes, which must match the canonical path's length.
    const int length = wai_getExecutablePath(nullptr, 0, nullptr);
    ASSERT_EQ(length, static_cast<int>(expected.size()));

    // The buffer holds one extra '#' sentinel past the length, to show whether the call writes
    // beyond its capacity. For example, a 20-byte path gets a 21-byte buffer, and buffer[20] must
    // stay '#'.
    std::vector<char> buffer(length + 1, '#');
    int dirname = -1;
    EXPECT_EQ(wai_getExecutablePath(buffer.data(), length, &dirname), length);
    EXPECT_EQ(std::string(buffer.data(), length), expected);
    EXPECT_EQ(buffer[length], '#'); // no terminating NUL written
    // dirname receives the index of the last '/', which is also the length of the parent-directory
    // prefix; the next line compares that prefix with parent_path.
    EXPECT_EQ(dirname, static_cast<int>(expected.rfind('/')));
    EXPECT_EQ(expected.substr(0, dirname), fs::path(expected).parent_path().string());

    int untouched = -7;
    EXPECT_EQ(wai_getExecutablePath(nullptr, 0, &untouched), length); // capacity 0 copies nothing
    EXPECT_EQ(untouched, -7);

    // The capacity is one byte short of the length. The call still returns the full length, but it
    // copies nothing and leaves dirname alone, so a caller learns how much room it needs.
    std::vector<char> small(length, '#');
    EXPECT_EQ(wai_getExecutablePath(small.data(), length - 1, &untouched), length);
    EXPECT_EQ(small[0], '#');
    EXPECT_EQ(untouched, -7);
}

// ---------------------------------------------------------------- directory reader

class DirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so pattern must be a writable array, not a string
        // literal.
        char pattern[] = "/tmp/zephra-dir-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Close and a failed Open must reset every field: path to an empty string, both counters to
    // zero and all three pointers to null.
    static void ExpectCleared(const DirectoryReader& reader)
    {
        EXPECT_EQ(reader.path[0], '\0');
        EXPECT_EQ(reader.has_next, 0);
        EXPECT_EQ(reader.n_files, 0u);
        EXPECT_EQ(reader._files, nullptr);
        EXPECT_EQ(reader._d, nullptr);
        EXPECT_EQ(reader._e, nullptr);
    }

    fs::path dir;
};

TEST_F(DirectoryTest, TrailingSeparatorsAreRemovedFromTheStoredPath)
{
    // Every trailing '/' is dropped, except that a path made only of separators keeps one, so "//"
    // is stored as "/" rather than as an empty path.
    const struct
    {
        std::string path;
        std::string stored;
    } cases[] = {
        {dir.string() + "///", dir.string()},
        {dir.string() + "/", dir.string()},
        {dir.string(), dir.string()},
        {"/", "/"},
        {"//", "/"},
    };
    for (const auto& c : cases)
    {
        DirectoryReader reader{};
        ASSERT_EQ(DirectoryReader::Open(&reader, c.path.c_str()), 0) << c.path;
        EXPECT_STREQ(reader.path, c.stored.c_str()) << c.path;
        EXPECT_NE(reader._d, nullptr);
        DirectoryReader::Close(&reader);
        ExpectCleared(reader);
    }
}

TEST_F(DirectoryTest, EmptyDirectoryStillHasItsDotEntries)
{
    DirectoryReader reader{};
    ASSERT_EQ(DirectoryReader::Open(&reader, dir.c_str()), 0);
    EXPECT_EQ(reader.has_next, 1);
    ASSERT_NE(reader._e, nullptr);

    // The current entry is the first; the handle yields the rest.
    std::vector<std::string> names{reader._e->d_name};
    // Open has already read the first entry into _e, so the remaining entries come straight from
    // the DIR handle. Sorting removes readdir's unspecified order.
    while (const dirent* entry = ::readdir(reader._d))
        names.push_back(entry->d_name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", ".."}));
    DirectoryReader::Close(&reader);
}

TEST_F(DirectoryTest, OpenFailuresSetTheErrorNumberAndLeaveTheReaderCleared)
{
    std::ofstream(dir / "file.txt") << "x";
    const std::string file = (dir / "file.txt").string();
    const std::string missing = (dir / "none").string();
    // 4096 bytes of 'a' is expected to fail with ENAMETOOLONG rather than reach a directory
    // lookup.
    const std::string tooLong(4096, 'a');

    const struct
    {
        const char* path;
        int error;
    } cases[] = {
        {nullptr, EINVAL},
        {"", EINVAL},
        {tooLong.c_str(), ENAMETOOLONG},
        {file.c_str(), ENOTDIR},
        {missing.c_str(), ENOENT},
    };
    for (const auto& c : cases)
    {
        DirectoryReader reader{};
        // errno is zeroed before each case so that a value left by an earlier case cannot pass for
        // the expected one.
        errno = 0;
        EXPECT_EQ(DirectoryReader::Open(&reader, c.path), -1) << (c.path ? c.path : "(null)");
        EXPECT_EQ(errno, c.error) << (c.path ? c.path : "(null)");
        ExpectCleared(reader);
    }

    errno = 0;
    // A null reader is also rejected with EINVAL; there is no struct to clear.
    EXPECT_EQ(DirectoryReader::Open(nullptr, dir.c_str()), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(DirectoryTest, CloseFreesTheFileListAndIsSafeWhenNothingIsOpen)
{
    DirectoryReader reader{};
    DirectoryReader::Close(&reader); // never opened
    DirectoryReader::Close(nullptr);
    ExpectCleared(reader);

    // The lower-case tinydir_open and tinydir_close names are exercised alongside the
    // DirectoryReader statics. The file list comes from calloc so that freeing _files on close
    // matches its allocator.
    ASSERT_EQ(tinydir_open(&reader, dir.c_str()), 0);
    reader.n_files = 3;
    reader._files = static_cast<DirectoryEntry*>(std::calloc(3, sizeof(DirectoryEntry)));
    tinydir_close(&reader);
    ExpectCleared(reader);
}

DirectoryEntry MakeEntry(const char* name, bool isDirectory)
{
    DirectoryEntry entry{};
    // strncpy stops one byte short of the array, so the zero-initialised last byte keeps the name
    // terminated.
    std::strncpy(entry.name, name, sizeof entry.name - 1);
    entry.is_dir = isDirectory ? 1 : 0;
    entry.is_reg = isDirectory ? 0 : 1;
    return entry;
}

TEST(DirectoryEntries, DirectoriesFirstThenNamesInByteOrder)
{
    const struct
    {
        const char* name;
        bool isDirectory;
    } input[] = {{"b", false}, {"A", false}, {"a", false}, {"z", true}, {"Music", true}, {"a.dat", false}};

    // Both comparators must produce the same order: directories before files, then names by byte
    // value. So 'A' (0x41) comes before 'a' (0x61), and "a" comes before "a.dat", of which it is a
    // prefix.
    for (auto compare : {&CompareDirectoryEntries, &_tinydir_file_cmp})
    {
        std::vector<DirectoryEntry> entries;
        for (const auto& item : input)
            entries.push_back(MakeEntry(item.name, item.isDirectory));
        std::qsort(entries.data(), entries.size(), sizeof(DirectoryEntry), compare);

        std::vector<std::string> order;
        for (const DirectoryEntry& entry : entries)
            order.push_back(entry.name);
        EXPECT_EQ(order, (std::vector<std::string>{"Music", "z", "A", "a", "a.dat", "b"}));
    }

    // Names are compared over at most 256 bytes.
    DirectoryEntry first = MakeEntry("", false);
    DirectoryEntry second = MakeEntry("", false);
    // Both names fill the whole array with no terminator. Their comparing equal shows the
    // comparison stops at the array's end.
    std::memset(first.name, 'x', sizeof first.name);
    std::memset(second.name, 'x', sizeof second.name);
    EXPECT_EQ(CompareDirectoryEntries(&first, &second), 0);
}

} // namespace
