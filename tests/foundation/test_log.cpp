#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <vector>

#include "foundation/Log.h"
#include "foundation/LogLimits.h"
#include "support/PipeEnds.h"

namespace {

namespace fs = std::filesystem;

const std::string PrefixPattern = R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{9}\] )";
const size_t PrefixLength = std::string("[2017-03-04 05:06:07.123456789] ").size();

// Every test writes to the memory sink only, starting from an empty log.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogMuted() = false;
        LogToStdout() = false;
        LogToMemory() = true;
        LogClearMemory();
    }

    void TearDown() override
    {
        LogMuted() = false;
        LogToMemory() = false;
    }

    // The finished lines, each without its prefix (checked) and line end.
    static std::vector<std::string> Bodies()
    {
        std::vector<std::string> lines = LogMemoryLines();
        EXPECT_TRUE(lines.back().empty()) << "a line was left open";
        lines.pop_back();
        // std::regex recurses per character: match only the prefix with it.
        const std::regex prefix(PrefixPattern);
        std::vector<std::string> bodies;
        for (const std::string& line : lines)
        {
            const bool stamped = line.size() > PrefixLength &&
                                 std::regex_match(line.substr(0, PrefixLength), prefix) && line.back() == '\n';
            EXPECT_TRUE(stamped) << line;
            bodies.push_back(stamped ? line.substr(PrefixLength, line.size() - PrefixLength - 1) : line);
        }
        return bodies;
    }
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogTimestamp, FormatsUtcCalendarTimeWithNanoseconds)
{
    const struct
    {
        int64_t ns;
        const char* expected;
    } cases[] = {
        {0, "[1970-01-01 00:00:00.000000000] "},
        {42, "[1970-01-01 00:00:00.000000042] "},
        {1488603967123456789LL, "[2017-03-04 05:06:07.123456789] "},
        {951825600000000000LL, "[2000-02-29 12:00:00.000000000] "},
        {-1, "[1969-12-31 23:59:59.999999999] "},
        {std::numeric_limits<int64_t>::min(), "[1677-09-21 00:12:43.145224192] "},
        {std::numeric_limits<int64_t>::max(), "[2262-04-11 23:47:16.854775807] "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLogTimestamp(c.ns), c.expected) << c.ns;
}

TEST(LogCallbackPointer, IsNullUntilSetAndForwardsWhenSet)
{
    EXPECT_EQ(LogCallback, nullptr);
    LogToMemory() = true;
    LogClearMemory();
    LogCallback = LogLine;
    LogCallback("engine %d", 7);
    LogCallback = nullptr;
    const std::vector<std::string> lines = LogMemoryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(PrefixLength), "engine 7\n");
    LogToMemory() = false;
}

TEST_F(LogTest, LineIsStampedFormattedAndEnded)
{
    LogLine("value %d of %s", 3, "three");
    const std::vector<std::string> lines = LogMemoryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("^" + PrefixPattern + "value 3 of three\n$"))) << lines[0];
    EXPECT_EQ(lines[1], "");
}

TEST_F(LogTest, PrintContinuesTheLineWithoutANewPrefix)
{
    LogPrint("A");
    LogLine("B");
    LogPrint("one ");
    LogPrint("two ");
    LogLineString("three");
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"AB", "one two three"}));
}

TEST_F(LogTest, EmptyFormatWritesOnlyThePrefix)
{
    const char* empty = "";
    LogLine(empty, 0);
    EXPECT_EQ(Bodies(), (std::vector<std::string>{""}));
}

TEST_F(LogTest, FormattedMessagesAreCutAt8191Characters)
{
    const std::string exact(8191, 'x');
    const std::string longer(9000, 'y');
    LogLine("%s", exact.c_str());
    LogLine("%s", longer.c_str());
    EXPECT_EQ(Bodies(), (std::vector<std::string>{exact, longer.substr(0, 8191)}));
}

