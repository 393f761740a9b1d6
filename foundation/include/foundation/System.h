// Services of the operating system: the running executable's path and a
// directory reader with a sort order for its entries.
#pragma once

#include <cstddef>

#include <dirent.h>
#include <sys/stat.h>

// Resolves "/proc/self/exe" to an absolute path without links and returns its
// length in bytes, or -1 when it cannot be resolved. When capacity is at least
// that length the path is copied into out (no terminating NUL) and, when
// dirnameLength is given and the path holds a "/", it receives the index of the
// last "/" (the length of the directory part). out may be null with capacity 0.
int wai_getExecutablePath(char* out, int capacity, int* dirnameLength);

constexpr size_t DirectoryPathMax = 4096;
constexpr size_t DirectoryNameMax = 256;

// One listed entry; the directory lister fills it.
struct DirectoryEntry
{
    char path[DirectoryPathMax];  // directory path, "/" and the name
    char name[DirectoryNameMax];
    char* extension;              // just after the name's last ".", or its end
    int is_dir;
    int is_reg;
    struct stat _s;
};

// The state of one directory being read.
struct DirectoryReader
{
    char path[DirectoryPathMax];  // without trailing separators
    int has_next;                 // 1 while _e holds an entry not yet taken
    size_t n_files;
    DirectoryEntry* _files;       // allocated by the user with malloc/calloc; Close frees it
    DIR* _d;
    struct dirent* _e;

    // Opens the directory and reads its first entry: 0, or -1 with errno set
    // (EINVAL for a missing or empty path, ENAMETOOLONG for a path of more than
    // 4095 bytes, otherwise the system's reason).
    static int Open(DirectoryReader* reader, const char* path);
    // Clears the reader, frees its file list and closes its handle; a null
    // reader or a zero-initialised one that was never opened is fine.
    static void Close(DirectoryReader* reader);
};

// qsort order of DirectoryEntry records: directories first, then the names in
// byte order over at most 256 bytes (upper case before lower case).
int CompareDirectoryEntries(const void* a, const void* b);

// The same operations under the names the application's lister uses.
using tinydir_dir = DirectoryReader;
using tinydir_file = DirectoryEntry;

inline int tinydir_open(DirectoryReader* reader, const char* path)
{
    return DirectoryReader::Open(reader, path);
}

inline void tinydir_close(DirectoryReader* reader)
{
    DirectoryReader::Close(reader);
}

inline int _tinydir_file_cmp(const void* a, const void* b)
{
    return CompareDirectoryEntries(a, b);
}
