// Request tokens, reply checks and the login, against the loopback data
// server, whose own key derivation and digests check the program's.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <zephra/BuildSettings.h>

#include "ByteWriter.h"
#include "FeedTestHelpers.h"
#include "LoopbackEnvironment.h"
#include "ServerCrypto.h"
#include "feeds/Auth.h"
#include "feeds/Version.h"

using testsupport::Bytes;

namespace {

// Every reply that arrives but fails its checks leaves this text; failures of the transfer itself
// leave their own wording instead, as the error cases below show.
const char* const Rejected = "The authorization server rejected your credentials";

using feedtest::NowSeconds;

// Turns a 116-digit token back into its 58 bytes. A non-hex character fails the current test and
// prints the token.
Bytes DecodeToken(const std::string& token)
{
    Bytes bytes;
    EXPECT_TRUE(testsupport::DecodeUpperHex(token, bytes)) << token;
    return bytes;
}

// Copies a key block into a plain byte vector, so that keys compare with EXPECT_EQ and print when
// they differ.
Bytes ToBytes(const CryptoPP::SecByteBlock& block)
{
    return Bytes(block.begin(), block.end());
}

// The digest that the server recomputes for a token and a payload.
Bytes ServerDigest(const Bytes& token, const std::string& payload)
{
    // Token layout, as these tests read it: byte 0 is the kind, byte 1 is zero, bytes 2 to 25 are
    // a 24-byte salt (an 8-byte time, then a 16-byte nonce), and bytes 26 to 57 are the 32-byte
    // digest. The key is derived from the kind's key material and the salt.
    const Bytes key = testsupport::DeriveRequestKey(testsupport::KeyMaterialForKind(token[0]), token.data() + 2);
    // The signed message is the salt followed by the payload: for "metarList=KBOS" that is 24 + 14
    // = 38 bytes.
    Bytes signedBytes(24 + payload.size());
    std::memcpy(signedBytes.data(), token.data() + 2, 24);
    // The copy is skipped for an empty payload, so the digest then covers the 24 salt bytes alone.
    if (!payload.empty())
        std::memcpy(signedBytes.data() + 24, payload.data(), payload.size());
    // HMAC-SHA256 yields the 32 bytes that the tests compare with the token's last 32.
    return testsupport::HmacSha256(key, signedBytes);
}

// One loopback server serves the whole run, so each test starts by clearing whatever faults,
// bodies and padding an earlier test left on it.
class AuthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Server().ClearFaults();
        Server().SetLoginBody(std::nullopt);
        Server().SetLoginPadding(0);
        // The served data version equals the program's own 4.0.203, so a plain login is both
        // accepted and supported.
        Server().SetDataVersion(MakeVersion(4, 0, 203));
        // Without the client secret the server derives a different request key and answers 403, as
        // the last server test shows.
        m_auth.SetClientSecret(BuildSettings::ClientSecret);
    }

    static testsupport::DataServer& Server() { return LoopbackEnvironment::Server(); }

    // One login, as the download thread runs it.
    void Login()
    {
        // Update starts the transfer, Pump runs it to the end, and ProcessDownload reads the
        // reply; these tests call them in that order.
        m_auth.Update();
        WebDownload::Pump();
        m_auth.ProcessDownload();
    }

    // A key block counts as wiped only while it keeps its 32 bytes and every byte is zero; a
    // resized or emptied block does not pass.
    static bool IsZero(const CryptoPP::SecByteBlock& block)
    {
        return block.size() == 32 && std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; });
    }

    Auth m_auth;
};

