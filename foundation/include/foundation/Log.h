// The process-wide log: one level, a UTC time stamp at the start of each line.
// Every call is serialised, so one call's prefix, text and line end are never
// interleaved with another thread's.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

// The function through which the engine logs. Null until the application
// stores LogLine in it, which it does before anything else.
using LogCallbackFunc = void (*)(const char* format, ...);
extern LogCallbackFunc LogCallback;

// printf-style message ended by a line end; at most 8191 characters are kept.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLineV(const char* format, va_list args);
// As LogLine, but the line stays open: the next call continues it.
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintV(const char* format, va_list args);
// The text unchanged (no formatting, no length limit), then a line end.
void LogLineString(const std::string& text);

// Opens the file for appending and logs the opening line; a file that cannot
// be opened silences the file sink. CloseLogFile logs the closing line, adds an
// empty line and closes the file.
void OpenLogFile(const std::string& path);
void CloseLogFile();

// Switches, all off at start: drop everything, echo to standard output, keep
// the log in memory instead of the file.
bool& LogMuted();
bool& LogToStdout();
bool& LogToMemory();

// The memory sink's lines (the last one is the line being written).
std::vector<std::string> LogMemoryLines();
// Empties the memory sink (one empty line), for tests.
void LogClearMemory();

// "[YYYY-MM-DD hh:mm:ss.nnnnnnnnn] " for nanoseconds since 1970-01-01 UTC.
std::string FormatLogTimestamp(int64_t nanosecondsSinceEpoch);
