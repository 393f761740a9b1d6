// Threads refused on demand, as under a limit on the user's processes or on
// the address space: while a RefusedThreads lives, every thread the test
// program starts fails to start with EAGAIN, so std::thread and std::async
// throw std::system_error. pthread_create is replaced for the whole test
// program, so this is included by one file of a test program only.
#pragma once

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace refusedthreads
{

inline std::atomic<bool> g_refused{false};

class RefusedThreads
{
public:
    RefusedThreads() { g_refused.store(true); }
    ~RefusedThreads() { g_refused.store(false); }
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;
};

} // namespace refusedthreads

// In the C library's place; the C library's own starts every thread allowed.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (refusedthreads::g_refused.load())
        return EAGAIN;
    return create(thread, attributes, start, argument);
}
