/*
 * Tests the keyed SHA-256 digest helpers, the derivation of a 32-byte key from a numeric seed, the
 * 32-byte constant-time comparison, the buffer, stream, descriptor and file verifiers, in-place
 * CBC ciphering and hex encoding. Guard builds the layout every verifier checks: the digest of a
 * payload under a seed, followed by the payload. Results computed along two independent routes are
 * compared with ConstantTimeCompare, and the stream, descriptor and file verifiers are checked
 * against VerifyHMACBuffer on the same bytes. TempDir supplies scratch files, and LogCapture
 * collects the memory log so that the exact messages of VerifyHMAC can be asserted.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/hmac.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <zephra/BuildSettings.h>

#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace
{

// Copies each char of the text as one byte, with no encoding step.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    // Reads two hex digits per byte; the loop needs both digits present, so an odd trailing digit
    // is dropped, e.g. "0a0" gives {0x0a}, and std::stoul throws on a non-hex pair.
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// digest of the payload under the seed, followed by the payload
std::vector<uint8_t> Guard(const std::vector<uint8_t>& payload, uint32_t seed)
{
    // The buffer is sized to the digest first so ComputeHMAC writes into its front; the payload
    // follows, so a 24-byte payload gives 56 bytes.
    std::vector<uint8_t> out(HMACDigestSize);
    ComputeHMAC(payload, out.data(), seed);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A scratch directory removed at the end of the test.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer that
        // data() gives on a non-const string.
        std::string pattern = (std::filesystem::temp_directory_path() / "zephra-crypto-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    // remove_all also deletes every file the test wrote under the directory.
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Collects the log lines written while it lives (memory sink only).
class LogCapture
{
public:
    // The former memory-logging flag is saved before logging is forced on, and the destructor puts
    // it back.
    LogCapture() : m_previous(LogToMemory()), m_start(0)
    {
        LogToMemory() = true;
        // Points at the last existing element rather than one past it, so text appended to the
        // line that is still open when capture starts is included in Lines.
        m_start = LogMemoryLines().size() - 1;
    }
    ~LogCapture() { LogToMemory() = m_previous; }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> all = LogMemoryLines();
        // Only the elements from the capture start onward are returned, so earlier log output
        // never counts.
        std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(m_start), all.end());
        // A trailing empty element after the final newline is dropped, so two messages give
        // exactly two lines.
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }

private:
    bool m_previous;
    size_t m_start;
};

} // namespace

// ---------------------------------------------------------------------------
// Keyed digests

struct RfcCase
{
    const char* name;
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
    std::string digestHex; // may be a prefix (truncated case)
};

// Runs the standard HMAC-SHA-256 test vectors through ComputeHMACWithKey with explicit keys,
// including 131-byte keys that are longer than the 64-byte hash block.
TEST(ComputeHMACWithKey, MatchesRfc4231Vectors)
{
    const std::vector<RfcCase> cases = {
        {"case 1", std::vector<uint8_t>(20, 0x0b), Bytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"case 2", Bytes("Jefe"), Bytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"case 3", std::vector<uint8_t>(20, 0xaa), std::vector<uint8_t>(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"case 4", FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"),
         std::vector<uint8_t>(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"case 5 (truncated)", std::vector<uint8_t>(20, 0x0c), Bytes("Test With Truncation"),
         "a3b6167473100ee06e0c796c2955552b"},
        {"case 6", std::vector<uint8_t>(131, 0xaa),
         Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"case 7", std::vector<uint8_t>(131, 0xaa),
         Bytes("This is a test using a larger than block-size key and a larger than block-size data. "
               "The key needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const RfcCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CryptoPP::SecByteBlock key(c.key.data(), c.key.size());
        // 32 bytes is the SHA-256 digest size.
        uint8_t out[32] = {};
        ComputeHMACWithKey(c.data.data(), c.data.size(), out, key);
        // HexEncode gives upper case, so the lower-case expected hex is upper-cased; comparing
        // only a prefix of the expected length lets the truncated case check its first 16 bytes
        // (32 hex digits).
        std::string expected = c.digestHex;
        ToUpper(expected);
        EXPECT_EQ(HexEncode(out, 32).substr(0, expected.size()), expected);
    }
}

// A digest under a seed must equal a digest under the 32-byte key that FillKeyFromSeed derives
// from the same seed.
TEST(ComputeHMAC, UsesTheKeyFilledFromTheSeed)
{
    const std::vector<uint8_t> payload = Bytes("payload");
    CryptoPP::SecByteBlock key(32);
    FillKeyFromSeed(key, BuildSettings::SeedProfileFile);

    uint8_t viaSeed[32] = {};
    uint8_t viaKey[32] = {};
    ComputeHMAC(payload, viaSeed, BuildSettings::SeedProfileFile);
    ComputeHMACWithKey(payload.data(), payload.size(), viaKey, key);
    EXPECT_TRUE(ConstantTimeCompare(viaSeed, viaKey));

    uint8_t otherSeed[32] = {};
    // Another seed derives another key, so its digest of the same payload differs.
    ComputeHMAC(payload, otherSeed, BuildSettings::SeedLocaleFile);
    EXPECT_FALSE(ConstantTimeCompare(viaSeed, otherSeed));
}

// The pieces are digested under the SeedFingerprint key, as the comparison with ComputeHMAC under
// that seed shows.
TEST(ComputeHMACOfPieces, EqualsDigestOfTheConcatenation)
{
    const std::string ab = "ab";
    const std::string c = "c";
    uint8_t pieces[32] = {};
    ComputeHMACOfPieces({ab.data(), c.data()}, {2, 1}, pieces);

    uint8_t whole[32] = {};
    ComputeHMAC(Bytes("abc"), whole, BuildSettings::SeedFingerprint);
    EXPECT_TRUE(ConstantTimeCompare(pieces, whole));

    // Extra lengths are ignored; zero-length pieces contribute nothing.
    uint8_t extra[32] = {};
    // Four lengths for three pointers: the extra 99 has no pointer and is ignored, and the nullptr
    // with length 0 adds nothing, leaving "a" + "bc".
    ComputeHMACOfPieces({"a", nullptr, "bc"}, {1, 0, 2, 99}, extra);
    EXPECT_TRUE(ConstantTimeCompare(extra, whole));
}

TEST(ComputeHMACOfPieces, EmptyListGivesDigestOfNothing)
{
    uint8_t pieces[32] = {};
    ComputeHMACOfPieces({}, {}, pieces);
    uint8_t empty[32] = {};
    // The {} argument becomes an empty payload, which still has a digest.
    ComputeHMAC({}, empty, BuildSettings::SeedFingerprint);
    EXPECT_TRUE(ConstantTimeCompare(pieces, empty));
}

TEST(ComputeHMACOfPieces, RejectsMissingLengths)
{
    uint8_t out[32] = {};
    // Fewer lengths than pieces is rejected rather than read past.
    EXPECT_THROW(ComputeHMACOfPieces({"a", "b"}, {1}, out), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Key filling and comparison

TEST(FillKeyFromSeed, IsStableAndMadeOfConsecutiveNoiseWords)
{
    // Two fills from one seed are compared to show the key is deterministic.
    const uint32_t seed = BuildSettings::SeedLogin;
    CryptoPP::SecByteBlock a(32);
    CryptoPP::SecByteBlock b(32);
    FillKeyFromSeed(a, seed);
    FillKeyFromSeed(b, seed);
    EXPECT_EQ(a, b);

    // The first word is the noise of seed + K, least significant byte first.
    const uint32_t word0 = static_cast<uint32_t>(
        IntegerNoise(static_cast<int32_t>(seed + BuildSettings::KeyOffset)));
    EXPECT_EQ(a[0], word0 & 0xFF);
    EXPECT_EQ(a[1], (word0 >> 8) & 0xFF);
    EXPECT_EQ(a[2], (word0 >> 16) & 0xFF);
    EXPECT_EQ(a[3], word0 >> 24);

    // Word i comes from seed + i + K: the key of seed + 4 is this key moved by four bytes.
    CryptoPP::SecByteBlock shifted(32);
    const uint32_t next = seed + 4;
    FillKeyFromSeed(shifted, next);
    // With seed + 4, word i of the new key is word i + 1 of the old, so bytes 4 to 31 of a match
    // bytes 0 to 27 of shifted; the last four bytes of shifted are not checked.
    EXPECT_TRUE(std::equal(a.begin() + 4, a.end(), shifted.begin()));

    // The noise is below 2^31, so every fourth byte is below 128.
    for (size_t i = 3; i < 32; i += 4)
        EXPECT_LT(a[i], 128) << "byte " << i;

    CryptoPP::SecByteBlock other(32);
    FillKeyFromSeed(other, BuildSettings::SeedApplication);
    EXPECT_NE(a, other);
}

TEST(FillKeyFromSeed, WrapsTheArgumentAndHandlesOddSizes)
{
    // A seed near the top of the range wraps instead of failing.
    const uint32_t top = 0xFFFFFFFFu;
    CryptoPP::SecByteBlock full(32);
    FillKeyFromSeed(full, top);
    // The argument is computed in uint32_t and wraps: top + 4u is 3, so word 1 of the key for
    // 0xFFFFFFFF is the noise of 3 + KeyOffset.
    const uint32_t word1 = static_cast<uint32_t>(
        IntegerNoise(static_cast<int32_t>(top + 4u + BuildSettings::KeyOffset)));
    EXPECT_EQ(full[4], word1 & 0xFF);

    // A block whose size is not a multiple of four gets the leading bytes only.
    CryptoPP::SecByteBlock odd(6);
    FillKeyFromSeed(odd, top);
    // A 6-byte block takes word 0 whole and the first two bytes of word 1, the same as the first 6
    // bytes of the full key.
    EXPECT_TRUE(std::equal(odd.begin(), odd.end(), full.begin()));

    CryptoPP::SecByteBlock empty(0);
    // A zero-size block is left untouched without error.
    FillKeyFromSeed(empty, top);
    EXPECT_EQ(empty.size(), 0u);
}

TEST(ConstantTimeCompare, ComparesAll32Bytes)
{
    uint8_t a[32];
    uint8_t b[32];
    // Each byte starts equal; flips at the first, a middle and the last byte are undone after each
    // check, so exactly one byte differs each time.
    for (int i = 0; i < 32; ++i)
        a[i] = b[i] = static_cast<uint8_t>(i * 7);
    EXPECT_TRUE(ConstantTimeCompare(a, b));
    for (int i : {0, 17, 31})
    {
        b[i] ^= 0x80;
        EXPECT_FALSE(ConstantTimeCompare(a, b)) << "byte " << i;
        b[i] ^= 0x80;
    }
}

// ---------------------------------------------------------------------------
// Verifiers

TEST(VerifyHMACBuffer, EmptyPayloadAndShortInput)
{
    // Guard of an empty payload is the digest alone; the full 32 bytes verify, while 31, 0 or a
    // null buffer are too short to hold a digest.
    const std::vector<uint8_t> digestOnly = Guard({}, BuildSettings::SeedRadarCache);
    ASSERT_EQ(digestOnly.size(), 32u);
    EXPECT_TRUE(VerifyHMACBuffer(digestOnly.data(), 32, BuildSettings::SeedRadarCache));
    EXPECT_FALSE(VerifyHMACBuffer(digestOnly.data(), 31, BuildSettings::SeedRadarCache));
    EXPECT_FALSE(VerifyHMACBuffer(digestOnly.data(), 0, BuildSettings::SeedRadarCache));
    EXPECT_FALSE(VerifyHMACBuffer(nullptr, 0, BuildSettings::SeedRadarCache));
}

TEST(Verifiers, RejectAnyChangedByteAndAnotherSeed)
{
    TempDir dir;
    const uint32_t seed = BuildSettings::SeedLocaleFile;
    const std::vector<uint8_t> good = Guard(Bytes("a small settings payload"), seed);

    // Runs the same bytes through the buffer, stream and file verifiers, requires all three to
    // agree, and passes only when all three accept.
    auto verifyAll = [&](const std::vector<uint8_t>& bytes, const uint32_t& s) {
        const bool buffer = VerifyHMACBuffer(bytes.data(), bytes.size(), s);
        std::string text(bytes.begin(), bytes.end());
        std::istringstream stream(text);
        const bool streamed = VerifyHMACStream(stream, s);
        const std::string path = dir.File("guarded");
        WriteBytes(path, bytes);
        const bool file = VerifyHMAC(path, s);
        EXPECT_EQ(buffer, streamed);
        EXPECT_EQ(buffer, file);
        return buffer && streamed && file;
    };

    EXPECT_TRUE(verifyAll(good, seed));
    // Bytes 0 and 31 are the first and last of the digest, 32 is the first payload byte, and the
    // last index ends the payload.
    for (size_t i : {size_t{0}, size_t{31}, size_t{32}, good.size() - 1})
    {
        std::vector<uint8_t> bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(verifyAll(bad, seed)) << "changed byte " << i;
    }
    EXPECT_FALSE(verifyAll(good, BuildSettings::SeedProfileFile));
    // An extra trailing byte becomes part of the payload, so the stored digest no longer matches.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(verifyAll(longer, seed));
}

TEST(VerifyHMACStream, LeavesTheStreamClearedAtItsStart)
{
    const uint32_t seed = BuildSettings::SeedArchiveDigest;
    const std::vector<uint8_t> good = Guard(Bytes("archive index and entries"), seed);
    std::vector<uint8_t> bad = good;
    bad.back() ^= 0xFF;

    const std::vector<std::pair<std::vector<uint8_t>, bool>> cases = {
        {good, true}, {bad, false}, {std::vector<uint8_t>(good.begin(), good.begin() + 10), false}};
    for (const auto& [bytes, expected] : cases)
    {
        const std::string text(bytes.begin(), bytes.end());
        std::istringstream stream(text);
        // Starting at position 5 shows the verifier rewinds to the start itself; afterwards the
        // stream must be good, at position 0 and fully re-readable, even for the 10-byte input
        // that is too short to verify.
        stream.seekg(5);
        EXPECT_EQ(VerifyHMACStream(stream, seed), expected);
        EXPECT_TRUE(stream.good());
        EXPECT_EQ(stream.tellg(), std::streampos(0));
        std::string reread((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        EXPECT_EQ(reread, text);
    }

    // A stream already in a failed state is cleared and checked from its start.
    std::istringstream failed(std::string(good.begin(), good.end()));
    // A stream already failed before the call is still cleared and verified from its start.
    failed.setstate(std::ios::failbit);
    EXPECT_TRUE(VerifyHMACStream(failed, seed));
    EXPECT_TRUE(failed.good());
}

TEST(VerifyHMACDescriptor, AgreesWithTheBufferCheckAcrossItsBlocks)
{
    // Payloads around the sizes at which the check reads its blocks (64
    // KiB) and hands them between its two threads.
    TempDir dir;
    const uint32_t seed = BuildSettings::SeedArchiveDigest;
    // Sizes block - 33, - 32 and - 31 put the guarded file just under, exactly at and just over
    // one 64 KiB block once the 32-byte digest is added; block - 32 gives exactly 65,536 bytes.
    const size_t block = 64 * 1024;
    std::vector<uint8_t> payload(9 * block + 77);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 131 + (i >> 11));

    auto verifyFile = [&](const std::vector<uint8_t>& bytes) {
        const std::string path = dir.File("descriptor");
        WriteBytes(path, bytes);
        const int descriptor = open(path.c_str(), O_RDONLY);
        EXPECT_GE(descriptor, 0);
        // The descriptor's own offset is neither used nor moved.
        EXPECT_EQ(lseek(descriptor, 7, SEEK_SET), 7);
        const bool verified = VerifyHMACDescriptor(descriptor, seed);
        EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 7);
        close(descriptor);
        // Each descriptor result must equal the buffer check on the same bytes.
        EXPECT_EQ(verified, VerifyHMACBuffer(bytes.data(), bytes.size(), seed));
        return verified;
    };

    for (size_t size : {size_t{0}, size_t{1}, block - 33, block - 32, block - 31, 2 * block, 8 * block + 5,
                        payload.size()})
    {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> good = Guard(std::vector<uint8_t>(payload.begin(), payload.begin() + size), seed);
        EXPECT_TRUE(verifyFile(good));
        if (size == 0)
            continue;
        // A changed byte in the first, a middle and the last block; a file
        // cut short, as one shrinking while it is read ends early.
        for (size_t at : {size_t{32}, 32 + size / 2, good.size() - 1})
        {
            std::vector<uint8_t> bad = good;
            // Flipping 0x20 in the first payload byte, the middle or the last byte must be caught
            // in whichever block holds it.
            bad[at] ^= 0x20;
            EXPECT_FALSE(verifyFile(bad)) << "changed byte " << at;
        }
        // A file one byte short changes the payload, so its digest fails.
        EXPECT_FALSE(verifyFile(std::vector<uint8_t>(good.begin(), good.end() - 1)));
    }
    // 31 bytes cannot hold a digest, and descriptor -1 cannot be read; both give false.
    EXPECT_FALSE(verifyFile(std::vector<uint8_t>(31, 0)));
    EXPECT_FALSE(VerifyHMACDescriptor(-1, seed));
}

TEST(VerifyHMAC, SizeBoundsAndLogLines)
{
    TempDir dir;
    const uint32_t seed = BuildSettings::SeedProfileFile;

    {
        // 32 bytes: a digest of the empty payload, still too short for a file.
        const std::string path = dir.File("32");
        // Although VerifyHMACBuffer accepts a 32-byte digest-only buffer, VerifyHMAC rejects a
        // 32-byte file; the smallest accepted file is 33 bytes.
        WriteBytes(path, Guard({}, seed));
        LogCapture log;
        EXPECT_FALSE(VerifyHMAC(path, seed));
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u);
        // Each message holds "] VerifyHMAC: " and ends with a newline; the size is logged before
        // the reason.
        EXPECT_THAT(lines[0], HasSubstr("] VerifyHMAC: Got file size of 32\n"));
        EXPECT_THAT(lines[1], HasSubstr("] VerifyHMAC: file size invalid\n"));
    }
    {
        // 33 bytes: the smallest file that can verify.
        const std::string path = dir.File("33");
        WriteBytes(path, Guard({0x42}, seed));
        LogCapture log;
        EXPECT_TRUE(VerifyHMAC(path, seed));
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("] VerifyHMAC: Got file size of 33\n"));
    }
    {
        const std::string path = dir.File("too-big");
        WriteBytes(path, {});
        // truncate grows the empty file to 100,000,001 bytes without writing them, one byte over
        // the size the next test shows still passes.
        ASSERT_EQ(truncate(path.c_str(), 100000001), 0);
        LogCapture log;
        EXPECT_FALSE(VerifyHMAC(path, seed));
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_THAT(lines[0], HasSubstr("] VerifyHMAC: Got file size of 100000001\n"));
        EXPECT_THAT(lines[1], HasSubstr("] VerifyHMAC: file size invalid\n"));
    }
}

TEST(VerifyHMAC, LargestFilePassesTheSizeTestAndIsChecked)
{
    TempDir dir;
    const uint32_t seed = BuildSettings::SeedLocaleFile;
    const uint64_t total = 100000000;
    const std::string path = dir.File("largest");
    WriteBytes(path, {});
    // The extended file reads back as zeros, so the payload after the digest is known without
    // being written.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(total)), 0); // sparse: all zero bytes

    // Digest of the zero payload, computed independently and written over the first 32 bytes.
    CryptoPP::SecByteBlock key(32);
    FillKeyFromSeed(key, seed);
    CryptoPP::HMAC<CryptoPP::SHA256> hmac(key, key.size());
    const std::vector<uint8_t> zeros(1 << 20, 0);
    // The digest covers the total - 32 zero bytes after the digest slot, fed in 1 MiB pieces so
    // the buffer stays small.
    for (uint64_t left = total - 32; left > 0;)
    {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
        hmac.Update(zeros.data(), n);
        left -= n;
    }
    uint8_t digest[32];
    hmac.Final(digest);
    {
        // Opening for both input and output overwrites the first 32 bytes without truncating the
        // file.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.write(reinterpret_cast<const char*>(digest), 32);
    }

    LogCapture log;
    EXPECT_TRUE(VerifyHMAC(path, seed));
    // The wrong seed passes the size test but fails the digest.
    EXPECT_FALSE(VerifyHMAC(path, BuildSettings::SeedProfileFile));
    // Every captured line must be the size message, so a digest mismatch logs no line of its own.
    for (const std::string& line : log.Lines())
    {
        EXPECT_THAT(line, HasSubstr("] VerifyHMAC: Got file size of 100000000\n"));
    }
}

TEST(VerifyHMAC, MissingFileLogsSizeZeroAndTheReason)
{
    TempDir dir;
    const std::string path = dir.File("missing");
    LogCapture log;
    // A missing file is logged with size 0, then a reason that names the path.
    EXPECT_FALSE(VerifyHMAC(path, BuildSettings::SeedLocaleFile));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("] VerifyHMAC: Got file size of 0\n"));
    EXPECT_THAT(lines[1], HasSubstr("] VerifyHMAC: Could not open file: "));
    EXPECT_THAT(lines[1], HasSubstr(path));

    // A directory cannot be measured either.
    LogCapture dirLog;
    // A directory gives the same two lines; the second capture starts after the first one's lines,
    // so only these are counted.
    EXPECT_FALSE(VerifyHMAC(std::filesystem::temp_directory_path().string(), BuildSettings::SeedLocaleFile));
    const auto dirLines = dirLog.Lines();
    ASSERT_EQ(dirLines.size(), 2u);
    EXPECT_THAT(dirLines[0], HasSubstr("] VerifyHMAC: Got file size of 0\n"));
    EXPECT_THAT(dirLines[1], HasSubstr("] VerifyHMAC: Could not open file: "));
}

// ---------------------------------------------------------------------------
// Cipher and hex

TEST(CipherInPlace, TwoHalvesContinueOneCbcRun)
{
    CryptoPP::SecByteBlock key(32);
    FillKeyFromSeed(key, BuildSettings::SeedArchiveEntries);
    uint8_t iv[16];
    for (int i = 0; i < 16; ++i)
        iv[i] = static_cast<uint8_t>(0xA0 + i);

    std::vector<uint8_t> plain(64);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 13 + 5);

    std::vector<uint8_t> cipherText(plain.size());
    // The ciphertext is made independently with Crypto++ and no padding; 64 bytes are four AES
    // blocks.
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption(key, key.size(), iv);
    CryptoPP::ArraySource(plain.data(), plain.size(), true,
                          new CryptoPP::StreamTransformationFilter(
                              encryption, new CryptoPP::ArraySink(cipherText.data(), cipherText.size()),
                              CryptoPP::BlockPaddingSchemeDef::NO_PADDING));
    ASSERT_NE(cipherText, plain);

    std::vector<uint8_t> whole = cipherText;
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption once(key, key.size(), iv);
    CipherInPlace(once, whole.data(), whole.size());
    EXPECT_EQ(whole, plain);

    std::vector<uint8_t> halves = cipherText;
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption twice(key, key.size(), iv);
    // The same Decryption object keeps the chaining state between calls, so the second half is
    // deciphered against the last ciphertext block of the first.
    CipherInPlace(twice, halves.data(), 32);
    CipherInPlace(twice, halves.data() + 32, 32);
    EXPECT_EQ(halves, plain);

    // Chunks of uneven block counts continue the run too.
    std::vector<uint8_t> chunks = cipherText;
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption pieces(key, key.size(), iv);
    // One block then three still continue the same run.
    CipherInPlace(pieces, chunks.data(), 16);
    CipherInPlace(pieces, chunks.data() + 16, 48);
    EXPECT_EQ(chunks, plain);
}

TEST(CipherInPlace, RejectsALengthThatIsNotAWholeNumberOfBlocks)
{
    CryptoPP::SecByteBlock key(32);
    FillKeyFromSeed(key, BuildSettings::SeedArchiveEntries);
    uint8_t iv[16] = {};
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption(key, key.size(), iv);
    std::vector<uint8_t> bytes(20, 0x11);
    // 20 bytes is not a multiple of the 16-byte AES block, so the call throws
    // CryptoPP::InvalidCiphertext.
    EXPECT_THROW(CipherInPlace(decryption, bytes.data(), bytes.size()), CryptoPP::InvalidCiphertext);
}

TEST(HexEncode, UpperCaseWithoutSeparators)
{
    const uint8_t two[] = {0x0A, 0xFF};
    // Two upper-case digits per byte with no separator; a zero length gives an empty string even
    // for a null pointer.
    EXPECT_EQ(HexEncode(two, 2), "0AFF");
    EXPECT_EQ(HexEncode(two, 0), "");
    EXPECT_EQ(HexEncode(nullptr, 0), "");
    const uint8_t version[] = {0xCB, 0x00, 0x00, 0x04};
    EXPECT_EQ(HexEncode(version, 4), "CB000004");
}
