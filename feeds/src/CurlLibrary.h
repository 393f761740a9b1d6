// Feeds internal: the functions of libcurl that the transfers call, resolved
// from the library loaded on first use (feeds/CurlLibrary.h). The transfers
// call this table only; a direct call would make the program map libcurl
// before main again, and fails to link.
#pragma once

#include <string>

#include <curl/curl.h>

#include "feeds/CurlLibrary.h"

#define ZEPHRA_CURL_FUNCTIONS(X) \
    X(curl_global_init)          \
    X(curl_global_cleanup)       \
    X(curl_easy_init)            \
    X(curl_easy_cleanup)         \
    X(curl_easy_setopt)          \
    X(curl_easy_getinfo)         \
    X(curl_easy_strerror)        \
    X(curl_multi_init)           \
    X(curl_multi_cleanup)        \
    X(curl_multi_add_handle)     \
    X(curl_multi_remove_handle)  \
    X(curl_multi_perform)        \
    X(curl_multi_wait)           \
    X(curl_multi_info_read)      \
    X(curl_multi_strerror)

#define ZEPHRA_CURL_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;

struct CurlFunctions
{
    ZEPHRA_CURL_FUNCTIONS(ZEPHRA_CURL_FUNCTION_MEMBER)
};

#undef ZEPHRA_CURL_FUNCTION_MEMBER

// libcurl's table, loaded at the first call (a failure too is not tried
// again); null with the reason when the library or one of its functions is
// missing. Safe from any thread; a table once returned stays valid.
const CurlFunctions* Curl(std::string& reason);
const CurlFunctions* Curl();
