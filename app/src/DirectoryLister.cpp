// The path dialog's directory lister (see DirectoryLister.h).
#include "app/DirectoryLister.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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
}

int OpenDirSorted(DirectoryReader* reader, const char* path)
{
    if (DirectoryReader::Open(reader, path) == -1)
        return -1;

    std::vector<DirectoryEntry> files;
    while (reader->has_next)
    {
        const char* name = reader->_e->d_name;
        DirectoryEntry entry{};
        const bool fits = std::strlen(name) < DirectoryNameMax && ComposePath(reader->path, name, entry.path);
        // A link to nothing has no status; it is left out so that the rest
        // of the folder can still be chosen from.
        if (fits && ::stat(entry.path, &entry._s) == 0)
        {
            std::memcpy(entry.name, name, std::strlen(name) + 1);
            entry.is_dir = S_ISDIR(entry._s.st_mode) ? 1 : 0;
            entry.is_reg = S_ISREG(entry._s.st_mode) ? 1 : 0;
            files.push_back(entry);
        }
        errno = 0;
        reader->_e = ::readdir(reader->_d);
        if (reader->_e == nullptr)
            reader->has_next = 0;
    }

    // The records are large: their order is sorted, and each is copied once.
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CompareDirectoryEntries(&files[a], &files[b]) < 0;
    });
    if (!files.empty())
    {
        reader->_files = static_cast<DirectoryEntry*>(std::calloc(files.size(), sizeof(DirectoryEntry)));
        if (reader->_files == nullptr)
        {
            DirectoryReader::Close(reader);
            errno = ENOMEM;
            return -1;
        }
        for (size_t i = 0; i < order.size(); ++i)
        {
            std::memcpy(static_cast<void*>(&reader->_files[i]), &files[order[i]], sizeof(DirectoryEntry));
            SetExtension(reader->_files[i]);
        }
    }
    reader->n_files = files.size();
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

    DirectoryReader reader{};
    errno = 0;
    const int result = OpenDirSorted(&reader, resolved);
    if (result == -1 || reader.n_files == 0)
    {
        LogLine("tdResult is %d", result);
        info.error = "Unable to open location" + SystemErrorSuffix();
    }
    else
    {
        const size_t count = reader.n_files;
        for (size_t i = 0; i < count && !task.cancel; ++i)
        {
            const DirectoryEntry& file = reader._files[i];
            std::string extension = file.extension;
            ToLower(extension);
            if (file.is_dir || extensions.count(extension) != 0)
            {
                DirEntryInfo entry;
                entry.file = file;
                // The listing's records move with their vector: no pointer
                // into a record is kept there.
                entry.file.extension = nullptr;
                entry.fullPath = file.path;
                if (file.is_dir)
                {
                    DirectoryReader sub{};
                    errno = 0;
                    if (DirectoryReader::Open(&sub, file.path) == -1 || !sub.has_next)
                        entry.error = "Could not read directory" + SystemErrorSuffix();
                    DirectoryReader::Close(&sub);
                }
                else if (!file.is_reg)
                {
                    // Only a regular file is opened: a pipe's open waits
                    // for a writer that may never come.
                    entry.bad = true;
                }
                else if (checkDigest)
                {
                    entry.bad = !VerifyHMAC(entry.fullPath, kind);
                }
                info.entries.push_back(std::move(entry));
            }
            task.progress = static_cast<int>(static_cast<float>(i + 1) / static_cast<float>(count) * 100.0f);
        }
    }
    DirectoryReader::Close(&reader);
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
    listing->task.thread = std::thread([listing, body = m_body, kind, extensions, saveMode] {
        body(listing->info, listing->directory, kind, listing->task, extensions, saveMode);
    });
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