TEST_F(AuthTest, TokenIsUpperCaseHexOfKindTimeNonceAndDigest)
{
    CryptoPP::SecByteBlock key;
    const int64_t before = NowSeconds();
    const std::string token = m_auth.MakeToken(Auth::KindObservations, "metarList=KBOS", key);
    const int64_t after = NowSeconds();

    // 116 hex digits are 58 bytes: 2 header bytes, 24 salt bytes and 32 digest bytes.
    ASSERT_EQ(token.size(), 116u);
    EXPECT_TRUE(std::all_of(token.begin(), token.end(),
                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }));
    const Bytes bytes = DecodeToken(token);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[1], 0x00);
    // The time is little-endian: bytes[2] is its lowest byte. So the loop starts at bytes[9] and
    // shifts each lower byte in below the ones already read.
    int64_t time = 0;
    for (int i = 7; i >= 0; --i)
        time = (time << 8) | bytes[2 + i];
    // The time lies between the clock readings taken just before and just after the call, so it is
    // the creation time in seconds.
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);

    // The key and the digest are those that the server derives on its own.
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(ToBytes(key), testsupport::DeriveRequestKey(testsupport::KeyMaterialForKind(0x22), bytes.data() + 2));
    EXPECT_EQ(Bytes(bytes.begin() + 26, bytes.end()), ServerDigest(bytes, "metarList=KBOS"));
    // One changed payload byte and the server's digest no longer matches.
    EXPECT_NE(Bytes(bytes.begin() + 26, bytes.end()), ServerDigest(bytes, "metarList=KBOT"));
}

TEST_F(AuthTest, EveryTokenHasAFreshNonceAndKey)
{
    CryptoPP::SecByteBlock firstKey;
    CryptoPP::SecByteBlock secondKey;
    // Both tokens have the same kind and payload, so only the nonce, and with it the key and
    // digest, can make them differ.
    const Bytes first = DecodeToken(m_auth.MakeToken(Auth::KindForecasts, "listLatLon=1,2", firstKey));
    const Bytes second = DecodeToken(m_auth.MakeToken(Auth::KindForecasts, "listLatLon=1,2", secondKey));
    // Bytes 10 to 25 are the nonce.
    EXPECT_NE(Bytes(first.begin() + 10, first.begin() + 26), Bytes(second.begin() + 10, second.begin() + 26));
    EXPECT_NE(ToBytes(firstKey), ToBytes(secondKey));
    EXPECT_NE(Bytes(first.begin() + 26, first.end()), Bytes(second.begin() + 26, second.end()));
}

// Every descriptor below the process's limit is taken while one lives, as
// when the program has reached its limit on open files (a launcher's low
// limit, many transfers at once).
class DescriptorsExhausted
{
public:
    DescriptorsExhausted()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        // The soft limit is lowered to at most 256, so filling the table takes a few hundred opens
        // whatever the hard limit is.
        struct rlimit lowered = m_saved;
        lowered.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        // Opens /dev/null until open fails; O_CLOEXEC keeps these descriptors out of any child
        // process.
        for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(descriptor);
        // The fill counts only when the last failure was EMFILE, the per-process limit. Any other
        // errno leaves Exhausted false, and the test then stops at its ASSERT.
        m_exhausted = errno == EMFILE;
    }
    // Every descriptor is closed before the saved limit is restored, so later tests get both their
    // files and the old soft limit back.
    ~DescriptorsExhausted()
    {
        for (const int descriptor : m_taken)
            ::close(descriptor);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    // Copying is deleted because two copies would close the same descriptors twice.
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

    bool Exhausted() const { return m_exhausted; }

private:
    struct rlimit m_saved{};
    std::vector<int> m_taken;
    bool m_exhausted = false;
};

