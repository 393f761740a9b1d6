#include "CurlLibrary.h"

#include <memory>

#include "foundation/LateLibraries.h"

namespace
{

// The exact soname the build was made against (read from the library at
// configure time), so that no other version or flavour is picked up.
const char* const Soname = ZEPHRA_SONAME_CURL;

#define ZEPHRA_RESOLVE_CURL_FUNCTION(name) \
    if (!late_library::Resolve(library, #name, table->name, reason)) \
        return nullptr;

const CurlFunctions* LoadCurl(std::string& reason)
{
    void* library = late_library::Open(Soname, reason);
    if (library == nullptr)
        return nullptr;
    auto table = std::make_unique<CurlFunctions>();
    ZEPHRA_CURL_FUNCTIONS(ZEPHRA_RESOLVE_CURL_FUNCTION)
    return table.release();
}

#undef ZEPHRA_RESOLVE_CURL_FUNCTION

late_library::Once<CurlFunctions> g_curl(&LoadCurl);

} // namespace

const CurlFunctions* Curl(std::string& reason)
{
    return g_curl.Get(reason);
}

const CurlFunctions* Curl()
{
    return g_curl.Get();
}

std::string CurlLibrarySoname()
{
    return Soname;
}

void ReplaceCurlLibraryForTesting(const std::string& replacement)
{
    late_library::ReplaceForTesting(Soname, replacement);
    g_curl.Forget();
}
