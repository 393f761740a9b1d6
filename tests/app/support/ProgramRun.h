// Running the real program in a directory of its own, as a user would: a
// copy of the executable (a hard link where the file system allows) beside
// the built Data.000, started as a child process with its standard streams
// written to files in that directory.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>

namespace apptest
{

// Software GL in a virtual server is slow to start; the intro itself takes 7 s.
constexpr std::chrono::seconds StartTimeout{90};
// A program told to close, or whose display is gone, ends well within this.
constexpr std::chrono::seconds ExitTimeout{60};

class ProgramDirectory
{
public:
    // A new directory under the test's working directory holding the
    // program and, when withArchive is set, Data.000.
    explicit ProgramDirectory(bool withArchive = true);
    // The same with another program of the build in the place of zephra.
    ProgramDirectory(const std::string& programPath, bool withArchive);
    ~ProgramDirectory();
    ProgramDirectory(const ProgramDirectory&) = delete;
    ProgramDirectory& operator=(const ProgramDirectory&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::string Executable() const { return File("zephra"); }

private:
    std::string m_path;
};

// Where the program's standard streams go: to files in its directory,
// nowhere, all three closed, as some launchers start programs, or output and
// error into a pipe whose reader has already gone (a pager quit, a launcher's
// log reader ended).
enum class StandardStreams
{
    Files,
    Closed,
    UnreadPipe,
};

class ProgramProcess
{
public:
    // Starts the program of the directory, in that directory; withDisplay
    // false removes DISPLAY from its environment. Standard output and error go to "stdout.txt"
    // and "stderr.txt" in the directory, unless they go elsewhere.
    ProgramProcess(const ProgramDirectory& directory, bool withDisplay,
                   const std::vector<std::string>& arguments = {},
                   StandardStreams streams = StandardStreams::Files);
    // Kills a program that still runs.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool IsRunning();
    // The exit status, or -1 when it did not end in time or ended by a
    // signal. A program that did not end in time is killed, after its
    // threads' states (and their stacks, where gdb is installed) are added to
    // its "stderr.txt".
    int Wait(std::chrono::milliseconds timeout);

private:
    std::string m_errorPath;
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = -1;
};

// The whole file, empty when it cannot be read.
std::string ReadText(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Whether gdb is installed: the stacks of a program that does not end are
// described only then.
bool HaveGdb();

// Polls the condition every 20 ms until it holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A virtual X server of a test's own (Xvfb, one screen of 1280 x 1024, no
// network), which ends with the test even when the test crashes. Returns its
// process and sets `display` to its name (":N"); -1 when it did not start.
// The server's own options follow the screen's ("-extension", "GLX").
pid_t StartOwnXServer(std::string& display, const std::vector<std::string>& options = {});
// Ends a server so started and waits for it; nothing for -1.
void StopOwnXServer(pid_t server);

// An X server of a test program's own for its whole run, made ready by
// `prepare` (modes, the desktop's properties) before DISPLAY names it. Not
// Ready() where the run has no display to begin with, or the server or its
// preparation failed: the tests then skip.
class OwnXServerEnvironment : public ::testing::Environment
{
public:
    explicit OwnXServerEnvironment(std::function<bool(const std::string& display)> prepare)
        : m_prepare(std::move(prepare))
    {
    }
    void SetUp() override;
    void TearDown() override;
    bool Ready() const { return m_ready; }

private:
    std::function<bool(const std::string& display)> m_prepare;
    pid_t m_server = -1;
    bool m_ready = false;
};

// Adds such a server to the run of the test program.
OwnXServerEnvironment* AddOwnXServer(std::function<bool(const std::string& display)> prepare);

} // namespace apptest
