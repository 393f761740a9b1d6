// The path dialog's directory lister: one folder read on a worker thread into
// a sorted listing of its subfolders and of the files with an accepted
// extension, settings files checked against their keyed digest so that the
// dialog can mark damaged ones before the user picks one. Pure logic over the
// file system; the dialog (FileDialog.cpp) starts the thread and shows the
// result. One listing runs at a time.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/ProgramTables.h"
#include "foundation/System.h"

// One listed entry: the directory reader's record, its full path, and what
// the lister found wrong with it. The record's extension pointer is null here
// (the entries move with their vector).
struct DirEntryInfo
{
    DirectoryEntry file{};
    std::string fullPath;
    bool bad = false;        // a settings file whose digest does not verify
    std::string error;       // a folder that cannot be read: why
};

// The result of a listing: the resolved folder, its entries, and the error
// text (empty when the listing succeeded).
struct DirInfo
{
    std::string path;
    std::vector<DirEntryInfo> entries;
    std::string error;
};

// The lister thread and the flags it shares with the main thread.
struct ThreadTask
{
    std::thread thread;
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0};
    // Guards the browse folder while the lister writes the resolved path.
    std::mutex mutex;

    ThreadTask() = default;
    ThreadTask(const ThreadTask&) = delete;
    ThreadTask& operator=(const ThreadTask&) = delete;
    // A listing still running is cancelled and waited for: the thread writes
    // into this task until it ends.
    ~ThreadTask();
    // Cancels a running listing and joins its thread, then clears the flags.
    void Stop();
};

// Opens the folder and reads every entry into the reader's file list, sorted
// (folders first, then names in byte order). 0, or -1 with errno set when the
// folder cannot be opened. Entries that cannot be listed are left out rather
// than failing the folder: one whose status cannot be read (a link to nothing)
// and one whose full path would not fit DirectoryPathMax. The folder is read
// once, so one that grows while it is read never overflows the list.
int OpenDirSorted(DirectoryReader* reader, const char* path);

// The path made absolute without links, into a DirectoryPathMax buffer;
// false (the buffer holding the path as given, cut to fit) when it cannot be
// resolved.
bool RealPath(const char* path, char* resolved);

// The lister thread's body: resolves the browse folder (written back into it
// under the task's mutex), lists it into info, publishes progress per entry,
// stops early on cancel, and sets done at the end. Digests are checked for
// settings kinds outside save mode.
void ListDirectory(DirInfo& info, char* browseDirectory, FileKind kind, ThreadTask& task,
                   std::set<std::string> extensions, bool saveMode);
