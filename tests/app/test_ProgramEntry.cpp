// The program's entry without a display: the version text and support
// header, the settings tables, and the single-instance lock with the real
// executable started in directories of its own.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/Paths.h"
#include "app/ProgramEntry.h"
#include "app/ProgramTables.h"
#include "app/ProgramVersion.h"
#include "app/SingleInstance.h"
#include "foundation/Log.h"
#include "support/ProgramRun.h"

using namespace std::chrono_literals;
using apptest::HaveGdb;
using apptest::ProgramDirectory;
using apptest::ProgramProcess;
using apptest::ReadText;

namespace
{

constexpr auto ProgramTimeout = 60s;

std::string AlreadyRunningLine(const ProgramDirectory& directory)
{
    return "There is already a running instance of '" + directory.Path() +
           "'. This program can only run one instance per each unique location";
}

// The log's lines without their time stamps, in order.
std::vector<std::string> LogMessages(const std::string& path)
{
    std::vector<std::string> messages;
    std::string text = ReadText(path);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        const size_t stamp = line.rfind("] ", 40);
        if (!line.empty() && line[0] == '[' && stamp != std::string::npos)
            line = line.substr(stamp + 2);
        if (!line.empty())
            messages.push_back(line);
        start = end + 1;
    }
    return messages;
}

} // namespace

TEST(ProgramVersion, TextHasFiveBuildDigits)
{
    const struct
    {
        uint32_t version;
        const char* text;
    } cases[] = {
        {MakeVersion(4, 0, 203), "4.0.00203"},
        {MakeVersion(4, 0, 7), "4.0.00007"},
        {MakeVersion(4, 0, 65535), "4.0.65535"},
        {MakeVersion(4, 1, 0), "4.1.00000"},
        {MakeVersion(255, 255, 65535), "255.255.65535"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionToString(c.version), c.text) << std::hex << c.version;
    EXPECT_EQ(GetVersionString(), "4.0.00203");
}

TEST(ProgramVersion, SupportHeaderIsLittleEndianHex)
{
    std::string versionPart;
    std::string timePart;
    MakeSupportHeaderParts(GetVersion(), 0x0102030405060708LL, versionPart, timePart);
    EXPECT_EQ(versionPart, "CB000004");
    EXPECT_EQ(timePart, "0807060504030201");

    MakeSupportHeaderParts(MakeVersion(4, 0, 7), 1500000000, versionPart, timePart);
    EXPECT_EQ(versionPart, "07000004");
    EXPECT_EQ(timePart, "002F685900000000");
}

TEST(ProgramTables, PathsZonesColoursAndFileKinds)
{
    EXPECT_EQ(JoinPath("/opt/zephra", "profile.dat"), "/opt/zephra/profile.dat");
    EXPECT_EQ(JoinPath("", "log.txt"), "/log.txt");

    EXPECT_EQ(FindTimeZoneIndex(""), 0);
    EXPECT_EQ(FindTimeZoneIndex("Chicago"), 2);
    EXPECT_EQ(FindTimeZoneIndex("Indiana/Indianapolis"), 9);
    EXPECT_EQ(FindTimeZoneIndex("Phoenix"), 20);
    EXPECT_EQ(FindTimeZoneIndex("America/Chicago"), -1);
    EXPECT_EQ(FindTimeZoneIndex("chicago"), -1);

    EXPECT_EQ(ConfigBackgroundClearColor(), RGBAColor(14, 14, 14, 255));

    EXPECT_EQ(FileKindName(FileKinds::Locale), "Locale");
    EXPECT_EQ(FileKindName(FileKinds::Profile), "Profile");
    EXPECT_EQ(FileKindName(FileKinds::FipsShapes), "NWS FIPS Shape Database");
    EXPECT_EQ(FileKindName(FileKinds::ZoneShapes), "NWS Zones Shape Database");
    EXPECT_EQ(FileKindName(FileKinds::Png), "PNG");
    EXPECT_EQ(FileKindName(FileKinds::Audio), "Audio");
}

// The lock is held by this test process; a copy started in the same
// directory ends at once, exit status 0, with both lines and no log.
TEST(SingleInstance, SecondCopyInTheSameDirectoryEndsAtOnce)
{
    ProgramDirectory directory;
    ASSERT_EQ(LockSingleInstance(directory.Path()), InstanceLock::Held);
    ASSERT_GE(LockFileDescriptor(), 0);

    ProgramProcess second(directory, false);
    EXPECT_EQ(second.Wait(ProgramTimeout), 0);
    const std::string errors = ReadText(directory.File("stderr.txt"));
    EXPECT_NE(errors.find("lockf: "), std::string::npos) << errors;
    EXPECT_NE(errors.find(", " + directory.File("pid.lock")), std::string::npos) << errors;
    EXPECT_NE(errors.find(AlreadyRunningLine(directory)), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(directory.File("log.txt")));

    // This process still holds its lock.
    EXPECT_GE(LockFileDescriptor(), 0);
    ReleaseSingleInstance();
    EXPECT_EQ(LockFileDescriptor(), -1);
}

// A lock file left behind blocks nothing, and a copy in another directory
// runs beside a locked one. Without a display the program then fails to make
// its window: the fatal-error path ends it with status 1.
TEST(SingleInstance, StaleLockAndOtherDirectoryDoNotBlock)
{
    ProgramDirectory locked;
    ASSERT_EQ(LockSingleInstance(locked.Path()), InstanceLock::Held);

    ProgramDirectory other;
    apptest::WriteBytes(other.File("pid.lock"), {});
    ProgramProcess run(other, false);
    EXPECT_EQ(run.Wait(ProgramTimeout), 1);
    ReleaseSingleInstance();

    const std::vector<std::string> log = LogMessages(other.File("log.txt"));
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "***** Opening log file *****");
    EXPECT_EQ(log[1], "Full binary = " + other.Executable());
    // The fatal-error lines come after the Simulator has been destroyed.
    const auto fatal = std::find(log.begin(), log.end(), "Fatal Error:");
    ASSERT_NE(fatal, log.end());
    ASSERT_GE(log.end() - fatal, 4);
    EXPECT_EQ(fatal[1], "Failed to initialize GLFW!");
    // Then the library's own reason, which its error callback recorded.
    EXPECT_NE(fatal[2].find("The DISPLAY environment variable is missing"), std::string::npos) << fatal[2];
    EXPECT_EQ(fatal[3], "Terminating application.");
    EXPECT_NE(std::find(log.begin(), fatal, "ProfileData dtor"), fatal);
    const std::string errors = ReadText(other.File("stderr.txt"));
    EXPECT_EQ(errors.find("already a running instance"), std::string::npos);
    // The reason is told where the user who started it looks, too.
    EXPECT_NE(errors.find("Fatal error: Failed to initialize GLFW!"), std::string::npos) << errors;
    EXPECT_NE(errors.find("The DISPLAY environment variable is missing"), std::string::npos) << errors;
    EXPECT_NE(errors.find(other.File("log.txt")), std::string::npos) << errors;
    // Nothing was read, so nothing is written.
    EXPECT_FALSE(std::filesystem::exists(other.File("profile.dat")));
}

