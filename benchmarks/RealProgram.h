// The real program as a viewer runs it, for the benchmarks that measure what
// a viewer sees: the built zephra, hard-linked (or copied) into a folder of
// its own beside a link to the built Data.000, as build/bin holds them (it
// finds its archive beside itself and writes its log, lock and settings
// there), with the sample settings written by the program's own save
// functions (as zephra-seed writes them), started as a child process with
// the benchmark's environment. The benchmark watches it from outside only:
// its window on the X server (what the viewer sees), its log (which already
// says when a presentation begins and, at each font it loads, how many
// frames the window has presented), and the kernel's figures for its
// process (the CPU of every thread, the GL driver's included, and the
// resident size).
//
// Every host but the data server goes to a closed port on this machine
// through the proxy variables that the transfer library reads: the program
// sends nothing beyond this machine and finds those hosts offline, as a
// machine without a network does. The sample flavor needs none of them.
//
// Needs an X display (Xvfb with Mesa's software OpenGL for the figures of
// record), Xlib, and the build's zephra and Data.000.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "SampleSettings.h"
#include "Statistics.h"
#include "app/support/ChildStart.h"
#include "app/support/X11Client.h"
#include "presentation/Flavor.h"

namespace bench
{

// Seconds on CLOCK_MONOTONIC.
inline double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A program folder like build/bin: the program, Data.000 and the sample
// settings (the sample locale and a profile that plays the flavor in every
// season, looping when loop is set). `Error()` says why, when it could not
// be made.
class ProgramFolder
{
public:
    ProgramFolder(const std::shared_ptr<Flavor>& flavor, bool loop)
    {
        char pattern[] = "/tmp/zephra-bench-program-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            m_error = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        m_path = pattern;
        m_error = apptest::PlaceProgram(m_path, ZEPHRA_RUNTIME_DIR "/zephra", ZEPHRA_RUNTIME_DIR "/Data.000");
        if (!m_error.empty())
            return;
        ConfigData locale;
        sample_settings::MakeLocale(locale);
        ProfileData profile;
        sample_settings::MakeProfile(profile, File(sample_settings::LocaleFileName), flavor, loop);
        const OpResult written = sample_settings::WriteSettings(m_path, profile, locale);
        if (!written.success)
            m_error = "cannot write the settings: " + written.errorText;
    }

    ~ProgramFolder()
    {
        if (m_path.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }

    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::string Executable() const { return File("zephra"); }

private:
    std::string m_path;
    std::string m_error;
};

// The program of a folder, started in that folder with its standard output
// and error written to files there. Ended (killed, if it still runs) with
// this object.
class ProgramChild
{
public:
    // dataServerHost: the host that the proxy variables leave alone.
    ProgramChild(const ProgramFolder& folder, const std::string& dataServerHost)
    {
        const std::string closed = "http://127.0.0.1:9";
        std::vector<std::string> environment;
        for (const std::string& text : apptest::OwnEnvironment())
        {
            const std::string name = text.substr(0, text.find('='));
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower != "http_proxy" && lower != "https_proxy" && lower != "all_proxy" && lower != "no_proxy")
                environment.push_back(text);
        }
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            environment.push_back(std::string(name) + "=" + closed);
        for (const char* name : {"no_proxy", "NO_PROXY"})
            environment.push_back(std::string(name) + "=" + dataServerHost);
        m_started = MonotonicSeconds();
        if (apptest::StartChild(m_pid, folder.Path(), folder.Executable(), {}, environment,
                                [&](posix_spawn_file_actions_t& actions) {
                                    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
                                    apptest::WriteStreamsToFiles(actions, folder.Path());
                                }) != 0)
            m_pid = -1;
    }

    ~ProgramChild() { Kill(); }

    ProgramChild(const ProgramChild&) = delete;
    ProgramChild& operator=(const ProgramChild&) = delete;

    pid_t Pid() const { return m_pid; }
    // CLOCK_MONOTONIC seconds just before the start.
    double Started() const { return m_started; }

    bool Running()
    {
        if (m_pid <= 0 || m_reaped)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_reaped = true;
            m_status = status;
            return false;
        }
        return true;
    }

