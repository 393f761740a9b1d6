#include "app/Paths.h"

#include <vector>

#include "foundation/System.h"

std::string JoinPath(const std::string& directory, const std::string& name)
{
    return directory + "/" + name;
}

bool FindExecutablePath(std::string& fullPath, std::string& directory)
{
    const int length = wai_getExecutablePath(nullptr, 0, nullptr);
    if (length < 1)
        return false;
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    int directoryLength = 0;
    const int written = wai_getExecutablePath(buffer.data(), length + 1, &directoryLength);
    // The path may have changed between the two calls (the file renamed).
    if (written < 1 || written > length)
        return false;
    fullPath.assign(buffer.data(), static_cast<size_t>(written));
    directory = fullPath.substr(0, static_cast<size_t>(directoryLength));
    return true;
}