// A token's nonce needs no file: at the limit on open files, making it threw
// out of the download thread ("OS_Rng: open /dev/urandom operation failed
// with error 24"), which ended the program in the middle of its broadcast.
TEST_F(AuthTest, TokensAreMadeWithNoFileDescriptorToSpare)
{
    CryptoPP::SecByteBlock firstKey;
    CryptoPP::SecByteBlock secondKey;
    std::string first;
    std::string second;
    // One token first: the undefined-behaviour checker looks up each
    // class's type once, through a pipe of its own, which it cannot open
    // either once every descriptor is taken; the lookup is kept after that.
    m_auth.MakeToken(Auth::KindObservations, "metarList=KBOS", firstKey);
    {
        // Descriptors are held only inside this block. The decoding and digest checks below run
        // after the destructor has released them.
        DescriptorsExhausted exhausted;
        ASSERT_TRUE(exhausted.Exhausted());
        // Both calls must return without throwing and still yield distinct nonces. That shows the
        // random source works without opening a file.
        EXPECT_NO_THROW(first = m_auth.MakeToken(Auth::KindObservations, "metarList=KBOS", firstKey));
        EXPECT_NO_THROW(second = m_auth.MakeToken(Auth::KindObservations, "metarList=KBOS", secondKey));
    }
    ASSERT_EQ(first.size(), 116u);
    ASSERT_EQ(second.size(), 116u);
    const Bytes firstBytes = DecodeToken(first);
    const Bytes secondBytes = DecodeToken(second);
    EXPECT_NE(Bytes(firstBytes.begin() + 10, firstBytes.begin() + 26),
              Bytes(secondBytes.begin() + 10, secondBytes.begin() + 26));
    // The token made at the limit must still be one the server accepts.
    EXPECT_EQ(Bytes(firstBytes.begin() + 26, firstBytes.end()), ServerDigest(firstBytes, "metarList=KBOS"));
}

TEST_F(AuthTest, KindsSelectTheirKeyMaterial)
{
    // The kind passed to MakeToken, and the first token byte and key-material selector expected
    // for it.
    struct Case
    {
        uint8_t kind;
        uint8_t firstByte;
    };
    for (const Case c : {Case{Auth::KindLogin, 0x20}, Case{Auth::KindForecasts, 0x21},
                         Case{Auth::KindObservations, 0x22}, Case{Auth::KindBulletins, 0x25}})
    {
        CryptoPP::SecByteBlock key;
        const Bytes bytes = DecodeToken(m_auth.MakeToken(c.kind, "", key));
        EXPECT_EQ(bytes[0], c.firstByte);
        EXPECT_EQ(ToBytes(key), testsupport::DeriveRequestKey(testsupport::KeyMaterialForKind(c.firstByte),
                                                              bytes.data() + 2));
    }
    // The login key is not the client secret.
    EXPECT_NE(testsupport::KeyMaterialForKind(0x20), testsupport::KeyMaterialForKind(0x21));
}

TEST_F(AuthTest, TokenPartsJoinToTheToken)
{
    std::string kindPart;
    std::string saltPart;
    std::string digestPart;
    CryptoPP::SecByteBlock key;
    // Each part is hex: 4 digits for the kind and the zero byte, 48 for the 24-byte salt, and 64
    // for the 32-byte digest.
    m_auth.BuildTokenParts(0x25, "cwa=BOX", kindPart, saltPart, digestPart, key);
    EXPECT_EQ(kindPart, "2500");
    EXPECT_EQ(saltPart.size(), 48u);
    EXPECT_EQ(digestPart.size(), 64u);
    const Bytes bytes = DecodeToken(kindPart + saltPart + digestPart);
    EXPECT_EQ(Bytes(bytes.begin() + 26, bytes.end()), ServerDigest(bytes, "cwa=BOX"));
}

