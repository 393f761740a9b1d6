// The path dialog's directory lister against temporary folders: what it lists
// and in which order, what it marks, and the folders that used to break it
// (a link to nothing, a folder growing while read, names too long to join,
// a named pipe); and the listings' threads, never waited for while at work.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/DirectoryLister.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "support/RefusedThreads.h"

namespace fs = std::filesystem;

namespace
{

class DirectoryListerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogMuted() = true;
        char pattern[] = "/tmp/zephra_lister_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
        LogMuted() = false;
    }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(root / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A settings file of the kind: its digest, then the payload.
    void WriteGuarded(const std::string& name, FileKind kind) const
    {
        const std::vector<uint8_t> payload(64, 0x5a);
        std::vector<uint8_t> bytes(HMACDigestSize);
        ComputeHMAC(payload, bytes.data(), kind);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        WriteFile(name, bytes);
    }

    // A listing of the folder run on this thread.
    DirInfo List(FileKind kind, const std::set<std::string>& extensions, bool saveMode, std::string folder = {})
    {
        if (folder.empty())
            folder = root.string();
        std::memset(browse, 0, sizeof browse);
        std::strncpy(browse, folder.c_str(), sizeof browse - 1);
        DirInfo info;
        task.Stop();
        ListDirectory(info, browse, kind, task, extensions, saveMode);
        return info;
    }

    static std::vector<std::string> Names(const DirInfo& info)
    {
        std::vector<std::string> names;
        for (const DirEntryInfo& entry : info.entries)
            names.push_back(entry.name);
        return names;
    }

    fs::path root;
    char browse[DirectoryPathMax] = {};
    ThreadTask task;
};

TEST_F(DirectoryListerTest, ListsFoldersFirstThenAcceptedFilesByLowerCaseExtension)
{
    fs::create_directory(root / "sub");
    WriteFile("notes.txt", {1, 2, 3});
    WriteFile("Picture.PNG", {1, 2, 3});
    WriteFile("alpha.png", {1, 2, 3});
    WriteFile("noextension", {1});

    const DirInfo info = List(FileKinds::Png, {"png"}, false);
    ASSERT_TRUE(info.error.empty()) << info.error;
    EXPECT_EQ(info.path, fs::canonical(root).string());
    // Byte order: upper case before lower case.
    EXPECT_EQ(Names(info), (std::vector<std::string>{".", "..", "sub", "Picture.PNG", "alpha.png"}));
    for (const DirEntryInfo& entry : info.entries)
    {
        EXPECT_EQ(entry.fullPath, info.path + "/" + entry.name);
        EXPECT_FALSE(entry.bad) << "pictures carry no digest";
        EXPECT_TRUE(entry.error.empty()) << entry.name << ": " << entry.error;
    }
    EXPECT_TRUE(task.done);
    EXPECT_EQ(task.progress, 100);
}

TEST_F(DirectoryListerTest, MarksSettingsFilesWhoseDigestFailsExceptInSaveMode)
{
    WriteGuarded("good.zqx", FileKinds::Locale);
    WriteGuarded("profile.zqx", FileKinds::Profile); // another kind's key
    WriteFile("short.zqx", {1, 2, 3});

    struct Case
    {
        bool saveMode;
        std::vector<bool> bad; // good, profile, short
    };
    for (const Case& c : {Case{false, {false, true, true}}, Case{true, {false, false, false}}})
    {
        const DirInfo info = List(FileKinds::Locale, {"zqx"}, c.saveMode);
        ASSERT_EQ(Names(info), (std::vector<std::string>{".", "..", "good.zqx", "profile.zqx", "short.zqx"}));
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(info.entries[2 + i].bad, c.bad[i]) << info.entries[2 + i].name << " save " << c.saveMode;
    }
}

