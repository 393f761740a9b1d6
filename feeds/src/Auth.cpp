#include "feeds/Auth.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <cryptopp/hkdf.h>
#include <cryptopp/misc.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>
#include <sys/random.h>

#include <zephra/BuildSettings.h>

#include "feeds/Endpoints.h"
#include "foundation/Crypto.h"

Auth* WeatherReportAuth = nullptr;
Auth* WeatherForecastAuth = nullptr;
Auth* NWSBulletinAuth = nullptr;

void PublishAuth(Auth* auth)
{
    WeatherReportAuth = auth;
    WeatherForecastAuth = auth;
    NWSBulletinAuth = auth;
}

namespace {

constexpr size_t TimeSize = 8;
constexpr size_t NonceSize = 16;
constexpr size_t SaltSize = TimeSize + NonceSize;
// Body bytes of a login reply that carry the data version: byte 0, then the
// version in bytes 1 to 4.
constexpr size_t LoginBodyMinSize = 5;

constexpr size_t HkdfLabelSize = sizeof(BuildSettings::HkdfLabel) - 1;
static_assert(HkdfLabelSize == 21, "the request-key label must be 21 bytes");
static_assert(BuildSettings::ClientSecret.size() == Auth::KeySize, "the client secret must be 32 bytes");

const char* const RejectedText = "The authorization server rejected your credentials";

} // namespace

// Made from no bytes, a SecBlock is cleared (from a size alone it is not):
// the secret is zero until the application sets it.
Auth::Auth() : m_clientSecret(nullptr, KeySize), m_keyBlock(nullptr, KeySize)
{
}

Auth::~Auth()
{
    WipeKeyBlock();
}

void Auth::SetClientSecret(const std::array<uint8_t, 32>& secret)
{
    m_clientSecret.Assign(secret.data(), secret.size());
}

void Auth::WipeKeyBlock()
{
    if (m_keyBlock.size() != KeySize)
        m_keyBlock.CleanNew(KeySize);
    CryptoPP::SecureWipeBuffer(m_keyBlock.data(), m_keyBlock.size());
}

std::string Auth::GetName() const
{
    return "Auth";
}

std::string Auth::MakeToken(uint8_t kind, const std::string& payload, CryptoPP::SecByteBlock& keyBlock) const
{
    std::string kindPart;
    std::string saltPart;
    std::string digestPart;
    BuildTokenParts(static_cast<uint8_t>(kind | KindFlag), payload, kindPart, saltPart, digestPart, keyBlock);
    return kindPart + saltPart + digestPart;
}

void Auth::BuildTokenParts(uint8_t kind, const std::string& payload, std::string& kindPart, std::string& saltPart,
                           std::string& digestPart, CryptoPP::SecByteBlock& keyBlock) const
{
    const int64_t requestTime =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();

    // Input key material: the client secret, or the login key for the login.
    CryptoPP::SecByteBlock material(KeySize);
    if ((kind & 0x07) == 0)
    {
        const uint32_t seed = BuildSettings::SeedLogin;
        FillKeyFromSeed(material, seed);
    }
    else
    {
        std::memcpy(material.data(), m_clientSecret.data(), std::min(m_clientSecret.size(), material.size()));
    }

    // Request time (least significant byte first), nonce, payload.
    CryptoPP::SecByteBlock buffer(SaltSize + payload.size());
    for (size_t i = 0; i < TimeSize; ++i)
        buffer[i] = static_cast<uint8_t>(static_cast<uint64_t>(requestTime) >> (8 * i));
    // The nonce comes from the kernel's generator, which needs no file: at
    // the limit on open files the pool below could not open /dev/urandom,
    // and its exception ended the download thread and the program. The pool
    // is left for a kernel without the call.
    if (::getrandom(buffer.data() + TimeSize, NonceSize, 0) != static_cast<ssize_t>(NonceSize))
    {
        // A new pool for every token: seeded afresh from the system's entropy.
        CryptoPP::AutoSeededRandomPool pool(false, 32);
        pool.GenerateBlock(buffer.data() + TimeSize, NonceSize);
    }
    if (!payload.empty())
        std::memcpy(buffer.data() + SaltSize, payload.data(), payload.size());

    if (keyBlock.size() != KeySize)
        keyBlock.CleanNew(KeySize);
    CryptoPP::HKDF<CryptoPP::SHA256> hkdf;
    hkdf.DeriveKey(keyBlock.data(), keyBlock.size(), material.data(), material.size(), buffer.data(), SaltSize,
                   reinterpret_cast<const CryptoPP::byte*>(BuildSettings::HkdfLabel), HkdfLabelSize);

    CryptoPP::SecByteBlock digest(DigestSize);
    ComputeHMACWithKey(buffer.data(), buffer.size(), digest.data(), keyBlock);

    const uint8_t head[2] = {kind, m_tokenReserved};
    kindPart = HexEncode(head, sizeof(head));
    saltPart = HexEncode(buffer.data(), SaltSize);
    digestPart = HexEncode(digest.data(), digest.size());
    // material, buffer and digest are wiped as they are released.
}

bool Auth::VerifyReply(const uint8_t* reply, size_t length, const CryptoPP::SecByteBlock& keyBlock)
{
    if (reply == nullptr || length < DigestSize)
        return false;
    uint8_t digest[DigestSize];
    ComputeHMACWithKey(reply, length - DigestSize, digest, keyBlock);
    const bool same = ConstantTimeCompare(digest, reply + length - DigestSize);
    CryptoPP::SecureWipeBuffer(digest, DigestSize);
    return same;
}

bool Auth::IsVersionSupported(uint32_t programVersion) const
{
    return programVersion >= m_dataVersion;
}

void Auth::InternalUpdate()
{
    // The login stays bad data even when it succeeds, so a failure's text
    // left from an earlier login would read as this one's.
    m_errorText.clear();
    std::shared_ptr<WebDownload> download = std::make_shared<WebDownload>();
    const std::string token = MakeToken(KindLogin, std::string(), m_keyBlock);
    download->Download(DataServerTokenBase() + token, WebDownload::ModeBinary, LoginTransferLimit);
    m_downloads.push_back(download);
}

void Auth::ProcessDownload()
{
    if (m_downloads.empty())
        return;
    const std::shared_ptr<WebDownload>& download = m_downloads.front();

    if (!download->Succeeded())
    {
        m_errorText = download->GetErrorText();
        // No reply will come for this key any more.
        WipeKeyBlock();
        return;
    }

    const std::shared_ptr<std::vector<uint8_t>> reply = download->GetBinary();
    if (!reply || reply->size() > MaxLoginReplySize)
    {
        WipeKeyBlock();
        m_errorText = RejectedText;
        return;
    }

    const bool verified = VerifyReply(reply->data(), reply->size(), m_keyBlock);
    WipeKeyBlock();
    // A reply whose body is too short to hold the version is no answer, even
    // when its digest is right: its "version" bytes would be digest bytes.
    if (!verified || reply->size() - DigestSize < LoginBodyMinSize)
    {
        m_errorText = RejectedText;
        return;
    }
    const std::vector<uint8_t>& bytes = *reply;
    m_dataVersion = static_cast<uint32_t>(bytes[1]) | (static_cast<uint32_t>(bytes[2]) << 8) |
                    (static_cast<uint32_t>(bytes[3]) << 16) | (static_cast<uint32_t>(bytes[4]) << 24);
}
