// What a power cut leaves of a save: the system calls that make a replace
// lasting (flushing the new content, renaming it over the old file, flushing
// the folder that holds the new name) are recorded as WriteFile makes them.
// The file's own flush makes its bytes lasting, but the rename is only an
// entry of the folder, which a power cut undoes until the folder is flushed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Text.h"

namespace
{

namespace fs = std::filesystem;

struct Event
{
    enum Kind
    {
        FileFlushed,
        FolderFlushed,
        Renamed,
    } kind;
    std::string path; // the flushed file or folder, or the rename's new name
    std::string from; // the rename's old name
};

bool g_recording = false;
std::vector<Event> g_events;
// The error that a folder's flush fails with; 0 for none.
int g_folderFlushError = 0;

std::string Canonical(const std::string& path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
    return error ? path : canonical.string();
}

} // namespace

extern "C" int fsync(int fd)
{
    if (g_recording)
    {
        struct stat status;
        const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
        std::error_code error;
        const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
        g_events.push_back({folder ? Event::FolderFlushed : Event::FileFlushed, path.string(), {}});
        if (folder && g_folderFlushError != 0)
        {
            errno = g_folderFlushError;
            return -1;
        }
    }
    using Flush = int (*)(int);
    static const Flush real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const std::string source = g_recording ? Canonical(from) : std::string();
    const int result = real(from, to);
    if (g_recording && result == 0)
        g_events.push_back({Event::Renamed, Canonical(to), source});
    return result;
}

namespace
{

class SaveOnDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zephra-save-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = fs::canonical(pattern);
        workingFolder = fs::current_path();
        g_events.clear();
        g_folderFlushError = 0;
    }
    void TearDown() override
    {
        g_recording = false;
        g_folderFlushError = 0;
        fs::current_path(workingFolder);
        fs::remove_all(dir);
    }

    OpResult Save(const std::string& path, const std::string& content)
    {
        g_events.clear();
        g_recording = true;
        const OpResult result = WriteFile(path, std::vector<uint8_t>(content.begin(), content.end()));
        g_recording = false;
        return result;
    }

    static std::string Get(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir;
    fs::path workingFolder;
};

// Whatever the path names (a new file, one replaced, a symbolic link into
// another folder, a bare name in the working folder), the saved file is
// where a power cut would leave it once the save has returned: its content
// flushed before it took the name, and the folder that holds the name (the
// link's target's, not the link's) flushed after.
TEST_F(SaveOnDiskTest, ASaveReportedDoneOutlastsAPowerCut)
{
    fs::create_directory(dir / "kept");
    std::ofstream(dir / "old.dat") << "old";
    std::ofstream(dir / "kept" / "target.dat") << "old";
    fs::create_symlink(dir / "kept" / "target.dat", dir / "link.dat");
    std::ofstream(dir / "bare.dat") << "old";

    const struct
    {
        std::string path;  // as given to the save
        fs::path saved;    // the file that takes the new content
    } cases[] = {
        {(dir / "new.dat").string(), dir / "new.dat"},
        {(dir / "old.dat").string(), dir / "old.dat"},
        {(dir / "link.dat").string(), dir / "kept" / "target.dat"},
        {"bare.dat", dir / "bare.dat"},
    };

    // The bare name is of the working folder: the test's own, until the end.
    fs::current_path(dir);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(Save(c.path, "new").success);
        EXPECT_EQ(Get(c.saved), "new");

        const auto renamed = std::find_if(g_events.begin(), g_events.end(), [&](const Event& event) {
            return event.kind == Event::Renamed && event.path == c.saved.string();
        });
        ASSERT_NE(renamed, g_events.end());
        const std::string temporary = renamed->from;
        EXPECT_TRUE(std::any_of(g_events.begin(), renamed, [&](const Event& event) {
            return event.kind == Event::FileFlushed && event.path == temporary;
        })) << "the content was not flushed before it took the name";
        EXPECT_TRUE(std::any_of(renamed, g_events.end(), [&](const Event& event) {
            return event.kind == Event::FolderFlushed && event.path == c.saved.parent_path().string();
        })) << "the folder holding the name was not flushed after the rename";
    }
}

// A folder that cannot be flushed leaves the save unsure to last: it is
// reported with the system's reason, as a failed flush of the file is.
TEST_F(SaveOnDiskTest, AFolderThatCannotBeFlushedFailsTheSave)
{
    g_folderFlushError = EIO;
    const OpResult result = Save((dir / "profile.dat").string(), "new");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorText, "Unable to write '" + (dir / "profile.dat").string() + "': Input/output error");
}

} // namespace
