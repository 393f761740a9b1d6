#include "app/ProgramEntry.h"

#include <exception>
#include <iostream>
#include <string>

#include "app/Paths.h"
#include "app/Simulator.h"
#include "app/SingleInstance.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"

namespace
{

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
        return false;
    }
    return true;
}

} // namespace

int RunProgram()
{
    // First, so that the engine logs through the same function from the start.
    LogCallback = &LogLine;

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

    ReleaseSingleInstance();
    DataManager::Close();
    CloseLogFile();
    return 0;
}