TEST_F(AuthTest, VerifyReplyChecksTheTrailingDigest)
{
    CryptoPP::SecByteBlock key;
    m_auth.MakeToken(Auth::KindObservations, "x", key);
    // A reply is its body followed by the HMAC of that body under the request key.
    const Bytes keyBytes = ToBytes(key);

    // 32 bytes: the digest of the empty body.
    const Bytes empty = testsupport::HmacSha256(keyBytes, Bytes());
    EXPECT_TRUE(Auth::VerifyReply(empty.data(), empty.size(), key));
    // 31 bytes never verify.
    EXPECT_FALSE(Auth::VerifyReply(empty.data() + 1, 31, key));
    // Zero bytes with a null pointer are rejected as too short.
    EXPECT_FALSE(Auth::VerifyReply(nullptr, 0, key));

    Bytes reply = testsupport::ByteWriter().ArchiveStart().U64(2).Text("KBOS").Data();
    const Bytes digest = testsupport::HmacSha256(keyBytes, reply);
    reply.insert(reply.end(), digest.begin(), digest.end());
    EXPECT_TRUE(Auth::VerifyReply(reply.data(), reply.size(), key));
    // Flips bit 0x40 in the first body byte, a middle byte, the first digest byte and the last
    // byte. Each flip must break the check, so both the body and every part of the digest count.
    for (size_t at : {size_t(0), size_t(5), reply.size() - 32, reply.size() - 1})
    {
        Bytes changed = reply;
        changed[at] ^= 0x40;
        EXPECT_FALSE(Auth::VerifyReply(changed.data(), changed.size(), key)) << "byte " << at;
    }
    // A new token brings a new nonce and so a new key, and the same reply fails under it.
    CryptoPP::SecByteBlock otherKey;
    m_auth.MakeToken(Auth::KindObservations, "x", otherKey);
    EXPECT_FALSE(Auth::VerifyReply(reply.data(), reply.size(), otherKey));
}

TEST_F(AuthTest, LoginFetchesTheDataVersion)
{
    Server().ClearRequests();
    Server().SetDataVersion(MakeVersion(4, 1, 7));
    // Saved so the test can show that the login leaves the data set's own download time alone.
    const auto downloadAt = m_auth.downloadAt;
    Login();

    EXPECT_EQ(m_auth.m_dataVersion, MakeVersion(4, 1, 7));
    // The request key is wiped once the reply has been used.
    EXPECT_TRUE(IsZero(m_auth.m_keyBlock));
    EXPECT_EQ(m_auth.m_errorText, "");
    // The login leaves the data set's state alone: it stays due.
    EXPECT_EQ(m_auth.m_downloadState, 0);
    EXPECT_EQ(m_auth.downloadAt, downloadAt);
    EXPECT_TRUE(m_auth.IsBadData());
    EXPECT_TRUE(m_auth.NeedsUpdate());

    const std::vector<testsupport::RecordedRequest> requests = Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The token travels in the query: 17 characters of path and parameter name, then the 116 token
    // digits.
    EXPECT_EQ(requests[0].target.substr(0, 17), "/v4data.php?vtok=");
    EXPECT_EQ(requests[0].target.size(), 17u + 116u);
    EXPECT_EQ(requests[0].status, 200);
    EXPECT_EQ(requests[0].rejection, "");
}

TEST_F(AuthTest, LoginReplySizeLimitIncludesTheDigest)
{
    // 5 body bytes + padding + 32 digest bytes = 300: accepted.
    Server().SetDataVersion(MakeVersion(4, 0, 300));
    // Padding of 263 bytes brings the reply to exactly 300.
    Server().SetLoginPadding(300 - 5 - 32);
    Login();
    EXPECT_EQ(m_auth.m_dataVersion, MakeVersion(4, 0, 300));
    EXPECT_EQ(m_auth.m_errorText, "");

    // 301: rejected, version kept, key wiped all the same.
    Server().SetDataVersion(MakeVersion(4, 0, 301));
    // Padding of 264 bytes brings it to 301, one byte over the limit.
    Server().SetLoginPadding(301 - 5 - 32);
    Login();
    // The rejected reply's version 4.0.301 is not taken; the 4.0.300 from the accepted reply
    // stays.
    EXPECT_EQ(m_auth.m_dataVersion, MakeVersion(4, 0, 300));
    EXPECT_EQ(m_auth.m_errorText, Rejected);
    EXPECT_TRUE(IsZero(m_auth.m_keyBlock));
}

