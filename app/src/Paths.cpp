#include "app/Paths.h"

#include <cstring>
#include <vector>

#include "foundation/System.h"
#include "foundation/Text.h"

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

void TrimToDirectory(char* path)
{
    const size_t length = strnlen(path, PathBufferSize - 1);
    size_t separator = length;
    for (size_t i = 0; i < length; ++i)
    {
        if (path[i] == '/' || path[i] == '\\')
            separator = i;
    }
    // Only a separator with something before it and a name after it cuts:
    // a bare name or a path that names a directory stays as it is.
    if (separator == length || separator == 0 || separator + 1 == length)
        return;
    std::memset(path + separator + 1, 0, PathBufferSize - separator - 1);
}

void EnsureExtension(char* name, size_t capacity, const std::string& extension)
{
    const size_t length = strnlen(name, capacity);
    const std::string suffix = "." + extension;
    if (length >= suffix.size() && CompareNoCase(name + length - suffix.size(), suffix.c_str(), suffix.size()) == 0)
        return;
    if (length + suffix.size() + 1 > capacity)
        return;
    std::memcpy(name + length, suffix.c_str(), suffix.size() + 1);
}
