// Shared libraries that the program loads by their exact sonames on first
// use instead of linking them: each brings many more libraries with it, which
// the process would otherwise map, and whose constructors it would run,
// before main, although only a part of a run needs them. The sound layer
// loads the audio device's library and its sound codecs this way
// (engine/audio/CodecLibraries.h), the downloads libcurl (feeds/CurlLibrary.h).
// A library that cannot be loaded makes the feature that needs it fail with
// the reason; the rest of the program runs on. Libraries are never closed.
#pragma once

#include <mutex>
#include <string>

namespace late_library
{

// Opens the library with this soname, or the file that a test put in its
// place; null with the reason ("cannot load <name>: <why>") when it cannot be
// loaded. Its symbols stay local: they are reached through tables only.
void* Open(const std::string& soname, std::string& reason);

// The address of the function of this name in an opened library; null with
// the reason when the library has none.
void* Find(void* library, const char* name, std::string& reason);

// Find, stored in a table's typed slot; false when the function is missing.
template <typename Function>
bool Resolve(void* library, const char* name, Function& slot, std::string& reason)
{
    slot = reinterpret_cast<Function>(Find(library, name, reason));
    return slot != nullptr;
}

// Tests: from the next Open on, loads replacement (a file name or path) in
// place of the library with this soname; an empty replacement restores it.
void ReplaceForTesting(const std::string& soname, const std::string& replacement);

// Keeps a table alive to the end of the process without it being taken for
// a leak: what was made through it may still call it.
void KeepForever(const void* table);

// A table of functions loaded at the first Get only (a failure too is not
// tried again, and its reason is kept). Safe from any thread; a table once
// returned stays valid for the process.
template <typename Table>
class Once
{
public:
    // Loads the libraries and resolves the table; null with the reason.
    using Loader = const Table* (*)(std::string& reason);

    constexpr explicit Once(Loader load) : m_load(load) {}
    Once(const Once&) = delete;
    Once& operator=(const Once&) = delete;

    // The table; null with the reason of the failure in reason.
    const Table* Get(std::string& reason)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_tried)
        {
            m_tried = true;
            m_table = m_load(m_reason);
        }
        if (m_table == nullptr)
            reason = m_reason;
        return m_table;
    }

    const Table* Get()
    {
        std::string reason;
        return Get(reason);
    }

    // Tests: the next Get loads again (after ReplaceForTesting).
    void Forget()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_table != nullptr)
            KeepForever(m_table);
        m_tried = false;
        m_table = nullptr;
        m_reason.clear();
    }

private:
    std::mutex m_mutex;
    Loader m_load;
    bool m_tried = false;
    const Table* m_table = nullptr;
    std::string m_reason;
};

} // namespace late_library
