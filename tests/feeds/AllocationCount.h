// Counts the bytes that a thread allocates while it asks for the count: the
// program's operator new and delete replaced for the whole test program.
// Included by one file of a test program only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

namespace allocationcount {

inline thread_local bool t_counting = false;
inline thread_local uint64_t t_bytes = 0;

// The bytes that the calling thread allocates while run runs.
template <class Run>
uint64_t BytesAllocatedBy(Run run)
{
    t_bytes = 0;
    t_counting = true;
    run();
    t_counting = false;
    return t_bytes;
}

} // namespace allocationcount

void* operator new(std::size_t size)
{
    if (allocationcount::t_counting)
        allocationcount::t_bytes += size;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

// GCC takes the free below, inlined where a delete meets a new, for a
// mismatch: both are this file's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
#pragma GCC diagnostic pop
