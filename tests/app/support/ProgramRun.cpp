/*
 * Runs the program under test as a child process in a fresh directory of its own and watches it
 * until it ends. ProgramDirectory makes the directory and has PlaceProgram put the executable, and
 * optionally the archive, into it. ProgramProcess starts that executable there through StartChild,
 * with a filtered environment and the chosen standard streams, then reaps it through IsRunning or
 * Wait, appending to "stderr.txt" a note on a signal or a dump of the threads of a program that
 * hung. The rest are file and polling helpers and a private Xvfb, whose display number comes back
 * through a pipe. OwnXServerEnvironment wraps that server for a whole gtest run.
 */
#include "ProgramRun.h"

#include "ChildStart.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace apptest
{

namespace
{

// Adds to the file what each thread of a program that did not end in time is
// doing: its name, its state and where it waits in the kernel, then every
// thread's stack where gdb is installed.
void DescribeThreads(pid_t pid, const std::string& path)
{
    std::ofstream out(path, std::ios::app);
    out << "\n--- did not end in time; its threads:\n";
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // The error_code overload does not throw: when the task directory is already gone because the
    // process ended, the loop simply runs zero times.
    for (const auto& entry : std::filesystem::directory_iterator(task, error))
    {
        const std::string dir = entry.path().string();
        std::string name = ReadText(dir + "/comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        const std::string stat = ReadText(dir + "/stat");
        // The thread name inside the parentheses may itself hold spaces or ')', so the state is
        // taken after the last ')'; for "1234 (a b) S 1 ..." that is the character two past it,
        // 'S', and '?' when stat is too short.
        const size_t nameEnd = stat.rfind(')');
        const char state = nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat[nameEnd + 2] : '?';
        out << entry.path().filename().string() << " " << name << " " << state << " "
            << ReadText(dir + "/wchan") << "\n";
    }
    // Closed, and so flushed, before gdb appends to the same file with >>, so these lines come
    // before its backtraces instead of being mixed into them.
    out.close();
    if (HaveGdb())
    {
        // Without the tests' preloaded libraries: gdb under the address
        // sanitizer's runtime hangs without a word.
        const std::string command = "env -u LD_PRELOAD timeout 60 gdb -p " + std::to_string(pid) +
                                    " -batch -nx -ex 'thread apply all bt' >>'" + path + "' 2>&1";
        (void)std::system(command.c_str());
    }
}

} // namespace

ProgramDirectory::ProgramDirectory(bool withArchive) : ProgramDirectory(ZEPHRA_PROGRAM_PATH, withArchive)
{
}

ProgramDirectory::ProgramDirectory(const std::string& programPath, bool withArchive)
{
    // mkdtemp replaces the X's in place, so the buffer must be writable; the pattern is relative,
    // so the directory is made in the current working directory and its absolute path is kept.
    char pattern[] = "program-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    m_path = std::filesystem::absolute(pattern).string();

    // PlaceProgram returns an error text, empty on success; an empty archive path places no
    // archive.
    const std::string placed =
        PlaceProgram(m_path, programPath, withArchive ? std::string(ZEPHRA_RUNTIME_DIR) + "/Data.000" : "");
    if (!placed.empty())
        throw std::runtime_error(placed);
}

ProgramDirectory::~ProgramDirectory()
{
    std::error_code error;
    // Full owner permissions come back first so that remove_all can enter and delete a directory a
    // test made read-only; both calls report through error, so the destructor never throws.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
    std::filesystem::remove_all(m_path, error);
}

ProgramProcess::ProgramProcess(const ProgramDirectory& directory, bool withDisplay,
                               const std::vector<std::string>& arguments, StandardStreams streams)
{
    std::vector<std::string> environment;
    for (const std::string& entry : OwnEnvironment())
    {
        // rfind(..., 0) == 0 is a prefix test, so without a display every "DISPLAY=" entry is
        // dropped and all other entries are kept.
        if (withDisplay || entry.rfind("DISPLAY=", 0) != 0)
            environment.push_back(entry);
    }
    environment.emplace_back("LIBGL_ALWAYS_SOFTWARE=1");
    m_errorPath = directory.File("stderr.txt");
    // The pipe's read end is closed before the start: every write to it fails.
    int unread[2] = {-1, -1};
    if (streams == StandardStreams::UnreadPipe)
    {
        // O_CLOEXEC keeps both pipe ends out of the child; only the dup2 copies on its stdout and
        // stderr reach it, because dup2 clears that flag on the new descriptor.
        if (pipe2(unread, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
        // The read end is closed in the parent straight away, so the pipe has no reader from the
        // start.
        close(unread[0]);
    }
    const int result = StartChild(m_pid, directory.Path(), directory.Executable(), arguments, environment,
                                  [&](posix_spawn_file_actions_t& actions) {
                                      if (streams == StandardStreams::Closed)
                                      {
                                          for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                                              posix_spawn_file_actions_addclose(&actions, stream);
                                      }
                                      else if (streams == StandardStreams::UnreadPipe)
                                      {
                                          posix_spawn_file_actions_adddup2(&actions, unread[1], STDOUT_FILENO);
                                          posix_spawn_file_actions_adddup2(&actions, unread[1], STDERR_FILENO);
                                      }
                                      else
                                          WriteStreamsToFiles(actions, directory.Path());
                                  });
    // The parent drops its write end after the spawn so that the child holds the only writer;
    // unread[1] stays -1 in the other modes.
    if (unread[1] >= 0)
        close(unread[1]);
    if (result != 0)
        throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(result));
}

ProgramProcess::~ProgramProcess()
{
    if (!m_reaped && m_pid > 0)
    {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool ProgramProcess::IsRunning()
{
    if (m_reaped)
        return false;
    int status = 0;
    const pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid)
    {
        m_reaped = true;
        // A run ended by a signal stores -1, the same value Wait returns on a timeout.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Said where every test looks for what the program said: an end by
        // a signal leaves no word of its own.
        if (WIFSIGNALED(status))
        {
            std::ofstream out(m_errorPath, std::ios::app);
            out << "\n--- ended by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")"
                << (WCOREDUMP(status) ? ", core dumped" : "") << "\n";
        }
        return false;
    }
    return true;
}

int ProgramProcess::Wait(std::chrono::milliseconds timeout)
{
    // WaitFor polls IsRunning every 20 ms, and IsRunning reaps the child and stores m_status as
    // soon as it has ended.
    if (WaitFor([this] { return !IsRunning(); }, timeout))
        return m_status;
    // The threads are described before the kill, while /proc still lists them and gdb can still
    // attach.
    DescribeThreads(m_pid, m_errorPath);
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    // Marked as reaped so that the destructor does not kill and wait a second time.
    m_reaped = true;
    return -1;
}

bool HaveGdb()
{
    return std::system("command -v gdb >/dev/null 2>&1") == 0;
}

std::string ReadText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    // An unreadable or missing file leaves the stream failed, the two iterators compare equal, and
    // the result is empty.
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    // The steady clock is not moved by changes to the wall clock. The condition is tested before
    // the deadline, so it is evaluated at least once even with a zero timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t StartOwnXServer(std::string& display, const std::vector<std::string>& options)
{
    // Cleared first so that every failure path leaves display empty.
    display.clear();
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    // Made before the fork: the child of a process with threads allocates nothing.
    std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24",
                                      "-noreset", "-nolisten", "tcp"};
    words.insert(words.end(), options.begin(), options.end());
    // argv points into the strings of words, which must stay unchanged and alive until execvp in
    // the child.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // When the fork fails, server is -1: the read loop is skipped, number stays empty,
    // StopOwnXServer(-1) does nothing and -1 is returned.
    const pid_t server = ::fork();
    if (server == 0)
    {
        ::close(ready[0]);
        // The server goes with the test, even one that crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Not the sanitizer runtime that a sanitizer build's display tests
        // preload: the server and its keymap compiler would stop at their
        // own leaks.
        ::unsetenv("LD_PRELOAD");
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c = 0;
    // Xvfb writes its display number and a newline to the -displayfd descriptor. "99\n" becomes
    // ":99"; a server that exits first closes the pipe, read returns 0 and number stays empty.
    while (server > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (number.empty())
    {
        // A server that started but never gave a number is stopped rather than left running.
        StopOwnXServer(server);
        return -1;
    }
    display = ":" + number;
    return server;
}

void StopOwnXServer(pid_t server)
{
    if (server <= 0)
        return;
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}

void OwnXServerEnvironment::SetUp()
{
    // With no DISPLAY at the start no server is made and m_ready stays false, so the tests skip.
    if (std::getenv("DISPLAY") == nullptr)
        return;
    std::string display;
    m_server = StartOwnXServer(display);
    if (m_server <= 0)
        return;
    // DISPLAY names the new server only once prepare has succeeded; otherwise the server still
    // runs until TearDown, but nothing points to it.
    if (m_prepare(display))
    {
        ::setenv("DISPLAY", display.c_str(), 1);
        m_ready = true;
    }
}

void OwnXServerEnvironment::TearDown()
{
    StopOwnXServer(m_server);
}

OwnXServerEnvironment* AddOwnXServer(std::function<bool(const std::string& display)> prepare)
{
    // gtest takes ownership of a registered environment and deletes it at the end of the run, so
    // the returned pointer must not be deleted by the caller.
    auto* server = new OwnXServerEnvironment(std::move(prepare));
    ::testing::AddGlobalTestEnvironment(server);
    return server;
}

} // namespace apptest
