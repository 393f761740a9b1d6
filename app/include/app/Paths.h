// The program's files beside the executable.
#pragma once

#include <string>

// directory + "/" + name.
std::string JoinPath(const std::string& directory, const std::string& name);

// The running executable's full path and its directory (without a trailing
// separator); false when the system cannot tell.
bool FindExecutablePath(std::string& fullPath, std::string& directory);
