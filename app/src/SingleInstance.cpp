/*
 * Takes an advisory lock on a "pid.lock" file in the given directory, so that a second process
 * started on the same directory can be told apart from one that merely cannot lock.
 * LockSingleInstance opens the file, keeps its descriptor and the lock call in file-scope state,
 * then tries the lock without waiting. InstanceLockMessage turns each failed result into text for
 * the user. ReleaseSingleInstance unlocks with the same call, closes the file and resets the
 * state, so a later LockSingleInstance starts afresh.
 */
#include "app/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include "app/Paths.h"

namespace
{

// -1 means no file is open; ReleaseSingleInstance does nothing then.
int g_lockFile = -1;
// The call that took the lock also releases it.
LockCall g_lockCall = &lockf;

} // namespace

InstanceLock LockSingleInstance(const std::string& directory, LockCall lock)
{
    if (lock == nullptr)
        lock = &lockf;
    // Stored before the open, so the release always pairs with the call used here.
    g_lockCall = lock;
    const std::string path = JoinPath(directory, "pid.lock");
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
    {
        std::cerr << "open: " << std::strerror(errno) << ", " << path << std::endl;
        return InstanceLock::Unavailable;
    }
    // Kept even when the lock below fails, so ReleaseSingleInstance still closes this descriptor.
    g_lockFile = file;
    // F_TLOCK tests and locks in one step and fails at once if the section is held, rather than
    // waiting.
    if (lock(file, F_TLOCK, 0) != 0)
    {
        const int error = errno;
        std::cerr << "lockf: " << std::strerror(error) << ", " << path << std::endl;
        // Another process's lock; anything else (a file system without
        // locks) is not a second instance.
        return error == EACCES || error == EAGAIN ? InstanceLock::OtherInstance : InstanceLock::Unlockable;
    }
    return InstanceLock::Held;
}

std::string InstanceLockMessage(InstanceLock result, const std::string& directory)
{
    switch (result)
    {
    case InstanceLock::Held:
        break;
    case InstanceLock::OtherInstance:
        return "There is already a running instance of '" + directory +
               "'. This program can only run one instance per each unique location";
    case InstanceLock::Unavailable:
        return "Cannot create the lock file in '" + directory +
               "'. The program needs a directory it can write to, for its lock, log and settings files.";
    case InstanceLock::Unlockable:
        // The file is there: what failed is the lock on it.
        return "Cannot lock the file '" + JoinPath(directory, "pid.lock") +
               "'. The program needs a file system with file locks, to make sure that it runs only once in "
               "its directory.";
    }
    // Held has no message and falls through to the empty string.
    return std::string();
}

void ReleaseSingleInstance()
{
    if (g_lockFile < 0)
        return;
    g_lockCall(g_lockFile, F_ULOCK, 0);
    close(g_lockFile);
    g_lockFile = -1;
    // Back to lockf, so a later lock passed a null call is not run with an injected one.
    g_lockCall = &lockf;
}

int LockFileDescriptor()
{
    return g_lockFile;
}
