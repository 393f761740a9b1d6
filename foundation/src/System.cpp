/*
 * Wraps Linux calls for three jobs: finding the running executable's resolved path, opening and
 * closing a directory reader, and ordering directory entries. The reader keeps its path and has
 * already read the first entry. Entries sort with folders first and then by name.
 */
#include "foundation/System.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int wai_getExecutablePath(char* out, int capacity, int* dirnameLength)
{
    char resolved[PATH_MAX];
    if (!::realpath("/proc/self/exe", resolved))
        return -1;

    const int length = static_cast<int>(std::strlen(resolved));
    // The path is copied only when it fits, without a terminating zero; the length is returned
    // either way, so capacity 0 measures it.
    if (capacity >= length && out)
    {
        std::memcpy(out, resolved, static_cast<size_t>(length));
        if (dirnameLength)
        {
            // The directory length is the offset of the last slash: 8 for "/usr/bin/app".
            if (const char* slash = std::strrchr(resolved, '/'))
                *dirnameLength = static_cast<int>(slash - resolved);
        }
    }
    return length;
}

int DirectoryReader::Open(DirectoryReader* reader, const char* path)
{
    if (!reader || !path || path[0] == '\0')
    {
        errno = EINVAL;
        return -1;
    }
    const size_t length = std::strlen(path);
    if (length >= DirectoryPathMax)
    {
        errno = ENAMETOOLONG;
        return -1;
    }

    // Zeroed first, so a Close on the failure path below finds null handles and nothing to free.
    std::memset(reader, 0, sizeof *reader);
    std::memcpy(reader->path, path, length + 1);
    // Drop trailing separators, but never the first byte: "/" stays "/".
    for (size_t i = length - 1; i > 0 && (reader->path[i] == '/' || reader->path[i] == '\\'); --i)
        reader->path[i] = '\0';

    reader->_d = ::opendir(path);
    if (!reader->_d)
    {
        // Close may change errno, so the error from opendir is saved and put back.
        const int error = errno;
        Close(reader);
        errno = error;
        return -1;
    }

    reader->has_next = 1;
    // One entry is read ahead; has_next is 0 for an empty or unreadable directory.
    reader->_e = ::readdir(reader->_d);
    if (!reader->_e)
        reader->has_next = 0;
    return 0;
}

void DirectoryReader::Close(DirectoryReader* reader)
{
    if (!reader)
        return;
    std::memset(reader->path, 0, sizeof reader->path);
    reader->has_next = 0;
    reader->n_files = 0;
    std::free(reader->_files);
    reader->_files = nullptr;
    if (reader->_d)
        ::closedir(reader->_d);
    reader->_d = nullptr;
    reader->_e = nullptr;
}

int CompareDirectoryEntries(const void* a, const void* b)
{
    const DirectoryEntry* first = static_cast<const DirectoryEntry*>(a);
    const DirectoryEntry* second = static_cast<const DirectoryEntry*>(b);
    if (first->is_dir != second->is_dir)
        return -(first->is_dir - second->is_dir);
    return std::strncmp(first->name, second->name, DirectoryNameMax);
}
