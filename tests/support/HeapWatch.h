// Watches what the calling thread asks of the C heap while it runs a piece
// of work: the largest block asked for (through malloc, calloc or realloc,
// and so through operator new and every C library) and the most it held at
// once. While it watches, a block over the ceiling is refused as a heap that
// has run out refuses it, so a fault that would take gigabytes costs neither
// them nor the seconds of touching them, and shows as the block it asked
// for. malloc, calloc, realloc and free are replaced for the whole test
// program, on top of the C library's own allocator, so this is included by
// one file of a test program only. A sanitizer build brings its own
// allocator: there nothing is replaced and Works() is false.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define ZEPHRA_HEAP_WATCH 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEPHRA_HEAP_WATCH 0
#endif
#endif
#ifndef ZEPHRA_HEAP_WATCH
#define ZEPHRA_HEAP_WATCH 1
#endif

namespace heapwatch
{

inline thread_local bool t_watching = false;
inline thread_local size_t t_ceiling = 0;
inline thread_local size_t t_largest = 0;
inline thread_local int64_t t_held = 0;
inline thread_local int64_t t_peak = 0;

struct Use
{
    size_t largestBlock = 0; // the largest block asked for, refused or not
    int64_t peakHeld = 0;    // the most held at once beyond what was held before
};

constexpr bool Works()
{
    return ZEPHRA_HEAP_WATCH != 0;
}

// Runs run and tells what it asked of the heap; blocks over ceiling bytes
// are refused meanwhile.
template <class Run>
Use Watch(size_t ceiling, Run run)
{
    t_ceiling = ceiling;
    t_largest = 0;
    t_held = 0;
    t_peak = 0;
    t_watching = true;
    run();
    t_watching = false;
    return Use{t_largest, t_peak};
}

// True when the block is to be refused.
inline bool Asks(size_t size)
{
    if (!t_watching)
        return false;
    t_largest = std::max(t_largest, size);
    return size > t_ceiling;
}

inline void Took(void* block)
{
    if (t_watching && block != nullptr)
    {
        t_held += static_cast<int64_t>(malloc_usable_size(block));
        t_peak = std::max(t_peak, t_held);
    }
}

inline void Gave(void* block)
{
    if (t_watching && block != nullptr)
        t_held -= static_cast<int64_t>(malloc_usable_size(block));
}

} // namespace heapwatch

#if ZEPHRA_HEAP_WATCH
extern "C"
{
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) noexcept
{
    if (heapwatch::Asks(size))
    {
        errno = ENOMEM;
        return nullptr;
    }
    void* block = __libc_malloc(size);
    heapwatch::Took(block);
    return block;
}

void* calloc(size_t count, size_t size) noexcept
{
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total))
        total = SIZE_MAX;
    if (heapwatch::Asks(total))
    {
        errno = ENOMEM;
        return nullptr;
    }
    void* block = __libc_calloc(count, size);
    heapwatch::Took(block);
    return block;
}

void* realloc(void* block, size_t size) noexcept
{
    if (heapwatch::Asks(size))
    {
        errno = ENOMEM;
        return nullptr;
    }
    const int64_t before = block != nullptr ? static_cast<int64_t>(malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved != nullptr || size == 0)
    {
        if (heapwatch::t_watching)
            heapwatch::t_held -= before;
        heapwatch::Took(moved);
    }
    return moved;
}

void free(void* block) noexcept
{
    heapwatch::Gave(block);
    __libc_free(block);
}
}
#endif
