#include "foundation/Log.h"
#include "foundation/LogLimits.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <date/date.h>

LogCallbackFunc LogCallback = nullptr;

namespace {

constexpr size_t FormatBufferSize = 8192;

// Every piece of log state below is guarded by LogMutex(); the switches are
// plain bytes that callers may flip at any time.
char g_formatBuffer[FormatBufferSize];
bool g_lineStart = true;
bool g_muted = false;
bool g_toStdout = false;
bool g_toMemory = false;

std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The sinks are never destroyed: objects destroyed as the process ends may
// still log, in whatever order they and the sinks were made. Every line is
// flushed as it ends, so nothing waits for a destructor.
std::ofstream& FileSink()
{
    static std::ofstream* const stream = new std::ofstream;
    return *stream;
}

std::vector<std::string>& MemorySink()
{
    static std::vector<std::string>* const lines = new std::vector<std::string>(1);
    return *lines;
}

bool FileSinkUsable()
{
    const std::ofstream& stream = FileSink();
    return !g_toMemory && !stream.fail() && stream.is_open();
}

// Holds SIGPIPE back from this thread while the file is written: a log that
// is a named pipe whose reader has left would raise it, and it ends the
// process. The write fails instead, which silences the file sink; a SIGPIPE
// that the write raised is taken away before the signal is let through again.
class PipeSignalHeld
{
public:
    PipeSignalHeld()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
        m_wasPending = Pending();
    }
    ~PipeSignalHeld()
    {
        if (!m_wasPending && Pending())
        {
            const timespec noWait{};
            while (sigtimedwait(&m_pipe, nullptr, &noWait) == -1 && errno == EINTR)
            {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    static bool Pending()
    {
        sigset_t pending;
        sigemptyset(&pending);
        return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }

    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
};

// What the file sink keeps to stay small: its size, the line being written,
// and the last line written with the count of its unchanged repeats since.
struct FileSinkState
{
    std::string path;
    // Only a regular file is moved aside at the cap: a named pipe's reader
    // would meet the pipe's end, and the lines after it a new file instead.
    bool rotates = false;
    uint64_t bytes = 0;
    uint64_t cap = DefaultLogFileCap;
    std::string prefix;
    std::string line;
    bool haveLast = false;
    std::string lastLine;
    uint64_t repeats = 0;
    std::string lastRepeatPrefix;
};

FileSinkState& FileState()
{
    static FileSinkState* const state = new FileSinkState;
    return *state;
}

// Starts a new file once this line would take the file past the cap; the old
// one is kept as "<path>.1", replacing an older one.
void RotateIfFull(size_t adding)
{
    FileSinkState& state = FileState();
    if (!state.rotates || state.bytes == 0 || state.bytes + adding <= state.cap || state.path.empty())
        return;
    std::ofstream& stream = FileSink();
    stream.close();
    const std::string kept = state.path + ".1";
    std::error_code error;
    std::filesystem::rename(state.path, kept, error);
    // A file that cannot be renamed is started again rather than left to grow.
    stream.open(state.path, std::ios::out | (error ? std::ios::trunc : std::ios::app));
    state.bytes = 0;
    const std::string note = state.prefix + "***** Log continued; the earlier lines are in " + kept + " *****\n";
    stream << note;
    state.bytes += note.size();
}

void WriteFileLine(const std::string& prefix, const std::string& text, bool mayStartNewFile = true)
{
    FileSinkState& state = FileState();
    if (mayStartNewFile)
        RotateIfFull(prefix.size() + text.size() + 1);
    std::ofstream& stream = FileSink();
    stream << prefix << text << '\n';
    stream.flush();
    state.bytes += prefix.size() + text.size() + 1;
}

// The count of a line's unchanged repeats, on one line stamped with the time
// of the last of them. It stays in the file of the line it counts, even past
// the cap: in a new file "the line above" would be the note that the log
// continues.
void WriteRepeatCount()
{
    FileSinkState& state = FileState();
    if (state.repeats == 0)
        return;
    WriteFileLine(state.lastRepeatPrefix,
                  "(the line above was repeated " + std::to_string(state.repeats) +
                                                (state.repeats == 1 ? " more time)" : " more times)"),
                  false);
    state.repeats = 0;
}

// The file gets whole lines: a line that is the same as the one before it
// (apart from its time) is only counted, so that a message written every few
// seconds takes one line, not one per showing.
void WriteToFile(const char* text, size_t length, bool endLine, bool isPrefix)
{
    if (!FileSinkUsable())
        return;
    FileSinkState& state = FileState();
    if (isPrefix)
    {
        state.prefix.assign(text, length);
        return;
    }
    state.line.append(text, length);
    if (!endLine)
        return;
    const PipeSignalHeld held;
    if (state.haveLast && state.line == state.lastLine)
    {
        ++state.repeats;
        state.lastRepeatPrefix = state.prefix;
    }
    else
    {
        WriteRepeatCount();
        WriteFileLine(state.prefix, state.line);
        state.lastLine = state.line;
        state.haveLast = true;
    }
    state.line.clear();
}

// Sends text to every enabled sink. A line end also flushes.
void WriteToSinks(const char* text, size_t length, bool endLine, bool isPrefix = false)
{
    WriteToFile(text, length, endLine, isPrefix);
    if (g_toMemory)
    {
        std::vector<std::string>& lines = MemorySink();
        lines.back().append(text, length);
        if (endLine)
        {
            lines.back().push_back('\n');
            lines.emplace_back();
        }
    }
    if (g_toStdout)
    {
        std::cout.write(text, static_cast<std::streamsize>(length));
        if (endLine)
        {
            std::cout.put('\n');
            std::cout.flush();
        }
    }
}

void WritePrefixIfLineStarts()
{
    if (!g_lineStart)
        return;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const std::string prefix = FormatLogTimestamp(now);
    WriteToSinks(prefix.data(), prefix.size(), false, true);
    g_lineStart = false;
}

// The common body of LogLineV and LogPrintV; the caller holds the mutex.
void LogFormattedLocked(const char* format, va_list args, bool endLine)
{
    if (g_muted)
        return;
    WritePrefixIfLineStarts();

    const int written = std::vsnprintf(g_formatBuffer, FormatBufferSize, format, args);
    size_t length = 0;
    if (written > 0)
        length = static_cast<size_t>(written) < FormatBufferSize - 1 ? static_cast<size_t>(written)
                                                                      : FormatBufferSize - 1;
    g_formatBuffer[length] = '\0';

    WriteToSinks(g_formatBuffer, length, endLine);
    if (endLine)
        g_lineStart = true;
}

void LogLineLocked(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLineLocked(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogFormattedLocked(format, args, true);
    va_end(args);
}

// Ends the file: the count of repeats still held, an empty line when asked
// for, close.
void CloseFileLocked(bool emptyLine)
{
    const PipeSignalHeld held;
    std::ofstream& stream = FileSink();
    if (FileSinkUsable())
    {
        WriteRepeatCount();
        // A line begun with LogPrint and never ended is written as it is.
        FileSinkState& state = FileState();
        if (!state.line.empty())
            WriteFileLine(state.prefix, state.line);
        state.line.clear();
        if (emptyLine)
            stream.put('\n');
        stream.flush();
    }
    stream.close(); // a failed close leaves the stream in the failed state
}

// The path opened for writing without waiting, or -1: errno ENXIO for a
// named pipe that nobody reads.
int OpenWithoutWaiting(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

std::string FormatLogTimestamp(int64_t nanosecondsSinceEpoch)
{
    constexpr int64_t NanosecondsPerDay = 86400LL * 1000000000LL;
    int64_t days = nanosecondsSinceEpoch / NanosecondsPerDay;
    int64_t ofDay = nanosecondsSinceEpoch % NanosecondsPerDay;
    if (ofDay < 0)
    {
        // Floor, not truncation: times before 1970 belong to the previous day.
        ofDay += NanosecondsPerDay;
        --days;
    }

    // About 292 years either side of 1970: the day count fits the date
    // library's days.
    const date::year_month_day civil{date::sys_days{date::days{static_cast<int>(days)}}};
    const int64_t year = static_cast<int>(civil.year());
    const unsigned month = static_cast<unsigned>(civil.month());
    const unsigned day = static_cast<unsigned>(civil.day());

    const int64_t seconds = ofDay / 1000000000LL;
    const int64_t nanoseconds = ofDay % 1000000000LL;
    char text[64];
    std::snprintf(text, sizeof text, "[%04" PRId64 "-%02u-%02u %02d:%02d:%02d.%09" PRId64 "] ", year, month, day,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60), nanoseconds);
    return text;
}

void LogLineV(const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    LogFormattedLocked(format, args, true);
}

void LogPrintV(const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    LogFormattedLocked(format, args, false);
}

void LogLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogLineV(format, args);
    va_end(args);
}

void LogPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogPrintV(format, args);
    va_end(args);
}

void LogLineString(const std::string& text)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    if (g_muted)
        return;
    WritePrefixIfLineStarts();
    WriteToSinks(text.data(), text.size(), true);
    g_lineStart = true;
}

void OpenLogFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    std::ofstream& stream = FileSink();
    // Opening an already open stream would fail and silence the log for the
    // rest of the run; finish the old file first.
    if (stream.is_open())
        CloseFileLocked(false);
    FileSinkState& state = FileState();
    const uint64_t cap = state.cap;
    state = FileSinkState{};
    state.cap = cap;
    state.path = path;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    state.bytes = error ? 0 : static_cast<uint64_t>(size);
    // The stream's open of a named pipe waits for a reader, which may never
    // come (and the program would not start): without one the file sink
    // stays closed, as for a path that cannot be opened. The look stays open
    // until the stream is: a reader that reads until the pipe has no writer
    // ("cat log.txt") would otherwise find none in between and leave, and
    // the stream's open would wait after all.
    const int look = OpenWithoutWaiting(path);
    if (look < 0 && errno == ENXIO)
        return;
    stream.open(path, std::ios::out | std::ios::app);
    if (look >= 0)
        ::close(look);
    state.rotates = std::filesystem::is_regular_file(path, error);
    LogLineLocked("***** Opening log file *****");
}

void CloseLogFile()
{
    std::lock_guard<std::mutex> lock(LogMutex());
    if (!FileSinkUsable())
        return;
    LogLineLocked("***** Closing log file *****");
    CloseFileLocked(true);
}

uint64_t& LogFileCap()
{
    return FileState().cap;
}

bool& LogMuted()
{
    return g_muted;
}

bool& LogToStdout()
{
    return g_toStdout;
}

bool& LogToMemory()
{
    return g_toMemory;
}

std::vector<std::string> LogMemoryLines()
{
    std::lock_guard<std::mutex> lock(LogMutex());
    return MemorySink();
}

void LogClearMemory()
{
    std::lock_guard<std::mutex> lock(LogMutex());
    MemorySink().assign(1, std::string());
}
