// The program as the end-to-end test runs it: the same start, Simulator and
// main loop as zephra, with two test-only differences. The feeds' hosts are
// the loopback servers named on the command line (data server, NWS text,
// radar, outlooks, mesonet), and the simulation starts as "Run Simulation"
// would start it as soon as the configuration window is ready.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "app/Paths.h"
#include "app/ProgramEntry.h"
#include "app/Simulator.h"
#include "app/SingleInstance.h"
#include "feeds/Endpoints.h"
#include "foundation/Log.h"

namespace
{

void RunUntilQuit(Simulator& simulator)
{
    simulator.Init();
    if (simulator.m_state != AppState::InitFailure)
        simulator.LoadGuiTextures();
    bool started = false;
    while (simulator.RunPass())
    {
        if (!started && simulator.m_state == AppState::Configuration && simulator.m_shapes.IsDone())
        {
            LogLine("Broadcast test: Run Simulation");
            simulator.StartSimulation();
            started = true;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr << "usage: " << argv[0] << " DATA NWS_TEXT RADAR OUTLOOKS MESONET" << std::endl;
        return 2;
    }
    SetEndpointsForTesting(Endpoints{argv[1], argv[2], argv[3], argv[4], argv[5]});
    LogCallback = &LogLine;

    std::string fullPath;
    std::string directory;
    if (!FindExecutablePath(fullPath, directory) || LockSingleInstance(directory) != InstanceLock::Held)
    {
        std::cerr << "cannot run in this directory" << std::endl;
        return 1;
    }
    int status = 0;
    try
    {
        OpenLogFile(JoinPath(directory, "log.txt"));
        LogLine("Full binary = %s", fullPath.c_str());
        Simulator simulator(directory, fullPath, directory, directory);
        RunUntilQuit(simulator);
    }
    catch (const std::exception& error)
    {
        LogPrint("Fatal Error:\n");
        LogLine("%s", error.what());
        LogLine("Terminating application.");
        status = 1;
    }
    FinishRun();
    return status;
}
