#include "ServerCrypto.h"

#include <cryptopp/hkdf.h>
#include <cryptopp/hmac.h>
#include <cryptopp/misc.h>
#include <cryptopp/secblock.h>
#include <cryptopp/sha.h>

#include <zephra/BuildSettings.h>

#include "foundation/Crypto.h"

namespace testsupport {

Bytes HmacSha256(const Bytes& key, const uint8_t* data, size_t length)
{
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(key.data(), key.size());
    Bytes digest(CryptoPP::SHA256::DIGESTSIZE);
    hmac.Update(data, length);
    hmac.Final(digest.data());
    return digest;
}

Bytes HmacSha256(const Bytes& key, const Bytes& data)
{
    return HmacSha256(key, data.data(), data.size());
}

Bytes DeriveRequestKey(const Bytes& material, const uint8_t* salt24)
{
    static_assert(sizeof(BuildSettings::HkdfLabel) - 1 == 21, "the label is 21 bytes");
    Bytes key(32);
    CryptoPP::HKDF<CryptoPP::SHA256> hkdf;
    hkdf.DeriveKey(key.data(), key.size(), material.data(), material.size(), salt24, 24,
                   reinterpret_cast<const CryptoPP::byte*>(BuildSettings::HkdfLabel),
                   sizeof(BuildSettings::HkdfLabel) - 1);
    return key;
}

Bytes KeyMaterialForKind(uint8_t kind)
{
    if ((kind & 0x07) == 0)
    {
        // The server holds the same built-in login key as the program.
        CryptoPP::SecByteBlock block(32);
        const uint32_t seed = BuildSettings::SeedLogin;
        FillKeyFromSeed(block, seed);
        return Bytes(block.begin(), block.end());
    }
    return Bytes(BuildSettings::ClientSecret.begin(), BuildSettings::ClientSecret.end());
}

bool DecodeUpperHex(const std::string& text, Bytes& out)
{
    if (text.size() % 2 != 0)
        return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2)
    {
        const int high = value(text[i]);
        const int low = value(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

bool SameBytes(const Bytes& a, const uint8_t* b, size_t length)
{
    return a.size() == length && CryptoPP::VerifyBufsEqual(a.data(), b, length);
}

} // namespace testsupport
