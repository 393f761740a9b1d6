/*
 * Reads one archive file, Data.000, whose entries are enciphered and whose whole content is
 * covered by a digest. Open checks the digest, then reads a fixed list of records into an index of
 * chunk lists. GetData looks an entry up in that index, reads and deciphers its chunks into one
 * buffer, and caches the buffer weakly. All of this shares one process-wide state behind one
 * mutex, so Open must succeed before GetData can find anything. The font, audio, texture and
 * database getters are thin wrappers over GetData.
 */
#include "foundation/DataManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/secblock.h>

#include <zephra/BuildSettings.h>

#include "engine/GLTexture.h"
#include "foundation/Crypto.h"
#include "foundation/Exceptions.h"
#include "foundation/Text.h"

namespace
{

// Everything the archive reader keeps for the whole process.
struct ArchiveState
{
    // Larger than the default: the index is read in many small pieces.
    std::vector<char> streamBuffer = std::vector<char>(64 * 1024);
    std::ifstream stream;
    std::map<std::string, DataManager::Entry> index;
    // Weak references: an entry stays cached only while some caller still holds its bytes. Once
    // they are released, GetData drops the expired entry and reads it again.
    std::map<std::string, std::weak_ptr<std::vector<uint8_t>>> cache;
    // Maps a requested name to the name actually stored. Open fills it after the index has been
    // read.
    std::map<std::string, std::string> aliases;
    // Every public method holds this for its whole run, so GetData's seek-then-read on the shared
    // stream never interleaves with another call.
    std::mutex mutex;
};

ArchiveState& State()
{
    // Built on the first call, so every method works on the same stream, index and cache.
    static ArchiveState state;
    return state;
}

const char* const OpenFailure = "Failure opening Data.000.";
const char* const CorruptArchive = "Data.000 is either corrupt or the wrong version.";
const char* const IOFailure = "Data.000 IO failure.";
const char* const SeekFailure = "Failure seeking in Data.000";
const char* const ReadFailure = "Failure reading bytes from Data.000";

bool ReadBytes(std::istream& stream, void* out, size_t count)
{
    stream.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<bool>(stream);
}

bool ReadUInt64(std::istream& stream, uint64_t& value)
{
    uint8_t bytes[8];
    if (!ReadBytes(stream, bytes, sizeof bytes))
        return false;
    value = 0;
    // Little-endian: the bytes 01 02 00 00 00 00 00 00 give 0x0201, which is 513.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return true;
}

} // namespace

std::string DataManager::Open(const std::string& directory)
{
    ArchiveState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);

    // A fresh start, also when an archive was opened before.
    if (state.stream.is_open())
        state.stream.close();
    state.stream.clear();
    state.index.clear();
    state.cache.clear();
    state.aliases.clear();

    std::ifstream& stream = state.stream;
    // Set before the open, because a file stream buffer takes a buffer of its own only before any
    // reading.
    stream.rdbuf()->pubsetbuf(state.streamBuffer.data(),
                              static_cast<std::streamsize>(state.streamBuffer.size()));
    const std::string path = directory + "Data.000";
    // Only a regular file is read: the stream's open of a named pipe would
    // wait for a writer, and the digest check of a device such as /dev/zero
    // would read without end.
    std::string reason;
    bool notRegular = false;
    if (!OpenRegularFile(stream, path, std::ios::binary, reason, notRegular) || !stream.is_open() ||
        stream.fail() || stream.bad())
    {
        // The user has to put the file where the program looks: say where.
        return std::string(OpenFailure) + " The program looked for it at " + path + " (" + reason + ").";
    }

    // The digest check reads the file through a descriptor of its own, which
    // lets it read ahead on a second thread; the stream stays at its start.
    const uint32_t& digestSeed = BuildSettings::SeedArchiveDigest;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool verified = false;
    if (descriptor >= 0)
    {
        struct stat status;
        // A file larger than MaxFileSize is refused before any of it is hashed. When fstat fails,
        // the size goes unchecked.
        if (::fstat(descriptor, &status) == 0 && static_cast<uint64_t>(status.st_size) > MaxFileSize)
        {
            ::close(descriptor);
            return CorruptArchive;
        }
        verified = VerifyHMACDescriptor(descriptor, digestSeed);
        ::close(descriptor);
    }
    else
    {
        // Without a descriptor, the digest is read through the stream, which VerifyHMACStream puts
        // back at its start.
        verified = VerifyHMACStream(stream, digestSeed);
    }
    if (!verified)
        return CorruptArchive;
    if (stream.fail() || stream.bad())
        return IOFailure;

    // The index is read only after the digest check has passed over the whole file.
    stream.seekg(static_cast<std::streamoff>(IndexOffset), std::ios::beg);
    if (!stream)
        return SeekFailure;

    // On failure the index may still hold the records read before the bad one, and aliases stay
    // empty.
    const std::string indexError = ReadIndex(stream, state.index);
    if (!indexError.empty())
        return indexError;
    state.aliases["RegionalIcons/9209/SnowToRain"] = "RegionalIcons/9209/RainSnow";

    return {};
}