// A file size limit that the log passes: the write past it fails, and the
// program goes on to end as it would without the limit, saying why. The
// limit's signal ended it at once instead, without a word, as it would have
// ended it in the middle of a save. The log's lines before the failure pass
// the limit; the reason on standard error does not.
TEST(FileSizeLimit, TheLogPassingItDoesNotEndTheProgram)
{
    constexpr rlim_t Limit = 400;
    ProgramDirectory directory;
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit capped = saved;
    capped.rlim_cur = Limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
    // The limit is the started program's; this process writes nothing under it.
    std::optional<ProgramProcess> run;
    try
    {
        run.emplace(directory, false);
    }
    catch (...)
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        throw;
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(run->Wait(ProgramTimeout), 1);
    const std::string log = ReadText(directory.File("log.txt"));
    EXPECT_EQ(log.size(), Limit);
    EXPECT_NE(log.find("***** Opening log file *****"), std::string::npos) << log;
    const std::string errors = ReadText(directory.File("stderr.txt"));
    EXPECT_NE(errors.find("Fatal error: Failed to initialize GLFW!"), std::string::npos) << errors;
}

// The log is a file of the locked directory, which a copy started there
// opens as soon as the lock is free: the run's last lines are written while
// it still holds the lock, or the two copies write one log at once (and the
// last line of a full log moved the other copy's newly opened log aside).
TEST(SingleInstance, TheLockIsReleasedOnlyAfterTheLogIsClosed)
{
    static std::string logPath;
    static std::vector<std::string> logAtRelease;
    const LockCall recordingLock = [](int file, int command, off_t length) {
        if (command == F_ULOCK)
            logAtRelease = LogMessages(logPath);
        return lockf(file, command, length);
    };
    ProgramDirectory directory(false);
    logPath = directory.File("log.txt");
    logAtRelease.clear();
    ASSERT_EQ(LockSingleInstance(directory.Path(), recordingLock), InstanceLock::Held);
    OpenLogFile(logPath);
    LogLine("a run");

    FinishRun();
    EXPECT_EQ(LockFileDescriptor(), -1);
    const std::vector<std::string> expected = {"***** Opening log file *****", "a run",
                                               "***** Closing log file *****"};
    EXPECT_EQ(logAtRelease, expected);
}

