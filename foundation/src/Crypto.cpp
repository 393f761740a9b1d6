#include "foundation/Crypto.h"

#include <fstream>
#include <stdexcept>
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

bool VerifyHMAC(const std::string& path, const uint32_t& seed)
{
    // Zero unless the measurement succeeds, so that a failed measurement
    // logs a defined size.
    uint64_t size = 0;
    const OpResult measured = GetFileSize(path, size);
    if (!measured.success)
        size = 0;
    LogLine("VerifyHMAC: Got file size of %llu", static_cast<unsigned long long>(size));
    if (!measured.success)
    {
        LogLine("VerifyHMAC: Could not open file: %s", measured.errorText.c_str());
        return false;
    }
    if (size < GuardedFileMinSize || size > GuardedFileMaxSize)
    {
        LogLine("VerifyHMAC: file size invalid");
        return false;
    }

    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return false;
    return VerifyFromStream(file, seed);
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
