// The process-wide log: one level, a UTC time stamp at the start of each line.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

// The function through which the engine logs. Null until the application
// stores LogLine in it, which it does before anything else.
using LogCallbackFunc = void (*)(const char* format, ...);
extern LogCallbackFunc LogCallback;

void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLineV(const char* format, va_list args);
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintV(const char* format, va_list args);
void LogLineString(const std::string& text);

void OpenLogFile(const std::string& path);
void CloseLogFile();

bool& LogMuted();
bool& LogToStdout();
bool& LogToMemory();

// The memory sink's lines (the last one is the line being written).
std::vector<std::string> LogMemoryLines();

// "[YYYY-MM-DD hh:mm:ss.nnnnnnnnn] " for nanoseconds since 1970-01-01 UTC.
std::string FormatLogTimestamp(int64_t nanosecondsSinceEpoch);
