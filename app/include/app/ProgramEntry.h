// The body of main: executable path, single-instance lock, log file, the one
// Simulator, and the archive and the log closed before the lock is released.
// The program reads no command-line arguments and no environment variables.
#pragma once

// Returns the process exit status: 0 after a normal run and when another
// copy already runs in the same directory, 1 when the executable's path is
// unknown, the lock file cannot be created, or the application failed.
int RunProgram();

// The end of a run that reached its end: closes the archive and the log,
// then releases the single-instance lock.
void FinishRun();
