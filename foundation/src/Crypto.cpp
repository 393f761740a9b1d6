#include "foundation/Crypto.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>

#include <zephra/BuildSettings.h>

#include "foundation/Log.h"
#include "foundation/Text.h"

using CryptoPP::SecByteBlock;
using HMACSHA256 = CryptoPP::HMAC<CryptoPP::SHA256>;

static_assert(HMACSHA256::DIGESTSIZE == HMACDigestSize);

void FillKeyFromSeed(SecByteBlock& key, const uint32_t& seed)
{
    const size_t size = key.size();
    for (size_t i = 0; i < size; i += 4)
    {
        // Unsigned arithmetic: the sum wraps in 32 bits.
        const uint32_t argument = seed + static_cast<uint32_t>(i) + BuildSettings::KeyOffset;
        const uint32_t word = static_cast<uint32_t>(IntegerNoise(static_cast<int32_t>(argument)));
        for (size_t b = 0; b < 4 && i + b < size; ++b)
            key[i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
}

bool ConstantTimeCompare(const uint8_t* a, const uint8_t* b)
{
    uint8_t difference = 0;
    for (size_t i = 0; i < HMACDigestSize; ++i)
        difference |= static_cast<uint8_t>(a[i] ^ b[i]);
    return difference == 0;
}

void ComputeHMACWithKey(const uint8_t* bytes, size_t length, uint8_t* out, const SecByteBlock& key)
{
    HMACSHA256 hmac(key.data(), key.size());
    if (length > 0)
        hmac.Update(bytes, length);
    hmac.Final(out);
}

void ComputeHMAC(const std::vector<uint8_t>& bytes, uint8_t* out, const uint32_t& seed)
{
    ComputeHMAC(bytes.data(), bytes.size(), out, seed);
}

void ComputeHMAC(const uint8_t* bytes, size_t length, uint8_t* out, const uint32_t& seed)
{
    SecByteBlock key(HMACKeySize);
    FillKeyFromSeed(key, seed);
    ComputeHMACWithKey(bytes, length, out, key);
}

void ComputeHMACOfPieces(const std::vector<const void*>& pieces, const std::vector<size_t>& lengths,
                         uint8_t* out)
{
    if (lengths.size() < pieces.size())
        throw std::invalid_argument("ComputeHMACOfPieces: 'lengths' has fewer entries than 'pieces'");

    SecByteBlock key(HMACKeySize);
    FillKeyFromSeed(key, BuildSettings::SeedFingerprint);
    HMACSHA256 hmac(key.data(), key.size());
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (lengths[i] > 0)
            hmac.Update(static_cast<const uint8_t*>(pieces[i]), lengths[i]);
    }
    hmac.Final(out);
}

namespace
{

// Streams the input from its current position to its end: the first 32 bytes
// are the expected digest, the rest the message. An input shorter than a
// digest never verifies. Read straight into one large block and hashed from
// there: this pass is most of the archive's opening time, and a filter chain
// would copy every byte once more.
bool VerifyFromStream(std::istream& input, const uint32_t& seed)
{
    uint8_t expected[HMACDigestSize];
    input.read(reinterpret_cast<char*>(expected), HMACDigestSize);
    if (input.gcount() != static_cast<std::streamsize>(HMACDigestSize))
        return false;

    SecByteBlock key(HMACKeySize);
    FillKeyFromSeed(key, seed);
    HMACSHA256 hmac(key.data(), key.size());
    std::vector<char> block(1024 * 1024);
    while (input)
    {
        input.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize count = input.gcount();
        if (count > 0)
            hmac.Update(reinterpret_cast<const uint8_t*>(block.data()), static_cast<size_t>(count));
    }
    // Only the end of the input may stop the reading.
    if (input.bad() || !input.eof())
        return false;
    uint8_t digest[HMACDigestSize];
    hmac.Final(digest);
    return ConstantTimeCompare(digest, expected);
}

// Hashes a file from an offset to its end in blocks. Copying the archive out
// of the file takes a good fifth of the time of hashing it, so a reader
// thread reads the next blocks while this thread hashes the one before. This
// thread never waits for the reader: a block that is not read yet when its
// turn comes (the reader may not even be scheduled on a busy machine) it
// reads itself, so at worst the check reads and hashes in turn as a single
// thread would. Nor does it wake the reader, except at the end: a reader
// with no free slot looks again after a short sleep. Waking it cost this
// thread a system call every few blocks, which on a virtual machine (where
// waking another processor is slow) came to a tenth of the hash's time. A
// file of one block starts no thread.
//
// On a virtual machine a processor's first touch of a page can cost several
// microseconds, so the start matters: the blocks' memory is mapped and
// filled in one call, and the reader starts as soon as the first block is
// read, before it is hashed, so that its own first touches overlap the
// hashing.
class OverlappedFileHash
{
public:
    // Small blocks: fresh memory costs time at its first touch (measured on
    // an idle machine: 64 KiB blocks 1.10 times the hash alone, 256 KiB 1.15,
    // 1 MiB 1.8). A small ring too: this thread reads the blocks from the
    // reader's processor cache, and a ring of 16 or 32 blocks, which leaves
    // it, made the check 1.4 and 2.0 times the hash alone.
    static constexpr size_t BlockSize = 64 * 1024;
    static constexpr size_t SlotCount = 8; // blocks read ahead at most
    // How long a reader with no free slot sleeps before it looks again: about
    // two thirds of the time this thread takes to hash the ring. Measured on
    // a busy machine, 100 us came to 1.13 times the hash alone, 200 us to
    // 1.07-1.09 and 500 us to 1.15, against 1.17-1.21 when this thread woke
    // the reader. The reader asks the kernel to keep to it: with the default
    // timer slack of 50 us a nap of 200 us lasted 283 us, nearly the whole
    // ring, and this thread read a block in seven itself (1.10 times the hash
    // alone against 1.05 with the slack at its least).
    static constexpr std::chrono::microseconds ReaderNap{200};

    OverlappedFileHash(int descriptor, uint64_t offset, HMACSHA256& hmac)
        : m_descriptor(descriptor), m_offset(offset), m_hmac(hmac)
    {
        m_own.bytes = m_memory.Block(SlotCount);
        for (size_t i = 0; i < SlotCount; ++i)
            m_slots[i].bytes = m_memory.Block(i);
    }

    // False when the reading failed before the end of the file.
    bool Run()
    {
        Block& own = m_own;
        std::thread reader;
        for (uint64_t k = 0;; ++k)
        {
            const Block* block = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // A slot holding block k is left alone by the reader until
                // the block is counted as hashed.
                if (m_slots[k % SlotCount].block == k)
                    block = &m_slots[k % SlotCount];
            }
            if (block == nullptr)
            {
                Read(k, own);
                block = &own;
            }
            if (k == 0 && !block->last)
                reader = StartReader();
            m_hmac.Update(reinterpret_cast<const uint8_t*>(block->bytes), block->count);
            const bool last = block->last;
            const bool failed = block->failed;
            bool wake = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_hashed = k + 1;
                m_stop = last;
                wake = m_readerWaiting && last;
            }
            if (wake)
                m_changed.notify_one();
            if (last)
            {
                if (reader.joinable())
                    reader.join();
                return !failed;
            }
        }
    }

private:
    // The memory of the ring's blocks and of this thread's own block, in one
    // mapping whose pages are all made at once, inside one huge page where
    // the kernel gives one. On a virtual machine the first touch of each of
    // its 144 small pages cost 4 to 7 us even with the pages made in one
    // call: made, touched and unmapped they took 0.9 to 1.4 ms of every
    // opening of the archive, one huge page 0.2 ms.
    class BlockMemory
    {
    public:
        BlockMemory()
        {
            // Room for the huge page on its boundary; only the pages touched
            // take memory.
            void* mapped = mmap(nullptr, MappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED)
            {
                m_mapped = static_cast<char*>(mapped);
                const uintptr_t start = reinterpret_cast<uintptr_t>(m_mapped);
                m_blocks = m_mapped + (HugePageSize - start % HugePageSize) % HugePageSize;
                // Without huge pages the advice changes nothing.
                madvise(m_blocks, HugePageSize, MADV_HUGEPAGE);
                if (madvise(m_blocks, Size, MADV_POPULATE_WRITE) == 0)
                    return;
                // A kernel before Linux 5.14: the mapping's pages are made
                // in the call that maps them.
                munmap(m_mapped, MappedSize);
                m_mapped = nullptr;
                m_blocks = nullptr;
            }
            mapped = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (mapped != MAP_FAILED)
            {
                m_mapped = static_cast<char*>(mapped);
                m_mappedSize = Size;
                m_blocks = m_mapped;
                return;
            }
            m_heap = std::make_unique_for_overwrite<char[]>(Size);
            m_blocks = m_heap.get();
        }
        ~BlockMemory()
        {
            if (m_mapped != nullptr)
                munmap(m_mapped, m_mappedSize);
        }
        BlockMemory(const BlockMemory&) = delete;
        BlockMemory& operator=(const BlockMemory&) = delete;

        char* Block(size_t i) const { return m_blocks + i * BlockSize; }

    private:
        static constexpr size_t Size = BlockSize * (SlotCount + 1);
        static constexpr size_t HugePageSize = 2 * 1024 * 1024;
        static_assert(Size <= HugePageSize);
        static constexpr size_t MappedSize = 2 * HugePageSize;
        char* m_mapped = nullptr;
        size_t m_mappedSize = MappedSize;
        char* m_blocks = nullptr;
        std::unique_ptr<char[]> m_heap;
    };

    struct Block
    {
        // Left uninitialised: only bytes read into it are hashed.
        char* bytes = nullptr;
        size_t count = 0;
        bool last = false;   // the file ends with this block (or failed in it)
        bool failed = false; // a read failed
        uint64_t block = UINT64_MAX; // which block it holds; none at first
    };

    std::thread StartReader()
    {
        try
        {
            return std::thread([this] { ReadAhead(); });
        }
        catch (const std::system_error&)
        {
            // No thread to spare: every block is read by the hashing thread.
            return std::thread();
        }
    }

    void ReadAhead()
    {
        // This thread's naps end within a microsecond of their time.
        prctl(PR_SET_TIMERSLACK, 1UL);
        for (uint64_t next = 1;;)
        {
            Block* slot = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Blocks the hashing thread has passed are not read again.
                next = std::max(next, m_hashed);
                while (!m_stop && next >= m_hashed + SlotCount)
                {
                    m_readerWaiting = true;
                    m_changed.wait_for(lock, ReaderNap);
                    m_readerWaiting = false;
                    next = std::max(next, m_hashed);
                }
                if (m_stop)
                    return;
                slot = &m_slots[next % SlotCount];
                // The slot's block (next - SlotCount or earlier) is hashed.
                slot->block = UINT64_MAX;
            }
            // Only the block number is shared: the hashing thread looks at
            // the rest once the slot holds the block it needs.
            Read(next, *slot);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                slot->block = next;
            }
            if (slot->last)
                return;
            ++next;
        }
    }

    // Reads block k whole, or up to the end of the file.
    void Read(uint64_t k, Block& block) const
    {
        block.count = 0;
        block.failed = false;
        const uint64_t start = m_offset + k * BlockSize;
        while (block.count < BlockSize)
        {
            const ssize_t got = pread(m_descriptor, block.bytes + block.count, BlockSize - block.count,
                                      static_cast<off_t>(start + block.count));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                block.failed = got < 0;
                break;
            }
            block.count += static_cast<size_t>(got);
        }
        block.last = block.count < BlockSize;
    }

    const int m_descriptor;
    const uint64_t m_offset;
    HMACSHA256& m_hmac;
    const BlockMemory m_memory;
    Block m_own; // blocks this thread reads itself
    // Guarded by m_mutex: which block each slot holds, the number of blocks
    // hashed, and whether the last block has been hashed.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::array<Block, SlotCount> m_slots;
    uint64_t m_hashed = 0;
    bool m_stop = false;
    // The reader waits for a free slot, or for the end.
    bool m_readerWaiting = false;
};

} // namespace

