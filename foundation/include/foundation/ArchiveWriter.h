// Writes an asset archive in the layout that DataManager reads. Used by the
// archive packer at build time and by tests; the program never writes one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/DataManager.h"
#include "foundation/Text.h"

// Where one entry ended up in a written archive.
struct ArchiveEntryLayout
{
    std::string name;
    uint64_t size = 0;           // the entry's own bytes, before padding
    uint64_t recordOffset = 0;   // absolute file offset of its index record
    DataManager::Entry record;   // the record as written
};

struct ArchiveLayout
{
    std::vector<ArchiveEntryLayout> entries;   // in index order
    uint64_t dataEnd = 0;                      // absolute offset after the last chunk
    uint64_t fileSize = 0;
};

class ArchiveWriter
{
public:
    // Entries larger than one chunk are split into chunks of this size, which
    // are stored in an order that differs from the order of their bytes.
    static constexpr uint64_t DefaultChunkSize = 64 * 1024;

    explicit ArchiveWriter(uint64_t chunkSize = DefaultChunkSize);

    // Takes the bytes of a named entry. Refuses a name that is not in the
    // archive's name list and a name given twice.
    OpResult Add(const std::string& name, std::vector<uint8_t> bytes);

    // When set, names that were never added are written as empty entries
    // (small test archives); otherwise Write refuses a missing name.
    void SetFillMissing(bool fill) { m_fillMissing = fill; }

    // Writes the whole archive: enciphered chunks from byte 32, zeros up to
    // the index, the index, then the leading digest. Refuses data that would
    // run past the index offset, and then writes nothing. The zeros before
    // the index are left as a hole in the file where the file system allows.
    OpResult Write(const std::string& path, ArchiveLayout* layout = nullptr) const;

    // Recomputes the leading digest of an archive file over bytes 32 to the
    // end and writes it into bytes 0 to 31.
    static OpResult Seal(const std::string& path);

private:
    uint64_t m_chunkSize;
    bool m_fillMissing = false;
    std::vector<std::string> m_names;
    std::map<std::string, size_t> m_positions;
    std::vector<bool> m_present;
    std::vector<std::vector<uint8_t>> m_bytes;
};
