#include "foundation/Log.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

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

std::ofstream& FileSink()
{
    static std::ofstream stream;
    return stream;
}

std::vector<std::string>& MemorySink()
{
    static std::vector<std::string> lines(1);
    return lines;
}

bool FileSinkUsable()
{
    const std::ofstream& stream = FileSink();
    return !g_toMemory && !stream.fail() && stream.is_open();
}

// Sends text to every enabled sink. A line end also flushes.
void WriteToSinks(const char* text, size_t length, bool endLine)
{
    if (FileSinkUsable())
    {
        std::ofstream& stream = FileSink();
        stream.write(text, static_cast<std::streamsize>(length));
        if (endLine)
        {
            stream.put('\n');
            stream.flush();
        }
    }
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
    WriteToSinks(prefix.data(), prefix.size(), false);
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
        stream.close();
    stream.open(path, std::ios::out | std::ios::app);
    LogLineLocked("***** Opening log file *****");
}

void CloseLogFile()
{
    std::lock_guard<std::mutex> lock(LogMutex());
    if (!FileSinkUsable())
        return;
    LogLineLocked("***** Closing log file *****");
    std::ofstream& stream = FileSink();
    stream.put('\n');
    stream.flush();
    stream.close(); // a failed close leaves the stream in the failed state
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
