#include "foundation/Crypto.h"

#include <fstream>
#include <stdexcept>

#include <cryptopp/filters.h>
#include <cryptopp/files.h>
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
    SecByteBlock key(HMACKeySize);
    FillKeyFromSeed(key, seed);
    ComputeHMACWithKey(bytes.data(), bytes.size(), out, key);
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

// A hash verification filter keyed from the seed that takes the first 32
// bytes of its input as the expected digest and the rest as the message, and
// puts one result byte into the given place.
class SeededVerifier
{
public:
    SeededVerifier(const uint32_t& seed, uint8_t& result)
        : m_key(HMACKeySize)
    {
        FillKeyFromSeed(m_key, seed);
        m_hmac.SetKey(m_key.data(), m_key.size());
        result = 0;
        m_filter = new CryptoPP::HashVerificationFilter(
            m_hmac, new CryptoPP::ArraySink(&result, 1),
            CryptoPP::HashVerificationFilter::HASH_AT_BEGIN |
                CryptoPP::HashVerificationFilter::PUT_RESULT);
    }

    // Handed over to (and deleted by) the source that pumps into it.
    CryptoPP::BufferedTransformation* Release() { return m_filter; }

private:
    SecByteBlock m_key;
    HMACSHA256 m_hmac;
    CryptoPP::BufferedTransformation* m_filter = nullptr;
};

// Streams the input from its current position to its end through the
// verifier. An input shorter than a digest never verifies: the filter is
// only finished once the expected digest has been read whole.
bool VerifyFromStream(std::istream& input, const uint32_t& seed)
{
    uint8_t result = 0;
    SeededVerifier verifier(seed, result);
    CryptoPP::FileSource source(input, false, verifier.Release());
    if (source.Pump(HMACDigestSize) < HMACDigestSize)
        return false;
    source.PumpAll();
    return result == 1;
}

} // namespace

bool VerifyHMACBuffer(const uint8_t* bytes, size_t length, const uint32_t& seed)
{
    if (bytes == nullptr || length < HMACDigestSize)
        return false;
    uint8_t result = 0;
    SeededVerifier verifier(seed, result);
    CryptoPP::ArraySource source(bytes, length, true, verifier.Release());
    return result == 1;
}

bool VerifyHMACStream(std::istream& stream, const uint32_t& seed)
{
    bool verified = false;
    stream.clear();
    stream.seekg(0, std::ios::beg);
    if (stream)
    {
        try
        {
            verified = VerifyFromStream(stream, seed);
        }
        catch (const CryptoPP::Exception&)
        {
            // A read error while streaming: the input does not verify.
            verified = false;
        }
    }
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
    try
    {
        return VerifyFromStream(file, seed);
    }
    catch (const CryptoPP::Exception&)
    {
        return false;
    }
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
