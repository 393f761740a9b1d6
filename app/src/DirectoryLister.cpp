// The path dialog's directory lister (see DirectoryLister.h).
#include "app/DirectoryLister.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

namespace
{

// The folder's path and the name with one separator between them, or false
// when that would not fit the reader's path record with its terminator.
bool ComposePath(const char* directory, const char* name, char* out)
{
    const size_t directoryLength = std::strlen(directory);
    const bool separated = directoryLength > 0 && directory[directoryLength - 1] == '/';
    const size_t nameLength = std::strlen(name);
    const size_t total = directoryLength + (separated ? 0 : 1) + nameLength;
    if (total >= DirectoryPathMax)
        return false;
    std::memcpy(out, directory, directoryLength);
    size_t at = directoryLength;
    if (!separated)
        out[at++] = '/';
    std::memcpy(out + at, name, nameLength + 1);
    return true;
}

std::string SystemErrorSuffix()
{
    if (errno == 0)
        return {};
    std::string suffix = std::string(": ") + std::strerror(errno);
    errno = 0;
    return suffix;
}

// Points the record's extension at the text after the last "." of its own
// name (its end without a dot); done after every copy, as the pointer points
// into the record itself.
void SetExtension(DirectoryEntry& entry)
{
    char* dot = std::strrchr(entry.name, '.');
    entry.extension = dot != nullptr ? dot + 1 : entry.name + std::strlen(entry.name);
}

bool ChecksDigest(FileKind kind, bool saveMode)
{
    return !saveMode && kind != FileKinds::Png && kind != FileKinds::Audio;
}

// Why a settings file is marked bad, or empty when its digest verifies.
std::string CheckSettingsFile(const std::string& path, FileKind kind)
{
    const GuardedFileCheck check = CheckGuardedFile(path, kind);
    switch (check.outcome)
    {
    case GuardedFileCheck::Outcome::Verified:
        return {};
    case GuardedFileCheck::Outcome::CannotMeasure:
        return check.reason;
    case GuardedFileCheck::Outcome::SizeInvalid:
        return "file size invalid (" + std::to_string(check.size) + " bytes)";
    case GuardedFileCheck::Outcome::CannotRead:
        return "could not be read: " + check.reason;
    case GuardedFileCheck::Outcome::DigestMismatch:
        break;
    }
    return "its digest does not match (damaged, or not a " + FileKindName(kind) + " file)";
}

// The lower-case text after the last "." of a name, empty without a dot.
std::string LowerExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    ToLower(extension);
    return extension;
}

// One entry of a folder as read: a few dozen bytes, where the reader's
// record takes 4.5 KB.
struct FolderEntry
{
    std::string name;
    bool isDirectory = false;
    bool isRegular = false;
};

// Which entries a folder read keeps, and what it reports while it reads.
struct FolderReadOptions
{
    // Null: every entry is kept; otherwise an entry that is not a folder
    // is kept only with one of these extensions (in lower case).
    const std::set<std::string>* extensions = nullptr;
    ThreadTask* task = nullptr; // progress and cancel, when given
};

bool Cancelled(const FolderReadOptions& options)
{
    return options.task != nullptr && options.task->cancel;
}

// Reads the folder's names, then the status of each name kept, and sorts
// them (folders first, then names in byte order over at most 256 bytes).
// 0, or -1 with errno set when the folder cannot be opened. totalRead counts
// every name the folder gave, kept or not. Entries that cannot be listed are
// left out: one whose status cannot be read (a link to nothing) and one whose
// full path would not fit DirectoryPathMax. The folder is read once, so one
// that grows while it is read stays a finite list.
int ReadFolderSorted(const char* path, const FolderReadOptions& options, std::vector<FolderEntry>& entries,
                     size_t& totalRead)
{
    entries.clear();
    totalRead = 0;
    // The reader's checks and its trimmed path (for the length of full paths).
    DirectoryReader reader{};
    if (DirectoryReader::Open(&reader, path) == -1)
        return -1;

    // Names first: reading them is quick; the status of each is what takes
    // the time and is counted as progress.
    struct Named
    {
        std::string name;
        unsigned char type;
    };
    std::vector<Named> names;
    char fullPath[DirectoryPathMax];
    for (dirent* e = reader.has_next ? reader._e : nullptr; e != nullptr && !Cancelled(options);
         e = ::readdir(reader._d))
    {
        ++totalRead;
        const size_t nameLength = std::strlen(e->d_name);
        if (nameLength >= DirectoryNameMax || !ComposePath(reader.path, e->d_name, fullPath))
            continue;
        // A name that is neither a folder nor something that may name one
        // (a link, a kind the file system does not tell) needs an accepted
        // extension, and is dropped here without a status read.
        const bool mayBeFolder = e->d_type == DT_DIR || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN;
        if (options.extensions != nullptr && !mayBeFolder &&
            options.extensions->count(LowerExtension(e->d_name)) == 0)
            continue;
        names.push_back({std::string(e->d_name, nameLength), e->d_type});
        errno = 0;
    }

    const int folder = ::dirfd(reader._d);
    entries.reserve(names.size());
    for (size_t i = 0; i < names.size() && !Cancelled(options); ++i)
    {
        struct stat status;
        // A link to nothing has no status; it is left out so that the rest
        // of the folder can still be chosen from.
        if (::fstatat(folder, names[i].name.c_str(), &status, 0) == 0)
        {
            FolderEntry entry;
            entry.name = std::move(names[i].name);
            entry.isDirectory = S_ISDIR(status.st_mode);
            entry.isRegular = S_ISREG(status.st_mode);
            if (options.extensions == nullptr || entry.isDirectory ||
                options.extensions->count(LowerExtension(entry.name)) != 0)
                entries.push_back(std::move(entry));
        }
        if (options.task != nullptr)
            options.task->progress = static_cast<int>(static_cast<float>(i + 1) / static_cast<float>(names.size()) * 100.0f);
    }
    DirectoryReader::Close(&reader);
    errno = 0;

    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return std::strncmp(a.name.c_str(), b.name.c_str(), DirectoryNameMax) < 0;
    });
    return 0;
}

} // namespace

