// The program's files beside the executable.
#pragma once

#include <cstddef>
#include <string>

// directory + "/" + name.
std::string JoinPath(const std::string& directory, const std::string& name);

// The running executable's full path and its directory (without a trailing
// separator); false when the system cannot tell.
bool FindExecutablePath(std::string& fullPath, std::string& directory);

// The path dialogs' buffers: a working buffer and the path field, each this
// long, side by side in one array that the dialog's owner keeps.
inline constexpr size_t PathBufferSize = 4096;
inline constexpr size_t PathPairSize = 2 * PathBufferSize;
inline char* PathField(char* pathPair)
{
    return pathPair + PathBufferSize;
}

// Cuts a path buffer (PathBufferSize bytes) to its directory part, up to and
// including the last "/" or "\"; a text without a separator, or one that
// ends with a separator, is left as it is.
void TrimToDirectory(char* path);
// Appends "." and the extension (without dot) unless the name already ends
// with them, compared without regard to case; nothing when the buffer has no
// room for the dot, the extension and the terminator.
void EnsureExtension(char* name, size_t capacity, const std::string& extension);
