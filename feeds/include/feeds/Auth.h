// The login to the data server, and the signing of its requests.
//
// Every request to the data server carries a token ("vtok="): the request
// kind, the request time, a fresh nonce and an HMAC-SHA256 over time, nonce
// and the request's payload, keyed with a request key derived by HKDF-SHA256
// from the client secret (or, for the login, from the built-in login key).
// Every reply ends with an HMAC-SHA256 of its body under that request key.
// The login itself only fetches the server's data version.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <cryptopp/secblock.h>

#include "feeds/DownloadableData.h"

class Auth : public DownloadableData
{
public:
    // Request kinds. The token's first byte is the kind with KindFlag set.
    static constexpr uint8_t KindLogin = 0x00;
    static constexpr uint8_t KindForecasts = 0x01;
    static constexpr uint8_t KindObservations = 0x02;
    static constexpr uint8_t KindBulletins = 0x05;
    static constexpr uint8_t KindFlag = 0x20;

    static constexpr size_t KeySize = 32;
    static constexpr size_t DigestSize = 32;
    static constexpr size_t TokenBytes = 58;
    static constexpr size_t TokenLength = 2 * TokenBytes;
    // The longest login reply accepted, digest included.
    static constexpr size_t MaxLoginReplySize = 300;
    // Byte limits of the transfers to the data server. The login's lies
    // above the accepted size, so that a reply a little too long is still
    // refused as a bad login. Observation, forecast and bulletin replies hold
    // a few hundred bytes a station, position or bulletin text.
    static constexpr uint64_t LoginTransferLimit = 4096;
    static constexpr uint64_t DataReplyLimit = uint64_t(4) << 20;

    Auth();
    ~Auth() override;
    Auth(const Auth&) = delete;
    Auth& operator=(const Auth&) = delete;

    // Stores the client secret; the application does so at start-up, before
    // the first request.
    void SetClientSecret(const std::array<uint8_t, 32>& secret);

    // The 116-character token for the kind (without KindFlag) and payload;
    // leaves the request key in keyBlock (made 32 bytes long).
    std::string MakeToken(uint8_t kind, const std::string& payload, CryptoPP::SecByteBlock& keyBlock) const;
    // The work of MakeToken for a kind with KindFlag already set: the token's
    // hexadecimal in three parts, bytes 0-1, 2-25 and 26-57.
    void BuildTokenParts(uint8_t kind, const std::string& payload, std::string& kindPart, std::string& saltPart,
                         std::string& digestPart, CryptoPP::SecByteBlock& keyBlock) const;
    // True when the reply is at least 32 bytes long and its last 32 bytes are
    // the HMAC-SHA256 of the bytes before them under keyBlock.
    static bool VerifyReply(const uint8_t* reply, size_t length, const CryptoPP::SecByteBlock& keyBlock);
    // True when the program's version is not older than the server's data
    // version (always, before a successful login).
    bool IsVersionSupported(uint32_t programVersion) const;

    std::string GetName() const override;
    void InternalUpdate() override;
    void ProcessDownload() override;

    CryptoPP::SecByteBlock m_clientSecret;
    uint8_t m_tokenReserved = 0;
    uint32_t m_dataVersion = 0;
    // The login request's key while its reply is outstanding; zeros otherwise.
    CryptoPP::SecByteBlock m_keyBlock;

private:
    void WipeKeyBlock();
};

// The application's login object as the three signing feeds reach it: the
// observations, the point forecasts and the warning bulletins. Null until the
// application publishes its Auth at start-up, before the download thread.
extern Auth* WeatherReportAuth;
extern Auth* WeatherForecastAuth;
extern Auth* NWSBulletinAuth;

// Stores the login object in all three pointers.
void PublishAuth(Auth* auth);
