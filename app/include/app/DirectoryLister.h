// The path dialog's directory lister: one folder read on a worker thread into
// a sorted listing of its subfolders and of the files with an accepted
// extension, settings files checked against their keyed digest so that the
// dialog can mark damaged ones before the user picks one. Pure logic over the
// file system; the dialog (FileDialog.cpp) starts listings through
// DirectoryListings and shows the result. One listing is shown at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/ProgramTables.h"
#include "foundation/System.h"

// One listed entry: its name, its full path, and what the lister found wrong
// with it. Kept small: a folder can hold tens of thousands of entries.
struct DirEntryInfo
{
    std::string name;
    std::string fullPath;
    bool isDirectory = false;
    // A settings file whose digest does not verify, or an entry that is
    // neither a folder nor a regular file (a pipe, a socket, a device).
    bool bad = false;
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

// The phases of a listing, each with its own progress from 0 to 100.
enum class ListingPhase : int
{
    Reading = 1,  // the folder's names and the status of each
    Checking = 2, // subfolders opened, settings files checked
};

// The lister thread and the flags it shares with the main thread.
struct ThreadTask
{
    std::thread thread;
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    std::atomic<int> progress{0};
    std::atomic<ListingPhase> phase{ListingPhase::Reading};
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
// under the task's mutex), lists it into info, publishes the phase and its
// progress per entry, stops early on cancel (the partial listing is dropped),
// and sets done at the end. Digests are checked for settings kinds outside
// save mode, and only in regular files: opening a pipe would wait for a
// writer.
void ListDirectory(DirInfo& info, char* browseDirectory, FileKind kind, ThreadTask& task,
                   std::set<std::string> extensions, bool saveMode);

// The listings of the path dialogs, the latest one shown. Each listing runs
// on its own thread with its own result, so that the main thread never waits
// for one still at work: starting another cancels the running one and leaves
// it to end on its own; its thread is joined once it has set done.
class DirectoryListings
{
public:
    using Body = void (*)(DirInfo&, char*, FileKind, ThreadTask&, std::set<std::string>, bool);

    // body is the lister (tests give one they can hold up).
    explicit DirectoryListings(Body body = &ListDirectory);
    DirectoryListings(const DirectoryListings&) = delete;
    DirectoryListings& operator=(const DirectoryListings&) = delete;
    ~DirectoryListings();

    // Starts listing the folder; a listing still running is given up.
    void Start(const char* directory, FileKind kind, const std::set<std::string>& extensions, bool saveMode);
    bool Started() const;
    // The latest listing has ended; its thread is then joined (it has
    // nothing left to do but return).
    bool Done();
    void Cancel();
    bool Cancelled() const;
    ListingPhase Phase() const;
    int Progress() const;
    // The latest listing's result and resolved folder: read them only once
    // Done() is true.
    const DirInfo& Info() const;
    const char* Directory() const;

    // Joins every given-up listing that has ended; never waits for one.
    void Reap();
    size_t GivenUp() const;
    // The program's end: cancels every listing and waits for each at most
    // the limit in all; one still at work after that is left to end on its
    // own thread, which keeps its share of the listing alive.
    void Shutdown(std::chrono::milliseconds limit);

private:
    struct Listing
    {
        DirInfo info;
        char directory[DirectoryPathMax] = {};
        ThreadTask task;
    };

    Body m_body;
    std::shared_ptr<Listing> m_current;
    std::vector<std::shared_ptr<Listing>> m_givenUp;
};