TEST_F(AuthTest, BadLoginRepliesKeepTheDataVersion)
{
    Login();
    const uint32_t version = m_auth.m_dataVersion;
    ASSERT_EQ(version, MakeVersion(4, 0, 203));
    // Any reply that got through would now carry 9.9.9, so an unchanged version shows that each
    // fault was refused.
    Server().SetDataVersion(MakeVersion(9, 9, 9));

    struct Case
    {
        const char* name;
        std::function<void()> fault;
        std::string errorText;
    };
    const Case cases[] = {
        {"wrong digest", [] { Server().SetCorruptDigest(true); }, Rejected},
        {"truncated", [] { Server().SetTruncateBy(1); }, Rejected},
        {"shorter than a digest", [] { Server().SetLoginBody(Bytes{}); Server().SetTruncateBy(1); }, Rejected},
        // A correctly signed body without room for a version is no answer.
        {"body of 4 bytes", [] { Server().SetLoginBody(Bytes{1, 9, 9, 9}); }, Rejected},
        {"server error", [] { Server().SetHttpError(500); }, "HTTP error 500"},
        {"not found", [] { Server().SetHttpError(404); }, "HTTP error 404"},
        {"redirect loop", [] { Server().SetRedirects(10); }, curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a clean server, so only its own fault applies.
        Server().ClearFaults();
        Server().SetLoginBody(std::nullopt);
        c.fault();
        // Cleared so that each case's expected text comes from its own login.
        m_auth.m_errorText.clear();
        Login();
        EXPECT_EQ(m_auth.m_dataVersion, version);
        EXPECT_EQ(m_auth.m_errorText, c.errorText);
        // The key is wiped on every failure path, not only on success.
        EXPECT_TRUE(IsZero(m_auth.m_keyBlock));
    }

    // A refused connection is worded by the transfer layer.
    const Endpoints saved = GetEndpoints();
    Endpoints closed = saved;
    // A port with nothing listening makes the connection be refused.
    closed.dataServer = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort());
    SetEndpointsForTesting(closed);
    Login();
    // The endpoints are restored straight after the login, so later tests talk to the loopback
    // server again.
    SetEndpointsForTesting(saved);
    EXPECT_EQ(m_auth.m_errorText, "Couldn't connect to server");
    EXPECT_EQ(m_auth.m_dataVersion, version);
}

TEST_F(AuthTest, LoginFollowsRedirectsAndWaitsForASlowServer)
{
    // Two redirects and a delay of 200 ms must both be followed and waited out.
    Server().SetRedirects(2);
    Server().SetReplyDelay(std::chrono::milliseconds(200));
    // The login body is a zero byte and then the U32 version: five bytes, the count the size-limit
    // test uses.
    Server().SetLoginBody(testsupport::ByteWriter().U8(0).U32(MakeVersion(4, 2, 1)).Data());
    Login();
    EXPECT_EQ(m_auth.m_errorText, "");
    EXPECT_EQ(m_auth.m_dataVersion, MakeVersion(4, 2, 1));
}