// A listing is logged as a summary with a line for each file it marks and
// why, not a line per file checked: a folder of thousands of settings files
// wrote a line for each.
TEST_F(DirectoryListerTest, AListingLogsASummaryAndEachMarkedFileWithItsReason)
{
    constexpr int Good = 2000;
    for (int i = 0; i < Good; ++i)
        WriteGuarded("city" + std::to_string(i) + ".zqx", FileKinds::Locale);
    WriteGuarded("profile.zqx", FileKinds::Profile); // another kind's key
    WriteFile("short.zqx", {1, 2, 3});
    ASSERT_EQ(::mkfifo((root / "pipe.zqx").c_str(), 0600), 0);
    fs::create_directory(root / "sub");

    LogMuted() = false;
    LogToMemory() = true;
    LogClearMemory();
    const DirInfo info = List(FileKinds::Locale, {"zqx"}, false);
    std::vector<std::string> lines = LogMemoryLines();
    lines.pop_back(); // the line not begun
    LogToMemory() = false;

    ASSERT_TRUE(info.error.empty()) << info.error;
    ASSERT_EQ(info.entries.size(), size_t{Good + 3 + 3});
    const std::string folder = info.path;
    const auto logged = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(logged("VerifyHMAC"), 0);
    EXPECT_EQ(logged("Directory listing: " + folder + "/profile.zqx is marked bad: its digest does not match "
                     "(damaged, or not a Locale file)"),
              1);
    EXPECT_EQ(logged("Directory listing: " + folder + "/short.zqx is marked bad: file size invalid (3 bytes)"), 1);
    EXPECT_EQ(logged("Directory listing: " + folder + "/pipe.zqx is marked bad: not a regular file"), 1);
    EXPECT_EQ(logged("Directory listing of " + folder + ": 3 folders and 2003 files, 2002 settings files checked, "
                     "3 marked bad"),
              1);
    // The two lines on the folder's path, the three marked files, the summary.
    EXPECT_EQ(lines.size(), 6u);
    for (const std::string& line : lines)
        EXPECT_LT(line.size(), 300u) << line;
}

TEST_F(DirectoryListerTest, LinkToNothingIsLeftOutAndTheRestListed)
{
    WriteFile("song.ogg", {1});
    fs::create_symlink(root / "gone.ogg", root / "dangling.ogg");
    fs::create_directory_symlink(root / "gone", root / "danglingdir");

    const DirInfo info = List(FileKinds::Audio, {"ogg"}, false);
    EXPECT_TRUE(info.error.empty()) << info.error;
    EXPECT_EQ(Names(info), (std::vector<std::string>{".", "..", "song.ogg"}));
}

TEST_F(DirectoryListerTest, MissingFolderAndResolvedPathWrittenBack)
{
    DirInfo info = List(FileKinds::Png, {"png"}, false, (root / "nowhere").string());
    EXPECT_EQ(info.error, std::string("Unable to open location: ") + std::strerror(ENOENT));
    EXPECT_TRUE(info.entries.empty());
    EXPECT_TRUE(task.done);

    // A path through ".." and a link is browsed as the folder it names.
    fs::create_directory(root / "sub");
    fs::create_directory_symlink(root / "sub", root / "link");
    info = List(FileKinds::Png, {"png"}, false, (root / "link" / ".." / "sub").string());
    EXPECT_TRUE(info.error.empty()) << info.error;
    EXPECT_EQ(std::string(browse), fs::canonical(root / "sub").string());
    EXPECT_EQ(info.path, std::string(browse));
}

TEST_F(DirectoryListerTest, CancelledListingEndsDoneWithoutEntries)
{
    for (int i = 0; i < 20; ++i)
        WriteFile("f" + std::to_string(i) + ".png", {1});
    std::memset(browse, 0, sizeof browse);
    std::strncpy(browse, root.c_str(), sizeof browse - 1);
    DirInfo info;
    task.cancel = true;
    ListDirectory(info, browse, FileKinds::Png, task, {"png"}, false);
    EXPECT_TRUE(task.done);
    EXPECT_TRUE(info.entries.empty());
    EXPECT_TRUE(info.error.empty());

    // Stop on a listing thread joins it and clears the flags.
    task.thread = std::thread(ListDirectory, std::ref(info), browse, FileKinds::Png, std::ref(task),
                              std::set<std::string>{"png"}, false);
    task.Stop();
    EXPECT_FALSE(task.thread.joinable());
    EXPECT_FALSE(task.done);
    EXPECT_FALSE(task.cancel);
    EXPECT_EQ(task.progress, 0);
}

