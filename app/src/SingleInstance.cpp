#include "app/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include "app/Paths.h"

namespace
{

int g_lockFile = -1;

} // namespace

InstanceLock LockSingleInstance(const std::string& directory)
{
    const std::string path = JoinPath(directory, "pid.lock");
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
    {
        std::cerr << "open: " << std::strerror(errno) << ", " << path << std::endl;
        return InstanceLock::Unavailable;
    }
    g_lockFile = file;
    if (lockf(file, F_TLOCK, 0) != 0)
    {
        const int error = errno;
        std::cerr << "lockf: " << std::strerror(error) << ", " << path << std::endl;
        // Another process's lock; anything else (a file system without
        // locks) is not a second instance.
        return error == EACCES || error == EAGAIN ? InstanceLock::OtherInstance : InstanceLock::Unavailable;
    }
    return InstanceLock::Held;
}

void ReleaseSingleInstance()
{
    if (g_lockFile < 0)
        return;
    lockf(g_lockFile, F_ULOCK, 0);
    close(g_lockFile);
    g_lockFile = -1;
}

int LockFileDescriptor()
{
    return g_lockFile;
}