std::string DataManager::ReadIndex(std::istream& stream, std::map<std::string, Entry>& index)
{
    // Made once: every index read walks the same 662 names.
    static const std::vector<std::string> names = BuildNameList();
    for (const std::string& name : names)
    {
        // Record head: bytes 0-7 hold the chunk count (little-endian), bytes 8-23 the CBC IV, and
        // byte 24 the pad count. Each chunk that follows is three little-endian 64-bit values.
        uint8_t head[RecordHeadSize];
        if (!ReadBytes(stream, head, sizeof head))
            return ReadFailure;

        uint64_t chunkCount = 0;
        for (int i = 7; i >= 0; --i)
            chunkCount = (chunkCount << 8) | head[i];

        Entry entry;
        std::copy(head + 8, head + 24, entry.iv.begin());
        entry.padCount = head[24];
        for (uint64_t k = 0; k < chunkCount; ++k)
        {
            Chunk chunk;
            if (!ReadUInt64(stream, chunk.fileOffset) || !ReadUInt64(stream, chunk.size) ||
                !ReadUInt64(stream, chunk.destination))
                return ReadFailure;
            entry.chunks.push_back(chunk);
        }

        // The index is trusted by the deciphering code: a record whose chunks
        // would write outside the entry, or whose sizes or pad count do not
        // fit, makes the whole archive unusable.
        if (!IsWellFormed(entry))
            return CorruptArchive;

        index[name] = std::move(entry);
    }
    return {};
}

void DataManager::Close()
{
    ArchiveState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Only the stream is closed. The index, cache and aliases stay until the next Open, so an
    // entry whose bytes are still held can still come from the cache.
    state.stream.close();
}

SharedBytes DataManager::GetData(std::string name)
{
    ArchiveState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);

    if (auto alias = state.aliases.find(name); alias != state.aliases.end())
        name = alias->second;

    if (auto cached = state.cache.find(name); cached != state.cache.end())
    {
        if (SharedBytes alive = cached->second.lock())
            return alive;
        state.cache.erase(cached);
    }

    auto found = state.index.find(name);
    if (found == state.index.end())
        throw ZephraException("DataManager::GetData: No such data named " + name);
    const Entry& entry = found->second;

    uint64_t total = 0;
    for (const Chunk& chunk : entry.chunks)
        total += chunk.size;
    // total is the padded size, and each chunk writes at its destination offset inside it.
    auto bytes = std::make_shared<std::vector<uint8_t>>(total, 0);

    CryptoPP::SecByteBlock key(HMACKeySize);
    const uint32_t& entrySeed = BuildSettings::SeedArchiveEntries;
    FillKeyFromSeed(key, entrySeed);
    // One decryption object serves every chunk, and CBC carries its chaining state from one chunk
    // to the next. The chunks must therefore be deciphered in list order.
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption(key.data(), key.size(),
                                                             entry.iv.data());

    std::ifstream& stream = state.stream;
    if (stream.fail() || stream.bad())
        throw ZephraException("DataManager::GetData: Data file stream is in a bad state");

    for (const Chunk& chunk : entry.chunks)
    {
        uint8_t* destination = bytes->data() + chunk.destination;
        // Chunk offsets count from just after the digest at the start of the file.
        stream.seekg(static_cast<std::streamoff>(DigestSize + chunk.fileOffset), std::ios::beg);
        stream.read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(chunk.size));
        if (stream.fail() || stream.bad())
            throw ZephraException("DataManager::GetData: Failure when reading from data file");
        CipherInPlace(decryption, destination, chunk.size);
    }

    // Drops the padding from the end: a 1024-byte padded entry with pad count 7 yields 1017 bytes.
    bytes->resize(total - entry.padCount);
    // Cached only here, after every chunk has been read. A throw above leaves nothing in the
    // cache.
    state.cache[name] = bytes;
    return bytes;
}

std::istream* DataManager::GetDBStream(const std::string& name)
{
    // The stream handed out last, its stream buffer and the bytes under it.
    static SharedBytes bytes;
    static std::shared_ptr<membuf> buffer;
    static std::shared_ptr<std::istream> stream;

    // Fetched first, so a missing name throws while the previously returned stream is still
    // intact.
    SharedBytes fresh = GetData("DB/" + name);

    // Torn down in order: the stream before its buffer, and the buffer before the bytes it points
    // into. The pointer returned by the previous call becomes invalid here.
    stream.reset();
    buffer.reset();
    bytes = std::move(fresh);
    const uint8_t* begin = bytes->data();
    buffer = std::make_shared<membuf>(begin, begin + bytes->size());
    stream = std::make_shared<std::istream>(buffer.get());
    return stream.get();
}

FontAsset DataManager::GetFont(const std::string& name)
{
    FontAsset font;
    font.name = name;
    font.picture = GetData("fonts/" + name);
    font.pictureSize = font.picture->size();
    font.glyphTable = GetData("fonts/" + name + "-bin");
    font.glyphTableSize = font.glyphTable->size();
    return font;
}

AudioAsset DataManager::GetAudio(const std::string& name)
{
    AudioAsset audio;
    audio.bytes = GetData("Audio/" + name);
    audio.size = audio.bytes->size();
    return audio;
}

std::shared_ptr<Quorin::GLTexture> DataManager::GetTexture(const std::string& name,
                                                          const glm::vec2& position,
                                                          const glm::vec2& size)
{
    SharedBytes bytes = GetData(name);
    std::shared_ptr<Quorin::GLTexture> texture;
    std::string cacheName = name;
    // A rectangle becomes part of the texture cache's name, e.g. "x#16,32+64x64", so cuts of one
    // picture are cached apart. A zero size uses the plain name.
    if (size.x != 0.0f || size.y != 0.0f)
        cacheName += "#" + std::to_string(static_cast<int64_t>(position.x)) + "," +
                     std::to_string(static_cast<int64_t>(position.y)) + "+" +
                     std::to_string(static_cast<int64_t>(size.x)) + "x" + std::to_string(static_cast<int64_t>(size.y));
    const OpResult result = Quorin::TextureCache::GetTexture(cacheName, texture, bytes->data(),
                                                             bytes->size(), position, size);
    if (!result.success)
        throw ZephraException("DataManager::GetTexture: Failure retrieving texture '" + name +
                              "': " + result.errorText);
    return texture;
}
