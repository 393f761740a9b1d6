/*
 * Loads shared libraries by soname at run time and looks up their functions, putting any failure
 * into a reason string. Tests may send a soname to another file, and tables can be kept for the
 * life of the process. One mutex guards the replacement map and the kept list.
 */
#include "foundation/LateLibraries.h"

#include <map>
#include <vector>

#include <dlfcn.h>

namespace late_library
{

namespace
{

std::mutex g_mutex;

// Soname to the file a test loads in its place.
std::map<std::string, std::string>& Replacements()
{
    // Allocated and never deleted, so the map is never destroyed while the process ends.
    static auto* replacements = new std::map<std::string, std::string>;
    return *replacements;
}

} // namespace

void* Open(const std::string& soname, std::string& reason)
{
    std::string name = soname;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto replaced = Replacements().find(soname);
        if (replaced != Replacements().end())
            name = replaced->second;
    }
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at its first
    // call; RTLD_LOCAL keeps the library's symbols out of later lookups.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* why = dlerror();
        reason = "cannot load " + name + ": " + (why != nullptr ? why : "unknown reason");
    }
    return library;
}

void* Find(void* library, const char* name, std::string& reason)
{
    void* address = dlsym(library, name);
    if (address == nullptr)
        reason = std::string("the loaded library has no function ") + name;
    return address;
}

void ReplaceForTesting(const std::string& soname, const std::string& replacement)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // An empty replacement removes the redirect, so the soname loads normally again.
    if (replacement.empty())
        Replacements().erase(soname);
    else
        Replacements()[soname] = replacement;
}

void KeepForever(const void* table)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The pointers are only collected and never freed; the vector itself is never destroyed.
    static auto* kept = new std::vector<const void*>;
    kept->push_back(table);
}

} // namespace late_library
