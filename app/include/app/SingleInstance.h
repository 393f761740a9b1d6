// One copy of the program per directory: an exclusive lock on "pid.lock" beside
// the executable, held from start to exit. The lock belongs to the process,
// so a lock file left by a copy that has ended blocks nothing; the file itself
// is never deleted.
#pragma once

#include <string>

#include <sys/types.h>

enum class InstanceLock
{
    Held,          // this process holds the lock
    OtherInstance, // another process holds it
    Unavailable,   // the lock file cannot be opened (an unwritable directory, ...)
    Unlockable,    // the lock file is open but cannot be locked (a file system without locks, ...)
};

// The call that takes and releases the lock, with lockf's arguments and
// result.
using LockCall = int (*)(int file, int command, off_t length);

// Opens directory + "/pid.lock" (created with mode 0600, close-on-exec) and
// locks it without waiting (through lock, lockf by default). On failure
// writes the system's reason to the standard error stream ("open: ..." or
// "lockf: ...", the reason and the path).
InstanceLock LockSingleInstance(const std::string& directory, LockCall lock = nullptr);

// What the program says on the standard error stream when it does not run
// for that result of LockSingleInstance; empty for Held.
std::string InstanceLockMessage(InstanceLock result, const std::string& directory);

// Releases the lock (through the call that took it) and closes the file;
// nothing when no file is open.
void ReleaseSingleInstance();

// The lock file's descriptor, -1 while none is open.
int LockFileDescriptor();
