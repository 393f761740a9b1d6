// Guarded settings files: a 32-byte HMAC-SHA256 of the payload under a key
// filled from the file kind's seed, then the payload (a portable binary
// archive). The locale file, the profile file and the radar cache all go
// through the one pair of templates below; a type says how its payload goes
// into the archive through GuardedArchiveForm (by default the archive's own
// form of the type, its class version first).
#pragma once

#include <cstdint>
#include <exception>
#include <istream>
#include <sstream>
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

// Writes the digest of the payload followed by the payload.
OpResult WriteGuardedFile(const std::string& path, const std::vector<uint8_t>& payload,
                          const uint32_t& seed, uint8_t* digestOut);

// Reads the whole file and checks its digest; on success bytes holds the
// whole file (digest first, the payload from byte 32). A digest that does not
// match (or a file shorter than a digest) fails with "File <path> is
// corrupted".
OpResult ReadGuardedFile(const std::string& path, std::vector<uint8_t>& bytes, const uint32_t& seed,
                         uint8_t* digestOut);

// Writes the object to the file; digestOut (32 bytes) receives the digest
// when given. The payload is built completely in memory first, so an error
// while building it leaves the file untouched ("Failure serializing data to
// bytes: " and the error); otherwise the result is WriteFile's.
template <class T>
OpResult SaveHMACArchive(const std::string& path, const T& object, const uint32_t& seed,
                         uint8_t* digestOut = nullptr)
{
    std::vector<uint8_t> payload;
    try
    {
        std::ostringstream stream(std::ios::binary);
        {
            cereal::PortableBinaryOutputArchive archive(stream);
            GuardedArchiveForm<T>::Save(archive, object);
        }
        const std::string bytes = stream.str();
        payload.assign(bytes.begin(), bytes.end());
    }
    catch (const std::exception& exception)
    {
        return OpResult::Fail(std::string("Failure serializing data to bytes: ") + exception.what());
    }
    return WriteGuardedFile(path, payload, seed, digestOut);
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
