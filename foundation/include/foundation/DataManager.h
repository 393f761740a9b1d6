// The reader of the read-only asset archive "Data.000": every picture, font,
// sound and reference database of the program, enciphered, looked up by a
// fixed path-like name and shared as reference-counted byte buffers.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "foundation/Assets.h"

namespace Quorin
{
class GLTexture;
}

class DataManager
{
public:
    // Layout of the archive file. It starts with a 32-byte HMAC-SHA256 of the
    // rest of the file; chunk file offsets count from byte 32; the index lies
    // at a fixed offset and holds one record per name of the name list.
    static constexpr uint64_t DigestSize = 32;
    static constexpr uint64_t IndexOffset = 89030513;
    static constexpr uint64_t DataRegionSize = IndexOffset - DigestSize;
    static constexpr size_t EntryCount = 662;
    static constexpr size_t RecordHeadSize = 25;   // chunk count, IV, pad count
    static constexpr size_t ChunkRecordSize = 24;  // file offset, size, destination
    static constexpr size_t CipherBlockSize = 16;
    // The largest file the layout allows: the index with a chunk record for
    // every 16 bytes of the data region. A larger file is refused before its
    // digest is checked, which would read it whole, however many gigabytes.
    static constexpr uint64_t MaxFileSize =
        IndexOffset + EntryCount * RecordHeadSize + DataRegionSize / CipherBlockSize * ChunkRecordSize;

    // One stored piece of an entry's enciphered bytes.
    struct Chunk
    {
        uint64_t fileOffset = 0;   // counted from byte 32 of the file
        uint64_t size = 0;         // a multiple of 16
        uint64_t destination = 0;  // offset in the deciphered buffer
    };

    // An index record: the entry's CBC initialisation vector, the number of
    // bytes to drop from the end of the deciphered buffer, and its chunks in
    // the order of the CBC run.
    struct Entry
    {
        std::array<uint8_t, 16> iv{};
        uint8_t padCount = 0;
        std::vector<Chunk> chunks;
    };

    // The 662 entry names in index order.
    static std::vector<std::string> BuildNameList();

    // True when the record can be read safely: every chunk size is a multiple
    // of 16, every chunk lies inside the data region, the chunks cover the
    // deciphered buffer without gaps or overlaps (which is no larger than the
    // data region), and the pad count does not exceed the buffer.
    static bool IsWellFormed(const Entry& entry);

    // Opens directory + "Data.000", verifies it and reads its index. Returns
    // the empty text on success, else the reason.
    static std::string Open(const std::string& directory);
    // Reads the index records, one per name of the name list, from the
    // stream's position into the map. Returns the empty text on success, else
    // the reason (the map then holds the records read before it).
    static std::string ReadIndex(std::istream& stream, std::map<std::string, Entry>& index);
    static void Close();

    // The deciphered bytes of the named entry; throws ZephraException for an
    // unknown name or a read failure.
    static SharedBytes GetData(std::string name);

    // A stream over "DB/" + name from its first byte, valid until the next call.
    static std::istream* GetDBStream(const std::string& name);

    static FontAsset GetFont(const std::string& name);
    static AudioAsset GetAudio(const std::string& name);

    // A texture made by the engine's texture cache from the named picture,
    // cached under the name; a non-zero size takes the part of the picture
    // at position (from its top left), cached under the name and the part,
    // so that a part never stands for the whole picture or another part.
    // Main thread only.
    static std::shared_ptr<Quorin::GLTexture> GetTexture(const std::string& name,
                                                         const glm::vec2& position,
                                                         const glm::vec2& size);
};
