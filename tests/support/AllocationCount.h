// Counts what the calling thread allocates on the heap while it runs a piece
// of work: the bytes asked for, and the most it held at once. The program's
// operator new and delete are replaced for the whole test program, so this
// is included by one file of a test program only.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace allocationcount
{

inline thread_local bool t_counting = false;
inline thread_local uint64_t t_allocated = 0;
inline thread_local int64_t t_held = 0;
inline thread_local int64_t t_peak = 0;

struct Counts
{
    uint64_t allocated = 0; // bytes asked for
    int64_t peakHeld = 0;   // the most held at once beyond what was held before
};

template <class Run>
Counts CountAllocations(Run run)
{
    t_allocated = 0;
    t_held = 0;
    t_peak = 0;
    t_counting = true;
    run();
    t_counting = false;
    return Counts{t_allocated, t_peak};
}

// The bytes that the calling thread asks for while run runs.
template <class Run>
uint64_t BytesAllocatedBy(Run run)
{
    return CountAllocations(run).allocated;
}

// The most bytes that the calling thread holds at once while run runs,
// beyond what it held before.
template <class Run>
int64_t PeakBytesHeldBy(Run run)
{
    return CountAllocations(run).peakHeld;
}

} // namespace allocationcount

void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    if (allocationcount::t_counting)
    {
        allocationcount::t_allocated += size;
        allocationcount::t_held += static_cast<int64_t>(malloc_usable_size(block));
        allocationcount::t_peak = std::max(allocationcount::t_peak, allocationcount::t_held);
    }
    return block;
}

// GCC takes the free below, inlined where a delete meets a new, for a
// mismatch: both are this file's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept
{
    if (allocationcount::t_counting && block != nullptr)
        allocationcount::t_held -= static_cast<int64_t>(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}
#pragma GCC diagnostic pop