    // Seconds of CPU of every thread of the process so far (those that have
    // ended included); negative once it is gone.
    double CpuSeconds() const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
        std::string stat;
        if (m_pid <= 0 || !std::getline(in, stat))
            return -1.0;
        // The name in parentheses may hold spaces: the fields count from
        // the last ')', whose next field is the third (the state).
        const size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            return -1.0;
        std::vector<std::string> fields;
        size_t at = nameEnd + 2;
        while (at < stat.size())
        {
            const size_t end = stat.find(' ', at);
            fields.push_back(stat.substr(at, end - at));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        // utime and stime: fields 14 and 15.
        if (fields.size() < 13)
            return -1.0;
        const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
        return (std::strtod(fields[11].c_str(), nullptr) + std::strtod(fields[12].c_str(), nullptr)) / ticks;
    }

    // The resident size in MB (2^20 bytes); negative once it is gone.
    double ResidentMb() const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/statm");
        long pages = 0;
        long resident = 0;
        if (m_pid <= 0 || !(in >> pages >> resident))
            return -1.0;
        return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

    // Waits for the end for at most the seconds given: the exit status, or
    // -1 when it did not end (or ended by a signal).
    int Wait(double seconds)
    {
        const double deadline = MonotonicSeconds() + seconds;
        while (Running() && MonotonicSeconds() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!m_reaped || !WIFEXITED(m_status))
            return -1;
        return WEXITSTATUS(m_status);
    }

    void Kill()
    {
        if (m_pid <= 0 || m_reaped)
            return;
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_reaped = true;
        m_status = status;
    }

private:
    pid_t m_pid = -1;
    double m_started = 0.0;
    bool m_reaped = false;
    int m_status = 0;
};

// The X server as the viewer's screen: the program's window found by its
// process, its pixels read back, and a key, a click or the close button
// given to it as a user would (the display tests' own client).
class ViewerScreen : public apptest::X11Client
{
public:
    // A mapped top-level window of the process (its _NET_WM_PID); 0 when none.
    Window FindWindow(pid_t pid) { return X11Client::FindWindow("", pid); }

    // The pixels of a rectangle of the window as 0xRRGGBB, row by row; false
    // when they cannot be read (the window is gone or not shown yet).
    bool Read(Window window, int x, int y, int width, int height, std::vector<uint32_t>& pixels)
    {
        if (!CaptureRect(window, x, y, width, height, m_rgba))
            return false;
        pixels.resize(m_rgba.size() / 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t{m_rgba[i * 4]} << 16 | uint32_t{m_rgba[i * 4 + 1]} << 8 | m_rgba[i * 4 + 2];
        return true;
    }

private:
    std::vector<uint8_t> m_rgba;
};

// The lines that the program adds to its log, as they come.
class LogFollower
{
public:
    explicit LogFollower(std::string path) : m_path(std::move(path)) {}

    // The whole lines written since the last call.
    std::vector<std::string> NewLines()
    {
        std::vector<std::string> lines;
        std::ifstream in(m_path, std::ios::binary);
        if (!in)
            return lines;
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        // The log moved to log.txt.1 and began anew.
        if (size < m_offset)
        {
            m_offset = 0;
            m_partial.clear();
        }
        in.seekg(m_offset);
        std::string text(static_cast<size_t>(size - m_offset), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        m_offset += in.gcount();
        text.resize(static_cast<size_t>(in.gcount()));
        m_partial += text;
        size_t start = 0;
        for (size_t end = m_partial.find('\n'); end != std::string::npos; end = m_partial.find('\n', start))
        {
            lines.push_back(m_partial.substr(start, end - start));
            start = end + 1;
        }
        m_partial.erase(0, start);
        return lines;
    }

private:
    std::string m_path;
    std::streamoff m_offset = 0;
    std::string m_partial;
};

// The last lines of a file, joined with " / ": what a benchmark that fails
// tells of the program's log and error stream, whose folder goes with it.
inline std::string LastLines(const std::string& path, size_t count)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
        if (lines.size() > count)
            lines.erase(lines.begin());
    }
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " / ") + line;
    return text;
}

// The window's presented frames that a log line of the engine gives (a font
// loaded says how many frames the window had presented), or nothing.
inline std::optional<double> PresentedFramesIn(const std::string& line)
{
    const size_t font = line.find("SpriteFont::Init: ");
    const size_t frame = font == std::string::npos ? std::string::npos : line.rfind(", frame ");
    if (frame == std::string::npos || frame < font)
        return std::nullopt;
    return std::strtod(line.c_str() + frame + 8, nullptr);
}

} // namespace bench
