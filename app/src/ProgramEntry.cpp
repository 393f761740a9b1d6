#include "app/ProgramEntry.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "app/Paths.h"
#include "app/Simulator.h"
#include "app/SingleInstance.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace
{

// A program started with its standard input, output or error closed would
// hand those descriptors to the next files it opens: the lock file, the log
// and the display's connection, where whatever a library writes to its
// standard error stream would land (text in the display's connection leaves
// the program waiting for a reply that never comes). They are opened on
// /dev/null first; an open takes the lowest free descriptor.
void OpenClosedStandardStreams()
{
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != stream)
            close(opened);
    }
}

// Runs the one Simulator; false when it failed (already logged).
bool RunSimulator(const std::string& directory, const std::string& fullPath)
{
    try
    {
        OpenLogFile(JoinPath(directory, "log.txt"));
        LogLine("Full binary = %s", fullPath.c_str());
        // The executable's directory is also where the profile and the
        // radar cache live.
        Simulator simulator(directory, fullPath, directory, directory);
        simulator.Run();
    }
    catch (const std::exception& error)
    {
        // The Simulator is already destroyed here: its worker threads have
        // been joined during the unwinding.
        LogPrint("Fatal Error:\n");
        LogLine("%s", error.what());
        LogLine("Terminating application.");
        // Also where the user who started it looks: without a window (no
        // display to open it on) the log beside the program is the only
        // other place that tells why it ended.
        std::string reason = error.what();
        TrimRight(reason, "\n");
        std::cerr << "Fatal error: " << reason << "\n(the log is " << JoinPath(directory, "log.txt") << ")"
                  << std::endl;
        return false;
    }
    return true;
}

} // namespace

int RunProgram()
{
    // First, so that the engine logs through the same function from the start.
    LogCallback = &LogLine;
    // Before anything opens a file.
    OpenClosedStandardStreams();
    // A standard stream can be a pipe whose reader has gone (a pager quit, a
    // launcher's log reader ended): the first line that the program or a
    // library writes there would end the program with SIGPIPE, unsaved
    // settings and all. The write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Likewise a file size limit (ulimit -f, a launcher's or a service's):
    // the write that would pass it raises SIGXFSZ, which ends the program
    // with no word said, in the middle of a save or of a line of the log.
    // The write fails with EFBIG instead, as on a full disk: a save says
    // that it failed and keeps the window open.
    std::signal(SIGXFSZ, SIG_IGN);

    std::string fullPath;
    std::string directory;
    if (!FindExecutablePath(fullPath, directory))
    {
        std::cerr << "Failed to determine the simulator's executing directory path. This could be a permissions "
                     "problem or your Operating System might not support this operation."
                  << std::endl;
        return 1;
    }

    const InstanceLock lock = LockSingleInstance(directory);
    switch (lock)
    {
    case InstanceLock::Held:
        if (!RunSimulator(directory, fullPath))
            return 1;
        break;
    case InstanceLock::OtherInstance:
        std::cerr << InstanceLockMessage(lock, directory) << std::endl;
        break;
    case InstanceLock::Unavailable:
    case InstanceLock::Unlockable:
        // Not a second instance: the directory does not let the program make
        // sure that it runs only once there, so it does not run.
        std::cerr << InstanceLockMessage(lock, directory) << std::endl;
        ReleaseSingleInstance();
        return 1;
    }

    FinishRun();
    return 0;
}

void FinishRun()
{
    DataManager::Close();
    // The log is a file of the locked directory: a copy started there once
    // the lock is free opens the same log, so the last lines come first.
    CloseLogFile();
    ReleaseSingleInstance();
}