TEST_F(AuthTest, ServerRejectsTokensThatDoNotCoverThePayload)
{
    // A data request as the observations send it: POST body signed with the
    // client secret, reply framed under the request key.
    testsupport::DataRoute route;
    // The route serves tokens whose first byte is 0x22, the byte an observations token starts
    // with.
    route.kind = 0x22;
    route.payload = testsupport::PayloadMarkerAndBody;
    // The handler echoes the request body inside an archive, so a reply that verifies shows the
    // posted body reached it.
    route.handler = [](const testsupport::DataRequest& request) {
        testsupport::DataReply reply;
        reply.body = testsupport::ByteWriter().ArchiveStart().Text(request.body).Data();
        return reply;
    };
    Server().AddRoute("metarList", route);

    // Signs one body but posts another, so a mismatch shows whether the server checks the digest
    // against what was actually sent.
    auto send = [&](const std::string& signedBody, const std::string& sentBody, CryptoPP::SecByteBlock& key) {
        const std::string token = m_auth.MakeToken(Auth::KindObservations, signedBody, key);
        auto download = std::make_shared<WebDownload>();
        download->SetPostData(sentBody);
        download->Download(DataServerTokenBase() + token, WebDownload::ModeBinary);
        WebDownload::Pump();
        return download;
    };

    CryptoPP::SecByteBlock key;
    auto good = send("metarList=KBOS,KPVD", "metarList=KBOS,KPVD", key);
    ASSERT_TRUE(good->Succeeded());
    const auto reply = good->GetBinary();
    EXPECT_TRUE(Auth::VerifyReply(reply->data(), reply->size(), key));

    // The same key block is passed again; MakeToken fills it anew.
    auto changed = send("metarList=KBOS,KPVD", "metarList=KBOS,KPVE", key);
    EXPECT_EQ(changed->m_httpCode, 403);
    EXPECT_EQ(Server().Requests().back().rejection, "bad digest");

    // Without the client secret the request key is wrong.
    Auth unset;
    const std::string token = unset.MakeToken(Auth::KindObservations, "metarList=KBOS", key);
    auto noSecret = std::make_shared<WebDownload>();
    noSecret->SetPostData("metarList=KBOS");
    noSecret->Download(DataServerTokenBase() + token, WebDownload::ModeBinary);
    WebDownload::Pump();
    EXPECT_EQ(noSecret->m_httpCode, 403);
}

TEST(AuthVersion, ProgramVersionIsPacked)
{
    // 67109067 is 4 << 24 plus 203 (67108864 + 203), so the major version sits in the top byte.
    EXPECT_EQ(GetVersion(), 67109067u);
    EXPECT_EQ(GetVersion(), MakeVersion(4, 0, 203));
}

TEST(AuthVersion, SupportedWhenTheDataIsNotNewer)
{
    struct Case
    {
        uint32_t dataVersion;
        uint32_t programVersion;
        bool supported;
    };
    // A data version is supported when it is not above the program's, compared as unsigned 32-bit
    // values. Read as signed, 0x80000000 would be negative and would pass.
    const Case cases[] = {
        {0, GetVersion(), true},                         // no login yet
        {0, 0, true},
        {MakeVersion(4, 0, 203), GetVersion(), true},    // same version
        {MakeVersion(4, 0, 202), GetVersion(), true},    // older data
        {MakeVersion(4, 0, 204), GetVersion(), false},   // one build later
        {MakeVersion(4, 1, 0), GetVersion(), false},
        {MakeVersion(5, 0, 0), GetVersion(), false},     // next major version
        {0x80000000u, 0x7FFFFFFFu, false},               // compared unsigned
        {0x7FFFFFFFu, 0x80000000u, true},
    };
    for (const Case& c : cases)
    {
        // A fresh Auth for each case; only m_dataVersion is set.
        Auth auth;
        auth.m_dataVersion = c.dataVersion;
        EXPECT_EQ(auth.IsVersionSupported(c.programVersion), c.supported)
            << std::hex << c.dataVersion << " vs " << c.programVersion;
    }
}

TEST(AuthBasics, DefaultsAndPublishedPointers)
{
    Auth auth;
    EXPECT_EQ(auth.GetName(), "Auth");
    EXPECT_EQ(auth.m_updateInterval, std::chrono::seconds(300));
    EXPECT_EQ(auth.m_dataVersion, 0u);
    EXPECT_EQ(auth.m_tokenReserved, 0);
    EXPECT_EQ(auth.m_keyBlock.size(), 32u);

    // The three published pointers are globals. The test expects them unset at the start and
    // resets them to null at the end, so later tests find none.
    EXPECT_EQ(WeatherReportAuth, nullptr);
    // One call sets all three pointers to the same Auth.
    PublishAuth(&auth);
    EXPECT_EQ(WeatherReportAuth, &auth);
    EXPECT_EQ(WeatherForecastAuth, &auth);
    EXPECT_EQ(NWSBulletinAuth, &auth);
    PublishAuth(nullptr);
}

} // namespace
