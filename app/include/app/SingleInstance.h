// One copy of the program per directory: an exclusive lock on "pid.lock" beside
// the executable, held from start to exit. The lock belongs to the process,
// so a lock file left by a copy that has ended blocks nothing; the file itself
// is never deleted.
#pragma once

#include <string>

enum class InstanceLock
{
    Held,          // this process holds the lock
    OtherInstance, // another process holds it
    Unavailable,   // the lock file cannot be opened (an unwritable directory, ...)
};

// Opens directory + "/pid.lock" (created with mode 0600, close-on-exec) and
// locks it without waiting. On failure writes the system's reason to the
// standard error stream ("open: ..." or "lockf: ...", the reason and the path).
InstanceLock LockSingleInstance(const std::string& directory);

// Releases the lock and closes the file; nothing when no file is open.
void ReleaseSingleInstance();

// The lock file's descriptor, -1 while none is open.
int LockFileDescriptor();
