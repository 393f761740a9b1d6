/*
 * Builds an archive file from named byte blocks. The constructor takes the fixed name list and
 * maps each name to its record position, and Add fills a name's byte slot once. Write lays out
 * every entry, enciphers it, and writes the data, the index and the digest. m_names, m_positions,
 * m_present and m_bytes are all indexed by record position. Write plans all offsets before
 * creating the file, writes a zeroed digest slot, then each entry's chunks, then the index at
 * IndexOffset, and only then calls Seal to compute the HMAC over everything after the slot and
 * store it there.
 */
#include "foundation/ArchiveWriter.h"

#include <algorithm>
#include <fstream>

#include <cryptopp/aes.h>
#include <cryptopp/hmac.h>
#include <cryptopp/modes.h>
#include <cryptopp/secblock.h>
#include <cryptopp/sha.h>

#include <zephra/BuildSettings.h>

#include "foundation/Crypto.h"

namespace
{

using HMACSHA256 = CryptoPP::HMAC<CryptoPP::SHA256>;
constexpr uint64_t Block = DataManager::CipherBlockSize;

// Writes eight bytes, least significant first: 0x0102 is stored as 02 01 followed by six zeros.
void PutUInt64(std::vector<uint8_t>& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An entry as it will be stored: its record, plus where each chunk of the
// CBC run (index order) begins in the enciphered bytes.
struct PlannedEntry
{
    // The entry's index into m_names, m_bytes and m_present.
    size_t position = 0;
    uint64_t size = 0;
    // The size rounded up to whole cipher blocks; the difference from size is the record's
    // padCount.
    uint64_t paddedSize = 0;
    DataManager::Entry record;
    std::vector<size_t> fileOrder;   // record chunk numbers in the order they lie in the file
};

} // namespace

// chunkSize is rounded up to whole cipher blocks and is never below one block. With a block of 16,
// 20 becomes 32 and 0 becomes 16.
ArchiveWriter::ArchiveWriter(uint64_t chunkSize)
    : m_chunkSize(std::max<uint64_t>(Block, (chunkSize + Block - 1) / Block * Block)),
      m_names(DataManager::BuildNameList())
{
    for (size_t i = 0; i < m_names.size(); ++i)
        m_positions[m_names[i]] = i;
    m_present.assign(m_names.size(), false);
    m_bytes.resize(m_names.size());
}

OpResult ArchiveWriter::Add(const std::string& name, std::vector<uint8_t> bytes)
{
    auto found = m_positions.find(name);
    if (found == m_positions.end())
        return OpResult::Fail("'" + name + "' is not a name of the archive");
    // A repeated name fails and keeps the bytes given first.
    if (m_present[found->second])
        return OpResult::Fail("'" + name + "' is given twice");
    m_present[found->second] = true;
    m_bytes[found->second] = std::move(bytes);
    return OpResult::Ok();
}

OpResult ArchiveWriter::Write(const std::string& path, ArchiveLayout* layout) const
{
    // Plan every entry first: nothing is written for an archive that cannot be made.
    std::vector<PlannedEntry> plan(m_names.size());
    uint64_t dataSize = 0;
    for (size_t i = 0; i < m_names.size(); ++i)
    {
        // With m_fillMissing set, a name never added keeps its empty bytes and is stored as one
        // block of padding.
        if (!m_present[i] && !m_fillMissing)
            return OpResult::Fail("no data for '" + m_names[i] + "'");

        PlannedEntry& entry = plan[i];
        entry.position = i;
        entry.size = m_bytes[i].size();
        // Whole cipher blocks; an empty entry is one block that is all padding.
        entry.paddedSize = entry.size == 0 ? Block : (entry.size + Block - 1) / Block * Block;
        entry.record.padCount = static_cast<uint8_t>(entry.paddedSize - entry.size);
        if (entry.paddedSize > DataManager::DataRegionSize)
            return OpResult::Fail("'" + m_names[i] + "' is larger than the archive's data region");

        // Chunks by destination, then the CBC run starts at the second one
        // and ends with the first, and the file holds them back to front.
        std::vector<DataManager::Chunk> byDestination;
        // For paddedSize 80 and m_chunkSize 32, this gives destinations 0, 32 and 64 with sizes
        // 32, 32 and 16. Every size stays a multiple of Block, as CBC requires.
        for (uint64_t at = 0; at < entry.paddedSize; at += m_chunkSize)
            byDestination.push_back({0, std::min(m_chunkSize, entry.paddedSize - at), at});
        // The rotation turns destinations 0, 32, 64 into 32, 64, 0, which is both the record order
        // and the order of the CBC run.
        std::rotate(byDestination.begin(), byDestination.begin() + 1, byDestination.end());
        entry.record.chunks = byDestination;
        // Here fileOrder is 2, 1, 0, so the chunk for destination 0 lies first in the file.
        for (size_t k = entry.record.chunks.size(); k-- > 0;)
            entry.fileOrder.push_back(k);

        for (size_t k : entry.fileOrder)
        {
            // Tested by subtraction so dataSize stays within DataRegionSize and cannot wrap.
            // Offsets are handed out back to back, in file order.
            if (entry.record.chunks[k].size > DataManager::DataRegionSize - dataSize)
                return OpResult::Fail("the entries do not fit before the index at offset " +
                                      std::to_string(DataManager::IndexOffset) + " ('" +
                                      m_names[i] + "' would run past it)");
            entry.record.chunks[k].fileOffset = dataSize;
            dataSize += entry.record.chunks[k].size;
        }
    }

    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out)
        return OpResult::Fail("cannot create " + path);