ThreadTask::~ThreadTask()
{
    Stop();
}

void ThreadTask::Stop()
{
    if (thread.joinable())
    {
        cancel = true;
        thread.join();
    }
    done = false;
    cancel = false;
    progress = 0;
    phase = ListingPhase::Reading;
}

int OpenDirSorted(DirectoryReader* reader, const char* path)
{
    std::vector<FolderEntry> entries;
    size_t totalRead = 0;
    if (ReadFolderSorted(path, FolderReadOptions{}, entries, totalRead) == -1)
        return -1;
    if (DirectoryReader::Open(reader, path) == -1)
        return -1;
    if (!entries.empty())
    {
        reader->_files = static_cast<DirectoryEntry*>(std::calloc(entries.size(), sizeof(DirectoryEntry)));
        if (reader->_files == nullptr)
        {
            DirectoryReader::Close(reader);
            errno = ENOMEM;
            return -1;
        }
        for (size_t i = 0; i < entries.size(); ++i)
        {
            DirectoryEntry& file = reader->_files[i];
            ComposePath(reader->path, entries[i].name.c_str(), file.path);
            std::memcpy(file.name, entries[i].name.c_str(), entries[i].name.size() + 1);
            ::stat(file.path, &file._s);
            file.is_dir = entries[i].isDirectory ? 1 : 0;
            file.is_reg = entries[i].isRegular ? 1 : 0;
            SetExtension(file);
        }
    }
    reader->n_files = entries.size();
    return 0;
}

bool RealPath(const char* path, char* resolved)
{
    static_assert(DirectoryPathMax >= PATH_MAX, "realpath writes up to PATH_MAX bytes");
    if (::realpath(path, resolved) != nullptr)
        return true;
    std::strncpy(resolved, path, DirectoryPathMax - 1);
    resolved[DirectoryPathMax - 1] = '\0';
    return false;
}

void ListDirectory(DirInfo& info, char* browseDirectory, FileKind kind, ThreadTask& task,
                   std::set<std::string> extensions, bool saveMode)
{
    info.entries.clear();
    info.error.clear();
    task.phase = ListingPhase::Reading;
    const bool checkDigest = ChecksDigest(kind, saveMode);

    LogLine("filePath before: %s", browseDirectory);
    char resolved[DirectoryPathMax] = {};
    RealPath(browseDirectory, resolved);
    {
        std::lock_guard<std::mutex> lock(task.mutex);
        std::memcpy(browseDirectory, resolved, DirectoryPathMax);
    }
    LogLine("filePath after: %s", resolved);
    info.path = resolved;

    std::vector<FolderEntry> folder;
    size_t totalRead = 0;
    errno = 0;
    FolderReadOptions options;
    options.extensions = &extensions;
    options.task = &task;
    const int result = ReadFolderSorted(resolved, options, folder, totalRead);
    if (result == -1 || (totalRead == 0 && !task.cancel))
    {
        LogLine("tdResult is %d", result);
        info.error = "Unable to open location" + SystemErrorSuffix();
        LogLine("Directory listing of %s failed: %s", resolved, info.error.c_str());
    }
    else if (!task.cancel)
    {
        task.progress = 0;
        task.phase = ListingPhase::Checking;
        const size_t count = folder.size();
        info.entries.reserve(count);
        char fullPath[DirectoryPathMax];
        // The listing is logged as a summary and a line for each entry that
        // cannot be chosen, with the reason: a line per file checked filled
        // the log with a folder of thousands of settings files.
        size_t folders = 0;
        size_t checked = 0;
        size_t marked = 0;
        for (size_t i = 0; i < count && !task.cancel; ++i)
        {
            FolderEntry& file = folder[i];
            ComposePath(resolved, file.name.c_str(), fullPath);
            DirEntryInfo entry;
            entry.name = std::move(file.name);
            entry.fullPath = fullPath;
            entry.isDirectory = file.isDirectory;
            std::string why;
            if (file.isDirectory)
            {
                ++folders;
                DirectoryReader sub{};
                errno = 0;
                if (DirectoryReader::Open(&sub, fullPath) == -1 || !sub.has_next)
                    entry.error = "Could not read directory" + SystemErrorSuffix();
                DirectoryReader::Close(&sub);
                if (!entry.error.empty())
                    LogLine("Directory listing: %s cannot be entered: %s", fullPath, entry.error.c_str());
            }
            else if (!file.isRegular)
            {
                // Only a regular file is opened: a pipe's open waits for a
                // writer that may never come.
                entry.bad = true;
                why = "not a regular file";
            }
            else if (checkDigest)
            {
                ++checked;
                why = CheckSettingsFile(entry.fullPath, kind);
                entry.bad = !why.empty();
            }
            if (entry.bad)
            {
                ++marked;
                LogLine("Directory listing: %s is marked bad: %s", fullPath, why.c_str());
            }
            info.entries.push_back(std::move(entry));
            task.progress = static_cast<int>(static_cast<float>(i + 1) / static_cast<float>(count) * 100.0f);
        }
        if (!task.cancel)
            LogLine("Directory listing of %s: %zu folders and %zu files, %zu settings files checked, %zu marked bad",
                    resolved, folders, count - folders, checked, marked);
    }
    // A cancelled listing is thrown away whole: the browser closes on it.
    if (task.cancel)
    {
        LogLine("Directory listing of %s cancelled", resolved);
        info.entries.clear();
    }
    task.done = true;
}