// A lock file that cannot be opened is not a second instance: the program
// says so and does not run.
TEST(SingleInstance, UnopenableLockFileIsNotASecondInstance)
{
    ProgramDirectory directory;
    std::filesystem::create_directory(directory.File("pid.lock"));

    ProgramProcess run(directory, false);
    EXPECT_EQ(run.Wait(ProgramTimeout), 1);
    const std::string errors = ReadText(directory.File("stderr.txt"));
    EXPECT_NE(errors.find("open: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("Cannot create the lock file in '" + directory.Path() + "'"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("already a running instance"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(directory.File("log.txt")));
}

// A lock file that was made but cannot be locked for a reason other than
// another process's lock (a file system without locks) is not a second
// instance either, and the program says that the lock failed, not the file.
TEST(SingleInstance, ALockFailingForAnotherReasonSaysWhatFailed)
{
    static int lockError = 0;
    const LockCall failingLock = [](int, int, off_t) {
        errno = lockError;
        return -1;
    };
    const struct
    {
        int error;
        InstanceLock result;
    } cases[] = {
        {ENOLCK, InstanceLock::Unlockable},
        {EINVAL, InstanceLock::Unlockable},
        {EAGAIN, InstanceLock::OtherInstance},
        {EACCES, InstanceLock::OtherInstance},
    };
    ProgramDirectory directory;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        lockError = c.error;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LockSingleInstance(directory.Path(), failingLock), c.result);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, "lockf: " + std::string(std::strerror(c.error)) + ", " + directory.File("pid.lock") + "\n");
        ReleaseSingleInstance();
    }
    EXPECT_TRUE(std::filesystem::exists(directory.File("pid.lock")));

    const std::string message = InstanceLockMessage(InstanceLock::Unlockable, directory.Path());
    EXPECT_EQ(message.find("Cannot lock the file '" + directory.File("pid.lock") + "'"), 0u) << message;
    EXPECT_EQ(message.find("Cannot create"), std::string::npos) << message;
    EXPECT_EQ(InstanceLockMessage(InstanceLock::OtherInstance, directory.Path()), AlreadyRunningLine(directory));
    EXPECT_EQ(InstanceLockMessage(InstanceLock::Unavailable, directory.Path()).find("Cannot create the lock file in '" +
                                                                                    directory.Path() + "'"),
              0u);
    EXPECT_EQ(InstanceLockMessage(InstanceLock::Held, directory.Path()), "");
}

// The runs of the real program above and in the display tests: one that does
// not end in time is killed, and what its threads were doing is kept for the
// failure's message.
TEST(ProgramRun, AProgramThatDoesNotEndIsKilledWithItsThreadsDescribed)
{
    ProgramDirectory directory("/bin/sleep", false);
    ProgramProcess run(directory, false, {"60"});
    EXPECT_EQ(run.Wait(300ms), -1);
    EXPECT_FALSE(run.IsRunning());
    const std::string errors = ReadText(directory.File("stderr.txt"));
    EXPECT_NE(errors.find("did not end in time"), std::string::npos) << errors;
    // Its one thread, named as the executable, asleep.
    EXPECT_NE(errors.find(" zephra S "), std::string::npos) << errors;
    // Where gdb is installed, the thread's stack follows.
    if (HaveGdb())
    {
        EXPECT_NE(errors.find("#0 "), std::string::npos) << errors;
    }
}
