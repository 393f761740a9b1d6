// Starting a program of the build as a child process in a folder of its own,
// as the tests and the benchmarks that run the real program do: the program
// placed in the folder as build/bin holds it, its working directory that
// folder, and its standard streams whatever the caller sets up (files in the
// folder, closed, a pipe).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

namespace apptest
{

// Places program in folder as "zephra": a hard link, or a copy where the file
// system allows none, never a symbolic link, since the program takes the
// folder of its own resolved path as its folder. A non-empty archive is
// linked beside it as "Data.000". Empty, or why it could not be done.
std::string PlaceProgram(const std::string& folder, const std::string& program, const std::string& archive);

// Starts program with the arguments after its name and exactly the given
// environment, in folder; streams adds the child's standard streams to the
// start's file actions. Returns posix_spawn's result: 0 when pid is set.
int StartChild(pid_t& pid, const std::string& folder, const std::string& program,
               const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::function<void(posix_spawn_file_actions_t&)>& streams);

// Output and error written to "stdout.txt" and "stderr.txt" in folder.
void WriteStreamsToFiles(posix_spawn_file_actions_t& actions, const std::string& folder);

// This process's environment.
std::vector<std::string> OwnEnvironment();

} // namespace apptest
