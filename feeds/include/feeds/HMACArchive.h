// Guarded settings files: a 32-byte HMAC-SHA256 of the payload under a key
// filled from the file kind's seed, then the payload (a portable binary
// archive). The locale file, the profile file and the radar cache all go
// through the one pair of templates below; a type says how its payload goes
// into the archive through GuardedArchiveForm (by default the archive's own
// form of the type, its class version first).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>

#include "foundation/Crypto.h"
#include "foundation/Text.h"

// How the object goes into the payload after the archive's endianness flag.
// The default writes and reads it as the archive library does (its class
// version at its first occurrence, then its save/load). A type with a form of
// its own specialises this template (the radar cache does).
template <class T>
struct GuardedArchiveForm
{
    static void Save(cereal::PortableBinaryOutputArchive& archive, const T& object) { archive(object); }
    static void Load(cereal::PortableBinaryInputArchive& archive, T& object) { archive(object); }
};

// Writes the digest of the payload followed by the payload. A file larger
// than GuardedFileMaxSize, which ReadGuardedFile would refuse, is not
// written: the result says so and the file at path stays as it was.
OpResult WriteGuardedFile(const std::string& path, const std::vector<uint8_t>& payload,
                          const uint32_t& seed, uint8_t* digestOut);

// Reads the whole file and checks its digest; on success bytes holds the
// whole file (digest first, the payload from byte 32). A digest that does not
// match (or a file shorter than a digest, or one larger than
// GuardedFileMaxSize, which is not read) fails with "File <path> is
// corrupted".
OpResult ReadGuardedFile(const std::string& path, std::vector<uint8_t>& bytes, const uint32_t& seed,
                         uint8_t* digestOut);

// An output stream buffer that appends to a byte vector: the archive writes
// straight into the buffer that goes to the disk.
class ByteVectorStreamBuf : public std::streambuf
{
public:
    explicit ByteVectorStreamBuf(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        m_bytes.insert(m_bytes.end(), reinterpret_cast<const uint8_t*>(data),
                       reinterpret_cast<const uint8_t*>(data) + count);
        return count;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            m_bytes.push_back(static_cast<uint8_t>(traits_type::to_char_type(c)));
        return traits_type::not_eof(c);
    }

private:
    std::vector<uint8_t>& m_bytes;
};

// Writes the digest (at the front of file, HMACDigestSize bytes, the payload
// after it) over the payload, then the whole file, unless it is larger than
// GuardedFileMaxSize (as WriteGuardedFile).
OpResult WriteGuardedBuffer(const std::string& path, std::vector<uint8_t>& file, const uint32_t& seed,
                            uint8_t* digestOut);

// Writes the object to the file; digestOut (32 bytes) receives the digest
// when given. The payload is built completely in memory first, so an error
// while building it leaves the file untouched ("Failure serializing data to
// bytes: " and the error); so does a file larger than a settings file can be
// ("Unable to write '<path>': ", its size and why); otherwise the result is
// WriteFile's.
//
// The archive writes into the very buffer that is written out, behind room
// for the digest, so a large profile is not copied on its way to the disk.
// The buffer starts at the size of the last save of the same kind.
template <class T>
OpResult SaveHMACArchive(const std::string& path, const T& object, const uint32_t& seed,
                         uint8_t* digestOut = nullptr)
{
    static std::atomic<size_t> lastSize{0};
    std::vector<uint8_t> file;
    file.reserve(std::max<size_t>(lastSize.load(std::memory_order_relaxed), 4096));
    file.resize(HMACDigestSize);
    try
    {
        ByteVectorStreamBuf buffer(file);
        std::ostream stream(&buffer);
        cereal::PortableBinaryOutputArchive archive(stream);
        GuardedArchiveForm<T>::Save(archive, object);
    }
    catch (const std::exception& exception)
    {
        return OpResult::Fail(std::string("Failure serializing data to bytes: ") + exception.what());
    }
    lastSize.store(file.size(), std::memory_order_relaxed);
    return WriteGuardedBuffer(path, file, seed, digestOut);
}

// Reads a payload whose digest has been checked into the object: the part of
// LoadHMACArchive after the file is read, also what the fuzz targets drive.
// path only names the file in the error text ("Failure deserializing <path>: "
// and the error); the object then keeps what was read before the error.
template <class T>
OpResult LoadHMACPayload(const uint8_t* payload, size_t size, T& object, const std::string& path)
{
    membuf buffer(payload, payload + size);
    std::istream stream(&buffer);
    try
    {
        cereal::PortableBinaryInputArchive archive(stream);
        GuardedArchiveForm<T>::Load(archive, object);
    }
    catch (const std::exception& exception)
    {
        return OpResult::Fail("Failure deserializing " + path + ": " + exception.what());
    }
    return OpResult::Ok();
}

// Reads the file into the object; digestOut (32 bytes) receives the file's
// leading digest when given. The whole file is read and its digest checked
// before any of it is parsed: an unreadable file gives ReadFile's text, a
// digest that does not match "File <path> is corrupted", and in both cases the
// object is untouched. An error while reading the payload gives "Failure
// deserializing <path>: " and the error's text; the object then keeps what
// was read before the error.
template <class T>
OpResult LoadHMACArchive(const std::string& path, T& object, const uint32_t& seed,
                         uint8_t* digestOut = nullptr)
{
    std::vector<uint8_t> file;
    OpResult read = ReadGuardedFile(path, file, seed, digestOut);
    if (!read.success)
        return read;
    return LoadHMACPayload(file.data() + HMACDigestSize, file.size() - HMACDigestSize, object, path);
}
