/*
 * Sizes a byte vector, first advising the kernel to back a fresh large buffer with 2 MiB huge
 * pages.
 */
#include "foundation/LargeBuffer.h"

#include <sys/mman.h>

namespace
{

constexpr uintptr_t HugePageSize = uintptr_t(2) << 20;

} // namespace

void SizeLargeBuffer(std::vector<uint8_t>& buffer, size_t size)
{
    if (buffer.empty() && size >= 2 * HugePageSize)
    {
        // Reserving allocates without writing, so no page is in yet.
        buffer.reserve(size);
        const auto start = reinterpret_cast<uintptr_t>(buffer.data());
        // The start is rounded up and the end down to 2 MiB boundaries, so only whole pages inside
        // the block are advised.
        const uintptr_t first = (start + HugePageSize - 1) & ~(HugePageSize - 1);
        const uintptr_t end = (start + size) & ~(HugePageSize - 1);
        if (end > first)
            madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
    buffer.resize(size);
}