    // Reserves the digest slot; Seal overwrites it once everything after it is final.
    const std::vector<uint8_t> placeholder(DataManager::DigestSize, 0);
    out.write(reinterpret_cast<const char*>(placeholder.data()),
              static_cast<std::streamsize>(placeholder.size()));

    CryptoPP::SecByteBlock key(HMACKeySize);
    const uint32_t& entrySeed = BuildSettings::SeedArchiveEntries;
    FillKeyFromSeed(key, entrySeed);

    std::vector<uint8_t> plain;
    std::vector<uint8_t> cipher;
    for (PlannedEntry& entry : plan)
    {
        const std::vector<uint8_t>& bytes = m_bytes[entry.position];
        const std::string& name = m_names[entry.position];

        // The initialisation vector depends on the name and the content, so
        // the same input always gives the same archive.
        HMACSHA256 ivMac(key.data(), key.size());
        // The + 1 takes in the string's terminating zero byte, so the end of the name is part of
        // the MAC input, ahead of the content.
        ivMac.Update(reinterpret_cast<const uint8_t*>(name.data()), name.size() + 1);
        if (!bytes.empty())
            ivMac.Update(bytes.data(), bytes.size());
        uint8_t digest[HMACDigestSize];
        ivMac.Final(digest);
        std::copy(digest, digest + entry.record.iv.size(), entry.record.iv.begin());

        // The padding bytes after the content are zeros.
        plain.assign(entry.paddedSize, 0);
        std::copy(bytes.begin(), bytes.end(), plain.begin());

        // One CBC run over the chunks in record order; remember where each
        // chunk's enciphered bytes start.
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption(key.data(), key.size(),
                                                                 entry.record.iv.data());
        cipher.resize(entry.paddedSize);
        std::vector<uint64_t> runOffset(entry.record.chunks.size());
        uint64_t run = 0;
        // The encryption object keeps its chaining state across ProcessData calls, so each chunk's
        // ciphertext depends on every chunk before it in record order. runOffset records where
        // each chunk landed in cipher.
        for (size_t k = 0; k < entry.record.chunks.size(); ++k)
        {
            const DataManager::Chunk& chunk = entry.record.chunks[k];
            runOffset[k] = run;
            encryption.ProcessData(cipher.data() + run, plain.data() + chunk.destination, chunk.size);
            run += chunk.size;
        }

        for (size_t k : entry.fileOrder)
        {
            const DataManager::Chunk& chunk = entry.record.chunks[k];
            // In file order the planned offsets rise, so these writes move forward through the
            // file.
            out.seekp(static_cast<std::streamoff>(DataManager::DigestSize + chunk.fileOffset));
            out.write(reinterpret_cast<const char*>(cipher.data() + runOffset[k]),
                      static_cast<std::streamsize>(chunk.size));
        }
    }

    std::vector<uint8_t> index;
    ArchiveLayout written;
    for (const PlannedEntry& entry : plan)
    {
        ArchiveEntryLayout placed;
        placed.name = m_names[entry.position];
        placed.size = entry.size;
        placed.recordOffset = DataManager::IndexOffset + index.size();
        placed.record = entry.record;
        written.entries.push_back(std::move(placed));

        // Each record holds the chunk count, the IV, one pad byte, and then the offset, size and
        // destination of every chunk in record order.
        PutUInt64(index, entry.record.chunks.size());
        index.insert(index.end(), entry.record.iv.begin(), entry.record.iv.end());
        index.push_back(entry.record.padCount);
        for (const DataManager::Chunk& chunk : entry.record.chunks)
        {
            PutUInt64(index, chunk.fileOffset);
            PutUInt64(index, chunk.size);
            PutUInt64(index, chunk.destination);
        }
    }

    // Seeking past the end leaves the zeros before the index as a hole.
    out.seekp(static_cast<std::streamoff>(DataManager::IndexOffset));
    out.write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
    out.close();
    if (!out)
        return OpResult::Fail("failure writing " + path);

    // The file is sealed only after close, so the digest covers the flushed bytes. If sealing
    // fails, layout is left untouched.
    OpResult sealed = Seal(path);
    if (!sealed)
        return sealed;

    written.dataEnd = DataManager::DigestSize + dataSize;
    written.fileSize = DataManager::IndexOffset + index.size();
    if (layout != nullptr)
        *layout = std::move(written);
    return OpResult::Ok();
}

// Needs a file that already holds the digest slot. It MACs every byte from DigestSize to the end,
// including the zero gap before the index, and writes the digest at offset 0.
OpResult ArchiveWriter::Seal(const std::string& path)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return OpResult::Fail("cannot open " + path);

    CryptoPP::SecByteBlock key(HMACKeySize);
    const uint32_t& digestSeed = BuildSettings::SeedArchiveDigest;
    FillKeyFromSeed(key, digestSeed);
    HMACSHA256 mac(key.data(), key.size());

    file.seekg(static_cast<std::streamoff>(DataManager::DigestSize));
    std::vector<char> buffer(1 << 20);
    // The last read comes up short and sets failbit, but gcount still reports the bytes it got, so
    // they are added before the loop ends.
    while (file)
    {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = file.gcount();
        if (got > 0)
            mac.Update(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(got));
    }
    // Only bad counts as a failure; eof is the normal end of the loop.
    if (file.bad())
        return OpResult::Fail("failure reading " + path);

    uint8_t digest[HMACDigestSize];
    mac.Final(digest);
    // The read loop ended with eofbit and failbit set, and without clear the seekp and write below
    // would do nothing.
    file.clear();
    file.seekp(0);
    file.write(reinterpret_cast<const char*>(digest), sizeof digest);
    file.close();
    if (!file)
        return OpResult::Fail("failure writing " + path);
    return OpResult::Ok();
}
