// Buffers of many megabytes that are written once, such as decoded pictures:
// their first writes cost a page fault every 4 KiB, which on some machines
// (virtual ones above all) takes longer than the writing itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sizes an empty buffer to size zeroed bytes. From 4 MiB on, the part of its
// storage between 2 MiB boundaries is first advised to the kernel for
// transparent huge pages, so that it faults in 2 MiB at a time. Where the
// kernel does not take the advice, the buffer is an ordinary one.
void SizeLargeBuffer(std::vector<uint8_t>& buffer, size_t size);
