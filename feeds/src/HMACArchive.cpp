#include "feeds/HMACArchive.h"

#include <cstring>

#include "foundation/Crypto.h"

namespace
{

// ReadGuardedFile refuses a file larger than a settings file can be: such a
// file is not written, so that the one already there stays readable.
OpResult CheckGuardedSize(const std::string& path, uint64_t size)
{
    if (size <= GuardedFileMaxSize)
        return OpResult::Ok();
    return OpResult::Fail("Unable to write '" + path + "': its " + std::to_string(size) +
                          " bytes are larger than a settings file can be");
}

} // namespace

OpResult WriteGuardedFile(const std::string& path, const std::vector<uint8_t>& payload, const uint32_t& seed,
                          uint8_t* digestOut)
{
    std::vector<uint8_t> digest(HMACDigestSize);
    ComputeHMAC(payload, digest.data(), seed);
    OpResult result = CheckGuardedSize(path, uint64_t{HMACDigestSize} + payload.size());
    if (result.success)
        result = WriteFile(path, payload, &digest);
    if (digestOut != nullptr)
        std::memcpy(digestOut, digest.data(), HMACDigestSize);
    return result;
}

OpResult WriteGuardedBuffer(const std::string& path, std::vector<uint8_t>& file, const uint32_t& seed,
                            uint8_t* digestOut)
{
    ComputeHMAC(file.data() + HMACDigestSize, file.size() - HMACDigestSize, file.data(), seed);
    OpResult result = CheckGuardedSize(path, file.size());
    if (result.success)
        result = WriteFile(path, file);
    if (digestOut != nullptr)
        std::memcpy(digestOut, file.data(), HMACDigestSize);
    return result;
}

OpResult ReadGuardedFile(const std::string& path, std::vector<uint8_t>& bytes, const uint32_t& seed,
                         uint8_t* digestOut)
{
    // No guarded file is larger than that: a larger one is not read into
    // memory, which it might not even fit.
    uint64_t size = 0;
    OpResult read = GetFileSize(path, size);
    if (read.success && size > GuardedFileMaxSize)
        return OpResult::Fail("File " + path + " is corrupted");
    if (read.success)
        read = ReadFile(path, bytes);
    if (!read.success)
        return read;
    if (bytes.size() < HMACDigestSize || !VerifyHMACBuffer(bytes.data(), bytes.size(), seed))
        return OpResult::Fail("File " + path + " is corrupted");
    if (digestOut != nullptr)
        std::memcpy(digestOut, bytes.data(), HMACDigestSize);
    return OpResult::Ok();
}
