// The in-place save of a settings file whose folder takes no new entries
// (a read-only folder holding a writable file), where the usual replace
// through a temporary file is impossible. WriteFile chooses it; it is
// declared here so that tests can make its writes fail halfway.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

#include "foundation/Text.h"

namespace file_writing
{

// Writes size bytes at offset; returns the count written or -1 with errno,
// as pwrite does.
using PositionalWriter = ssize_t (*)(int fd, const void* data, size_t size, off_t offset);

// Overwrites the regular file at path with header (when given) and payload,
// never truncating it before the new bytes are known to fit: the space is
// reserved first (or checked where the file system cannot reserve), the old
// bytes are kept in memory, and a failed write or flush puts them back. The
// new bytes reach the disk before success is reported. Logs that the save
// was not atomic: a crash during the write still leaves a mixed file.
OpResult WriteInPlace(const std::string& path, const std::vector<uint8_t>& payload,
                      const std::vector<uint8_t>* header, PositionalWriter writer);

} // namespace file_writing
