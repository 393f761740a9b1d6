// How the log file stays small (see OpenLogFile in Log.h).
//
// A line that would take the file past LogFileCap() bytes first moves it to
// "<path>.1" (replacing an older one) and starts it anew, so the log never
// takes much more than twice the cap. Only a regular file is moved: a log
// that is a named pipe or a device is written on past the cap. A line equal to the one before it,
// apart from its time, is not written again: the file gets one line "(the
// line above was repeated N more times)" when a different line comes or the
// file closes; that line stays in the file of the line it counts, even past
// the cap. Only the file sink is bounded and collapsed; standard output
// and the memory sink get every line.
#pragma once

#include <cstdint>

inline constexpr uint64_t DefaultLogFileCap = 4u * 1024u * 1024u;

// The file's size cap in bytes; tests make it small.
uint64_t& LogFileCap();