TEST_F(DirectoryListerTest, NamedPipeIsMarkedWithoutBeingOpened)
{
    WriteGuarded("good.zqx", FileKinds::Locale);
    const fs::path pipe = root / "pipe.zqx";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    ASSERT_EQ(::mkfifo((root / "pipe.png").c_str(), 0600), 0);

    struct Case
    {
        FileKind kind;
        std::string extension;
        bool saveMode;
    };
    for (const Case& c : {Case{FileKinds::Locale, "zqx", false}, Case{FileKinds::Locale, "zqx", true},
                          Case{FileKinds::Png, "png", false}})
    {
        std::future<DirInfo> listing =
            std::async(std::launch::async, [&] { return List(c.kind, {c.extension}, c.saveMode); });
        bool waited = false;
        while (listing.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        {
            // A stuck open goes on once a writer comes and goes.
            waited = true;
            for (const char* name : {"pipe.zqx", "pipe.png"})
            {
                const int writer = ::open((root / name).c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
        }
        EXPECT_FALSE(waited) << "the lister opened the pipe";
        const DirInfo info = listing.get();
        const std::string pipeName = "pipe." + c.extension;
        for (const DirEntryInfo& entry : info.entries)
        {
            if (std::string(entry.name) == pipeName)
                EXPECT_TRUE(entry.bad) << "not a file to choose, kind " << c.extension << " save " << c.saveMode;
            else
                EXPECT_FALSE(entry.bad) << entry.name;
        }
        EXPECT_EQ(info.entries.size(), c.extension == "zqx" ? 4u : 3u);
    }
}

TEST_F(DirectoryListerTest, HugeFolderListsWholeAndCancelsInItsFirstPhase)
{
    constexpr int Pictures = 20000;
    for (int i = 0; i < Pictures; ++i)
        WriteFile("IMG_" + std::to_string(100000 + i) + ".png", {});
    WriteFile("notes.txt", {});

    const DirInfo info = List(FileKinds::Png, {"png"}, false);
    ASSERT_EQ(info.entries.size(), Pictures + 2u);
    EXPECT_EQ(info.entries[2].name, "IMG_100000.png");
    EXPECT_EQ(info.entries.back().name, "IMG_119999.png");
    EXPECT_EQ(info.entries.back().fullPath, info.path + "/IMG_119999.png");
    EXPECT_FALSE(info.entries.back().isDirectory);
    EXPECT_EQ(task.phase, ListingPhase::Checking);
    EXPECT_EQ(task.progress, 100);
    // An entry is a name, a path and flags, not the reader's 4.5 KB record.
    EXPECT_LT(sizeof(DirEntryInfo), 160u);

    // A cancel while the folder is still read: the listing ends in its
    // first phase, its progress seen moving, and nothing is kept.
    std::memset(browse, 0, sizeof browse);
    std::strncpy(browse, root.c_str(), sizeof browse - 1);
    DirInfo cancelled;
    task.Stop();
    std::thread lister(ListDirectory, std::ref(cancelled), browse, FileKinds::Png, std::ref(task),
                       std::set<std::string>{"png"}, false);
    int seen = 0;
    for (int i = 0; i < 100000 && !task.done && seen == 0; ++i)
    {
        if (task.phase == ListingPhase::Reading)
            seen = task.progress;
        std::this_thread::yield();
    }
    task.cancel = true;
    // Read after the cancel: still short of the last name, the lister
    // checks the cancel again before it can leave the first phase.
    const bool stillReading = task.phase == ListingPhase::Reading && task.progress < 100;
    lister.join();
    EXPECT_TRUE(task.done);
    EXPECT_GT(seen, 0) << "no progress shown while the folder was read";
    if (stillReading)
    {
        EXPECT_EQ(task.phase, ListingPhase::Reading);
        EXPECT_LT(task.progress, 100);
    }
    EXPECT_TRUE(cancelled.entries.empty());
    EXPECT_TRUE(cancelled.error.empty());
}

TEST_F(DirectoryListerTest, NamesTooLongToJoinAreLeftOut)
{
    // A folder whose path leaves less room than a long name needs: the full
    // path would pass the reader's record of 4096 bytes.
    fs::path deep = root;
    while (deep.string().size() < 3900)
        deep /= std::string(200, 'd');
    fs::create_directories(deep);
    const int folder = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const std::string longName = std::string(250, 'n') + ".png";
    const int file = ::openat(folder, longName.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0) << std::strerror(errno);
    ::close(file);
    const int shortFile = ::openat(folder, "s.png", O_CREAT | O_WRONLY, 0644);
    ::close(shortFile);
    ::close(folder);

    DirectoryReader reader{};
    ASSERT_EQ(OpenDirSorted(&reader, deep.c_str()), 0);
    std::vector<std::string> names;
    for (size_t i = 0; i < reader.n_files; ++i)
    {
        names.push_back(reader._files[i].name);
        EXPECT_LT(std::strlen(reader._files[i].path), DirectoryPathMax);
        EXPECT_STREQ(reader._files[i].extension, names.back() == "s.png" ? "png" : "");
    }
    DirectoryReader::Close(&reader);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "s.png"}));
}