DirectoryListings::DirectoryListings(Body body) : m_body(body)
{
}

DirectoryListings::~DirectoryListings()
{
    Shutdown(std::chrono::seconds(2));
}

void DirectoryListings::Start(const char* directory, FileKind kind, const std::set<std::string>& extensions,
                              bool saveMode)
{
    Reap();
    if (m_current)
    {
        if (m_current->task.done)
        {
            if (m_current->task.thread.joinable())
                m_current->task.thread.join();
        }
        else
        {
            m_current->task.cancel = true;
            m_givenUp.push_back(std::move(m_current));
        }
    }
    auto listing = std::make_shared<Listing>();
    std::strncpy(listing->directory, directory, DirectoryPathMax - 1);
    // The thread holds its own share: a listing given up at the program's
    // end may outlive this object.
    try
    {
        listing->task.thread = std::thread([listing, body = m_body, kind, extensions, saveMode] {
            body(listing->info, listing->directory, kind, listing->task, extensions, saveMode);
        });
    }
    catch (const std::system_error& error)
    {
        // No thread to spare (a limit on the user's processes reached): the
        // listing fails as a folder that cannot be opened does, and the
        // browser says why. Thrown on, it ended the program from a path
        // dialog outside the configuration windows (the locale's
        // save-failure dialog), unsaved settings and all.
        LogLine("No thread for the listing of %s: %s", listing->directory, error.what());
        listing->info.path = listing->directory;
        listing->info.error = std::string("Unable to open location: ") + error.what();
        listing->task.done = true;
    }
    m_current = std::move(listing);
}

bool DirectoryListings::Started() const
{
    return m_current != nullptr;
}

bool DirectoryListings::Done()
{
    if (!m_current || !m_current->task.done)
        return false;
    if (m_current->task.thread.joinable())
        m_current->task.thread.join();
    return true;
}

void DirectoryListings::Cancel()
{
    if (m_current)
        m_current->task.cancel = true;
}

bool DirectoryListings::Cancelled() const
{
    return m_current && m_current->task.cancel;
}

ListingPhase DirectoryListings::Phase() const
{
    return m_current ? m_current->task.phase.load() : ListingPhase::Reading;
}

int DirectoryListings::Progress() const
{
    return m_current ? m_current->task.progress.load() : 0;
}

const DirInfo& DirectoryListings::Info() const
{
    static const DirInfo none;
    return m_current ? m_current->info : none;
}

const char* DirectoryListings::Directory() const
{
    return m_current ? m_current->directory : "";
}

void DirectoryListings::Reap()
{
    for (auto it = m_givenUp.begin(); it != m_givenUp.end();)
    {
        if ((*it)->task.done)
        {
            if ((*it)->task.thread.joinable())
                (*it)->task.thread.join();
            it = m_givenUp.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

size_t DirectoryListings::GivenUp() const
{
    return m_givenUp.size();
}

void DirectoryListings::Shutdown(std::chrono::milliseconds limit)
{
    if (m_current)
    {
        m_current->task.cancel = true;
        m_givenUp.push_back(std::move(m_current));
    }
    for (const auto& listing : m_givenUp)
        listing->task.cancel = true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Reap();
    while (!m_givenUp.empty() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Reap();
    }
    // Stuck past the limit (a folder on a server that no longer answers):
    // the program ends without it rather than hang at its exit.
    for (const auto& listing : m_givenUp)
        listing->task.thread.detach();
    m_givenUp.clear();
}