bool VerifyHMACBuffer(const uint8_t* bytes, size_t length, const uint32_t& seed)
{
    if (bytes == nullptr || length < HMACDigestSize)
        return false;
    SecByteBlock key(HMACKeySize);
    FillKeyFromSeed(key, seed);
    uint8_t digest[HMACDigestSize];
    ComputeHMACWithKey(bytes + HMACDigestSize, length - HMACDigestSize, digest, key);
    return ConstantTimeCompare(digest, bytes);
}

bool VerifyHMACStream(std::istream& stream, const uint32_t& seed)
{
    bool verified = false;
    stream.clear();
    stream.seekg(0, std::ios::beg);
    if (stream)
        verified = VerifyFromStream(stream, seed);
    stream.clear();
    stream.seekg(0, std::ios::beg);
    return verified;
}

bool VerifyHMACDescriptor(int descriptor, const uint32_t& seed)
{
    uint8_t expected[HMACDigestSize];
    size_t got = 0;
    while (got < HMACDigestSize)
    {
        const ssize_t n = pread(descriptor, expected + got, HMACDigestSize - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }

    SecByteBlock key(HMACKeySize);
    FillKeyFromSeed(key, seed);
    HMACSHA256 hmac(key.data(), key.size());
    if (!OverlappedFileHash(descriptor, HMACDigestSize, hmac).Run())
        return false;
    uint8_t digest[HMACDigestSize];
    hmac.Final(digest);
    return ConstantTimeCompare(digest, expected);
}

GuardedFileCheck CheckGuardedFile(const std::string& path, const uint32_t& seed)
{
    GuardedFileCheck check;
    uint64_t size = 0;
    const OpResult measured = GetFileSize(path, size);
    if (!measured.success)
    {
        check.outcome = GuardedFileCheck::Outcome::CannotMeasure;
        check.reason = measured.errorText;
        return check;
    }
    check.size = size;
    if (size < GuardedFileMinSize || size > GuardedFileMaxSize)
    {
        check.outcome = GuardedFileCheck::Outcome::SizeInvalid;
        return check;
    }

    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
    {
        check.outcome = GuardedFileCheck::Outcome::CannotRead;
        check.reason = SystemErrorText(errno);
        return check;
    }
    check.outcome = VerifyFromStream(file, seed) ? GuardedFileCheck::Outcome::Verified
                                                 : GuardedFileCheck::Outcome::DigestMismatch;
    return check;
}

bool VerifyHMAC(const std::string& path, const uint32_t& seed)
{
    // A file that could not be measured logs the size 0.
    const GuardedFileCheck check = CheckGuardedFile(path, seed);
    LogLine("VerifyHMAC: Got file size of %llu", static_cast<unsigned long long>(check.size));
    if (check.outcome == GuardedFileCheck::Outcome::CannotMeasure)
        LogLine("VerifyHMAC: Could not open file: %s", check.reason.c_str());
    else if (check.outcome == GuardedFileCheck::Outcome::SizeInvalid)
        LogLine("VerifyHMAC: file size invalid");
    return check.outcome == GuardedFileCheck::Outcome::Verified;
}

void CipherInPlace(CryptoPP::StreamTransformation& cipher, uint8_t* bytes, size_t length)
{
    CryptoPP::ArraySource source(
        bytes, length, true,
        new CryptoPP::StreamTransformationFilter(
            cipher, new CryptoPP::ArraySink(bytes, length),
            CryptoPP::BlockPaddingSchemeDef::NO_PADDING));
}

std::string HexEncode(const uint8_t* bytes, size_t length)
{
    std::string text;
    if (length == 0)
        return text;
    CryptoPP::ArraySource source(bytes, length, true,
                                 new CryptoPP::HexEncoder(new CryptoPP::StringSink(text)));
    return text;
}