TEST_F(LogTest, LineStringIsNeitherFormattedNorCut)
{
    const std::string text = "100% sure %s %d " + std::string(10000, 'z');
    LogLineString(text);
    EXPECT_EQ(Bodies(), (std::vector<std::string>{text}));
}

TEST_F(LogTest, NewlineInsideAMessageStartsNoPrefix)
{
    LogLine("first\nsecond");
    const std::vector<std::string> lines = LogMemoryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(PrefixLength), "first\nsecond\n");
}

TEST_F(LogTest, MutedCallsWriteNothingAndKeepAnOpenLineOpen)
{
    LogPrint("start ");
    LogMuted() = true;
    LogLine("hidden");
    LogLineString("hidden too");
    LogPrint("hidden as well");
    LogMuted() = false;
    LogLine("end");
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"start end"}));
}

TEST_F(LogTest, StandardOutputGetsTheSameLines)
{
    LogToStdout() = true;
    ::testing::internal::CaptureStdout();
    LogPrint("to ");
    LogLine("stdout");
    const std::string out = ::testing::internal::GetCapturedStdout();
    LogToStdout() = false;
    EXPECT_TRUE(std::regex_match(out, std::regex("^" + PrefixPattern + "to stdout\n$"))) << out;
}

TEST_F(LogTest, ConcurrentCallsNeverInterleave)
{
    constexpr int Threads = 8;
    constexpr int PerThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
    {
        workers.emplace_back([t] {
            for (int i = 0; i < PerThread; ++i)
            {
                if (i % 2)
                    LogLine("thread %d line %d %s", t, i, std::string(200, char('a' + t)).c_str());
                else
                    LogLineString("thread " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    const std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), size_t{Threads * PerThread});
    std::vector<int> next(Threads, 0);
    const std::regex shape(R"(thread (\d) line (\d+)( [a-h]{200})?)");
    for (const std::string& body : bodies)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(body, match, shape)) << body;
        const int t = std::stoi(match[1]);
        EXPECT_EQ(std::stoi(match[2]), next[t]++);
        if (match[3].matched)
        {
            EXPECT_EQ(match[3].str(), " " + std::string(200, char('a' + t)));
        }
    }
}

class LogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zephra-log-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        LogToMemory() = false;
        LogMuted() = false;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(LogFileTest, RunsAppendToTheSameFileEachClosedByAnEmptyLine)
{
    const fs::path file = dir / "log.txt";
    LogLine("before any file"); // goes nowhere
    OpenLogFile(file.string());
    LogLine("first run %d", 1);
    CloseLogFile();
    LogLine("between runs"); // goes nowhere
    CloseLogFile();          // nothing open: does nothing
    OpenLogFile(file.string());
    LogPrint("second ");
    LogLine("run");
    CloseLogFile();

    const std::string p = PrefixPattern;
    const std::regex expected("^" + p + "\\*\\*\\*\\*\\* Opening log file \\*\\*\\*\\*\\*\n" + p + "first run 1\n" + p +
                              "\\*\\*\\*\\*\\* Closing log file \\*\\*\\*\\*\\*\n\n" + p +
                              "\\*\\*\\*\\*\\* Opening log file \\*\\*\\*\\*\\*\n" + p + "second run\n" + p +
                              "\\*\\*\\*\\*\\* Closing log file \\*\\*\\*\\*\\*\n\n$");
    const std::string content = ReadAll(file);
    EXPECT_TRUE(std::regex_match(content, expected)) << content;
}

TEST_F(LogFileTest, UnopenableFileSilencesTheFileSinkWithoutFailing)
{
    OpenLogFile((dir / "missing" / "log.txt").string());
    LogLine("nowhere");
    CloseLogFile();
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // A later open of a usable path works again.
    const fs::path file = dir / "log.txt";
    OpenLogFile(file.string());
    LogLine("somewhere");
    CloseLogFile();
    EXPECT_NE(ReadAll(file).find("somewhere\n"), std::string::npos);
}

// A log path that is a named pipe: written while a reader listens, and left
// silent without one instead of waiting for a reader (the program would not
// start).
TEST_F(LogFileTest, NamedPipeIsWrittenOnlyWhileItHasAReader)
{
    const fs::path pipe = dir / "log.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OpenLogFile(pipe.string());
    LogLine("to the reader");
    CloseLogFile();
    char received[4096];
    const ssize_t got = ::read(reader, received, sizeof received);
    ::close(reader);
    ASSERT_GT(got, 0);
    EXPECT_NE(std::string(received, static_cast<size_t>(got)).find("to the reader\n"), std::string::npos);

    // Should the open wait and a reader come and go, the lines written later
    // meet a pipe without a reader.
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    std::future<void> opened = std::async(std::launch::async, [&] {
        OpenLogFile(pipe.string());
        LogLine("to no one");
        CloseLogFile();
    });
    EXPECT_FALSE(testsupport::WaitedForTheOtherEnd(opened, pipe.string(), O_RDONLY))
        << "the open waited for a reader";

    const fs::path file = dir / "next.txt";
    OpenLogFile(file.string());
    LogLine("somewhere");
    CloseLogFile();
    std::signal(SIGPIPE, previousHandler);
    EXPECT_NE(ReadAll(file).find("somewhere\n"), std::string::npos);
}

// Whether the thread is asleep (in a system call that waits).
bool Sleeping(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

// A reader already waiting on the pipe as the program starts ("cat log.txt"
// reads until the pipe has no writer left) gets every line, and the open does
// not wait. Both threads share one processor and the opening one runs only
// when the reader does not, so the reader acts at once on each thing the
// opening does to the pipe. On a busy machine the opening thread may wait
// long for its turn; it is only taken as waiting for a reader once it has
// slept for two seconds on end.
TEST_F(LogFileTest, AReaderWaitingOnThePipeGetsTheLog)
{
    const fs::path pipe = dir / "log.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);

    std::atomic<pid_t> readerThread{0};
    std::string received;
    std::thread reader([&] {
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        readerThread = static_cast<pid_t>(::syscall(SYS_gettid));
        const int end = ::open(pipe.c_str(), O_RDONLY);
        char buffer[4096];
        ssize_t got = 0;
        while (end >= 0 && (got = ::read(end, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<size_t>(got));
        if (end >= 0)
            ::close(end);
    });
    while (readerThread == 0 || !Sleeping(readerThread))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::atomic<pid_t> openingThread{0};
    std::future<void> opened = std::async(std::launch::async, [&] {
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        const sched_param none{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
        openingThread = static_cast<pid_t>(::syscall(SYS_gettid));
        OpenLogFile(pipe.string());
        LogLine("to the reader");
        CloseLogFile();
    });
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    bool waited = false;
    auto asleepSince = std::chrono::steady_clock::now();
    bool asleep = false;
    while (opened.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
    {
        const bool sleeping = openingThread != 0 && Sleeping(openingThread);
        if (sleeping && !asleep)
            asleepSince = std::chrono::steady_clock::now();
        asleep = sleeping;
        if (asleep && std::chrono::steady_clock::now() - asleepSince > std::chrono::seconds(2))
        {
            waited = true;
            // Lets the open go on, so that the test ends.
            const int end = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            opened.wait();
            if (end >= 0)
                ::close(end);
            break;
        }
    }
    EXPECT_FALSE(waited) << "the open waited for a reader";
    std::signal(SIGPIPE, previousHandler);
    reader.join();
    EXPECT_NE(received.find("to the reader\n"), std::string::npos) << received;
}

// A reader of the pipe that leaves while the program runs (a "cat log.txt"
// ended) makes the next line's write raise SIGPIPE, which by default ends the
// process; the log falls silent instead. Run in a fresh process with the
// default action.
TEST_F(LogFileTest, APipesReaderLeavingSilencesTheLogWithoutEndingTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, SIG_DFL);
            const fs::path pipe = dir / "log.txt";
            if (::mkfifo(pipe.c_str(), 0600) != 0)
                std::exit(2);
            const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            OpenLogFile(pipe.string());
            LogLine("to the reader");
            ::close(reader);
            LogLine("to no one");
            LogLine("nor to anyone");
            CloseLogFile();
            fs::remove_all(dir);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LogFileTest, MemorySinkTakesThePlaceOfTheFile)
{
    const fs::path file = dir / "log.txt";
    OpenLogFile(file.string());
    LogToMemory() = true;
    LogClearMemory();
    LogLine("memory only");
    LogToMemory() = false;
    CloseLogFile();
    const std::string content = ReadAll(file);
    EXPECT_EQ(content.find("memory only"), std::string::npos);
    EXPECT_NE(content.find("Closing log file"), std::string::npos);
}

TEST_F(LogFileTest, AnUnchangedRepeatedLineIsWrittenOnceWithItsCount)
{
    const fs::path file = dir / "log.txt";
    OpenLogFile(file.string());
    LogLine("Starting download thread...");
    for (int i = 0; i < 200; ++i)
        LogLine("No active bulletins, aborting.");
    LogPrint("Removing %u ", 3u);
    LogLine("downloads..");
    LogLine("Removing 3 downloads..");
    LogLine("Removing 2 downloads..");
    LogLine("Removing 2 downloads..");
    CloseLogFile();

    const std::string p = PrefixPattern;
    const std::regex expected("^" + p + "\\*\\*\\*\\*\\* Opening log file \\*\\*\\*\\*\\*\n" + p +
                              "Starting download thread\\.\\.\\.\n" + p + "No active bulletins, aborting\\.\n" + p +
                              "\\(the line above was repeated 199 more times\\)\n" + p + "Removing 3 downloads\\.\\.\n" + p +
                              "\\(the line above was repeated 1 more time\\)\n" + p + "Removing 2 downloads\\.\\.\n" + p +
                              "\\(the line above was repeated 1 more time\\)\n" + p +
                              "\\*\\*\\*\\*\\* Closing log file \\*\\*\\*\\*\\*\n\n$");
    const std::string content = ReadAll(file);
    EXPECT_TRUE(std::regex_match(content, expected)) << content;
}

TEST_F(LogFileTest, TheFileIsCappedWithOneEarlierFileKept)
{
    const fs::path file = dir / "log.txt";
    const fs::path kept = dir / "log.txt.1";
    const uint64_t cap = LogFileCap();
    LogFileCap() = 4000;
    // Left over from an earlier run, already past the cap: the first line of
    // this run moves it aside.
    {
        std::ofstream old(file);
        old << std::string(5000, 'x') << "\n";
    }
    OpenLogFile(file.string());
    EXPECT_EQ(fs::file_size(kept), 5001u);
    for (int i = 0; i < 300; ++i)
        LogLine("line %03d of the run", i);
    CloseLogFile();
    LogFileCap() = cap;

    // Two files at most, each within the cap; the newest lines are in the
    // file, the ones before them in the kept file, which a later rotation
    // replaced.
    EXPECT_LE(fs::file_size(file), 4000u);
    EXPECT_LE(fs::file_size(kept), 4000u);
    EXPECT_FALSE(fs::exists(dir / "log.txt.2"));
    const std::string current = ReadAll(file);
    const std::string earlier = ReadAll(kept);
    EXPECT_NE(current.find("Log continued; the earlier lines are in " + kept.string()), std::string::npos);
    EXPECT_NE(current.find("line 299 of the run\n"), std::string::npos);
    EXPECT_NE(current.find("Closing log file"), std::string::npos);
    EXPECT_EQ(earlier.find(std::string(100, 'x')), std::string::npos);
    // No line is lost between the two files.
    const size_t firstInCurrent = current.find(" of the run");
    ASSERT_NE(firstInCurrent, std::string::npos);
    const int first = std::stoi(current.substr(firstInCurrent - 3, 3));
    char before[32];
    std::snprintf(before, sizeof before, "line %03d of the run\n", first - 1);
    EXPECT_NE(earlier.find(before), std::string::npos) << first;
}

// A log that is a named pipe is never moved aside at the cap: its reader
// would meet the end of the pipe and everything after would go to a new
// regular file nobody reads. The reader gets every line, past the cap too.
TEST_F(LogFileTest, ANamedPipeIsNotMovedAsideAtTheCap)
{
    const fs::path pipe = dir / "log.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int end = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(end, 0);
    const uint64_t cap = LogFileCap();
    LogFileCap() = 4000;
    OpenLogFile(pipe.string());
    // The log holds the pipe open now: the reader may wait for its lines.
    ASSERT_EQ(::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) & ~O_NONBLOCK), 0);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(end, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<size_t>(got));
    });
    for (int i = 0; i < 300; ++i)
        LogLine("line %03d to the reader", i);
    CloseLogFile();
    reader.join();
    ::close(end);
    LogFileCap() = cap;

    EXPECT_GT(received.size(), 4000u * 3);
    for (int i = 0; i < 300; ++i)
    {
        char line[32];
        std::snprintf(line, sizeof line, "line %03d to the reader\n", i);
        EXPECT_NE(received.find(line), std::string::npos) << line;
    }
    EXPECT_NE(received.find("Closing log file"), std::string::npos);
    EXPECT_EQ(received.find("Log continued"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_FALSE(fs::exists(dir / "log.txt.1"));
}

// The count of a repeated line belongs beneath that line: when the count is
// what takes the file past its cap, it is not moved into the next file, where
// "the line above" would be the note that the log continues.
TEST_F(LogFileTest, ARepeatCountStaysBeneathTheLineItCounts)
{
    const fs::path file = dir / "log.txt";
    const fs::path kept = dir / "log.txt.1";
    const uint64_t cap = LogFileCap();
    // The opening line and the repeated line fit; the count after them does not.
    LogFileCap() = 300;
    const std::string repeated = "Unable to download " + std::string(150, 'x');
    for (const bool endedByAnotherLine : {true, false})
    {
        SCOPED_TRACE(endedByAnotherLine ? "another line" : "the close");
        fs::remove(file);
        fs::remove(kept);
        OpenLogFile(file.string());
        for (int i = 0; i < 4; ++i)
            LogLine("%s", repeated.c_str());
        if (endedByAnotherLine)
            LogLine("Download thread idle");
        CloseLogFile();

        int counts = 0;
        for (const fs::path& path : {kept, file})
        {
            std::istringstream lines(fs::exists(path) ? ReadAll(path) : std::string());
            std::string above;
            std::string line;
            while (std::getline(lines, line))
            {
                const std::string body = line.size() > PrefixLength ? line.substr(PrefixLength) : line;
                if (body.rfind("(the line above was repeated", 0) == 0)
                {
                    ++counts;
                    EXPECT_EQ(above, repeated) << path << ": " << body;
                    EXPECT_EQ(body, "(the line above was repeated 3 more times)");
                }
                above = body;
            }
        }
        EXPECT_EQ(counts, 1);
    }
    LogFileCap() = cap;
}

} // namespace

namespace {

// Logs as it is destroyed, when the process ends.
struct LogsAtExit
{
    ~LogsAtExit() { LogLine("destroyed at exit"); }
};

} // namespace

// An object made before the log was first used is destroyed after the log's
// own state as the process ends; what it logs then must still reach the file
// (and touch nothing destroyed). Run in a fresh process, so that nothing has
// used the log before.
TEST(LogAtExit, AnObjectMadeBeforeTheLogStillLogsAsTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The same name in the child, which runs this body again from its start.
    const fs::path path = fs::temp_directory_path() / "zephra-log-at-exit.log";
    fs::remove(path);
    EXPECT_EXIT(
        {
            static LogsAtExit early;
            OpenLogFile(path.string());
            LogLine("running");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("running"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("destroyed at exit"), std::string::npos) << text.str();
    fs::remove(path);
}