TEST_F(DirectoryListerTest, FolderGrowingWhileReadStaysWithinItsList)
{
    for (int i = 0; i < 200; ++i)
        WriteFile("a" + std::to_string(i), {1});
    std::atomic<bool> stop{false};
    std::thread grower([&] {
        for (int i = 0; i < 1000 && !stop; ++i)
            WriteFile("b" + std::to_string(i), {1});
    });
    size_t lastCount = 0;
    for (int pass = 0; pass < 8; ++pass)
    {
        DirectoryReader reader{};
        ASSERT_EQ(OpenDirSorted(&reader, root.c_str()), 0);
        ASSERT_GE(reader.n_files, 202u);
        for (size_t i = 0; i < reader.n_files; ++i)
            ASSERT_NE(reader._files[i].name[0], '\0') << "record " << i << " of " << reader.n_files;
        lastCount = reader.n_files;
        DirectoryReader::Close(&reader);
    }
    stop = true;
    grower.join();
    EXPECT_LE(lastCount, 1202u);
}

// A listing held up in the system (as on a folder whose server no longer
// answers): it ignores cancel until the test releases it.
std::atomic<bool> g_releaseHeld{false};
std::atomic<int> g_heldEnded{0};

void HeldListing(DirInfo&, char*, FileKind, ThreadTask& task, std::set<std::string>, bool)
{
    while (!g_releaseHeld)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    task.done = true;
    ++g_heldEnded;
}

void WaitForHeldEnded(int count)
{
    for (int i = 0; i < 5000 && g_heldEnded < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(DirectoryListings, AListingAtWorkIsGivenUpNotWaitedFor)
{
    g_releaseHeld = false;
    g_heldEnded = 0;
    {
        DirectoryListings listings(&HeldListing);
        listings.Start("/", FileKinds::Png, {"png"}, false);
        // Another folder chosen while the first is stuck: no wait.
        listings.Start("/tmp", FileKinds::Png, {"png"}, false);
        EXPECT_EQ(listings.GivenUp(), 1u);
        EXPECT_FALSE(listings.Done());
        g_releaseHeld = true;
        WaitForHeldEnded(2);
        // The ended threads are joined: the given-up one by Reap, the shown
        // one by Done.
        listings.Reap();
        EXPECT_EQ(listings.GivenUp(), 0u);
        EXPECT_TRUE(listings.Done());
    }

    // The program's end waits a bounded time, then leaves a stuck listing.
    g_releaseHeld = false;
    g_heldEnded = 0;
    {
        DirectoryListings listings(&HeldListing);
        listings.Start("/", FileKinds::Png, {"png"}, false);
        listings.Shutdown(std::chrono::milliseconds(20));
        EXPECT_FALSE(listings.Started());
        EXPECT_EQ(listings.GivenUp(), 0u);
    }
    g_releaseHeld = true;
    WaitForHeldEnded(1);
    EXPECT_EQ(g_heldEnded, 1);
}

// With no thread to spare for a listing (a limit on the user's processes
// reached), the listing fails as a folder that cannot be opened does, and the
// browser says why. The thread's exception went up through the path dialog:
// from the locale's save-failure dialog ("Attempt to save again...", then
// "...") it ended the program, with the locale that could not be saved. A
// listing given up before is left to end on its own.
TEST(DirectoryListings, AListingWithNoThreadFailsAsAFolderThatCannotBeOpened)
{
    g_releaseHeld = false;
    g_heldEnded = 0;
    DirectoryListings listings(&HeldListing);
    listings.Start("/", FileKinds::Png, {"png"}, false);
    {
        refusedthreads::RefusedThreads refused;
        EXPECT_NO_THROW(listings.Start("/tmp", FileKinds::Png, {"png"}, false));
    }
    EXPECT_EQ(listings.GivenUp(), 1u);
    ASSERT_TRUE(listings.Done());
    EXPECT_STREQ(listings.Directory(), "/tmp");
    EXPECT_EQ(listings.Info().error, "Unable to open location: Resource temporarily unavailable");
    EXPECT_TRUE(listings.Info().entries.empty());
    EXPECT_FALSE(listings.Cancelled());

    // Threads to be had again: the next folder chosen is listed.
    g_releaseHeld = true;
    WaitForHeldEnded(1);
    listings.Start("/tmp", FileKinds::Png, {"png"}, false);
    WaitForHeldEnded(2);
    EXPECT_TRUE(listings.Done());
    EXPECT_EQ(listings.GivenUp(), 0u);
}

TEST(DirectoryListings, ListsAndResolvesInItsOwnBuffer)
{
    LogMuted() = true;
    DirectoryListings listings;
    listings.Start("/tmp/../tmp", FileKinds::Png, {"png"}, false);
    for (int i = 0; i < 5000 && !listings.Done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(listings.Done());
    EXPECT_STREQ(listings.Directory(), fs::canonical("/tmp").c_str());
    EXPECT_EQ(listings.Info().path, fs::canonical("/tmp").string());
    EXPECT_FALSE(listings.Cancelled());
    LogMuted() = false;
}

} // namespace
