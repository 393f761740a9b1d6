// Keyed digests that guard the program's files, and the cipher helper of the
// asset archive. Every digest is an HMAC-SHA256 of 32 bytes; every key is a
// 32-byte block filled at run time from a 32-bit seed (see
// zephra/BuildSettings.h), never stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include <cryptopp/cryptlib.h>
#include <cryptopp/secblock.h>

// Length of every digest and of every key block.
inline constexpr size_t HMACDigestSize = 32;
inline constexpr size_t HMACKeySize = 32;

// Guarded files checked by VerifyHMAC: digest plus at least one payload byte,
// and no more than this many bytes in all.
inline constexpr uint64_t GuardedFileMinSize = 33;
inline constexpr uint64_t GuardedFileMaxSize = 100000000;

// Fills every byte of the block from the seed: eight noise words of
// consecutive arguments for a 32-byte block, least significant byte first.
void FillKeyFromSeed(CryptoPP::SecByteBlock& key, const uint32_t& seed);

// True when the 32 bytes at a and b are equal; always reads all 32 pairs.
bool ConstantTimeCompare(const uint8_t* a, const uint8_t* b);

// Digest of the bytes under the key filled from the seed; out receives 32 bytes.
void ComputeHMAC(const std::vector<uint8_t>& bytes, uint8_t* out, const uint32_t& seed);
void ComputeHMAC(const uint8_t* bytes, size_t length, uint8_t* out, const uint32_t& seed);

// Digest of the bytes under the caller's key block, whatever its size.
void ComputeHMACWithKey(const uint8_t* bytes, size_t length, uint8_t* out,
                        const CryptoPP::SecByteBlock& key);

// Digest, under the change-fingerprint seed, of the pieces laid end to end:
// piece i contributes lengths[i] bytes. Throws std::invalid_argument when
// there are fewer lengths than pieces.
void ComputeHMACOfPieces(const std::vector<const void*>& pieces,
                         const std::vector<size_t>& lengths, uint8_t* out);

// True when the file is a guarded file (33 to 100,000,000 bytes: the digest of
// the payload, then the payload) whose digest matches under the seed's key.
// Streams through the file; logs its steps; never throws for a bad file.
bool VerifyHMAC(const std::string& path, const uint32_t& seed);

// The same check without a log line, for callers that check many files and
// log what they found themselves: the outcome, the size measured (0 when
// the file could not be measured) and, where the system gave one, its reason.
struct GuardedFileCheck
{
    enum class Outcome
    {
        Verified,
        CannotMeasure,  // reason: GetFileSize's error text
        SizeInvalid,    // outside 33 to 100,000,000 bytes
        CannotRead,     // measured, then not opened; reason: the system's text
        DigestMismatch, // damaged, or guarded under another seed
    };
    Outcome outcome = Outcome::CannotMeasure;
    uint64_t size = 0;
    std::string reason;
};
GuardedFileCheck CheckGuardedFile(const std::string& path, const uint32_t& seed);

// The same check over a seekable stream holding a guarded file from its start.
// The stream is left with its error flags cleared and positioned at its start.
bool VerifyHMACStream(std::istream& stream, const uint32_t& seed);

// The same check over the guarded file open for reading at the descriptor,
// from its first byte to its end, with positioned reads (the descriptor's own
// offset is left alone). Made for the asset archive, checked at every start:
// a reader thread reads ahead while the calling thread hashes, so the check
// costs little more than the hash. A file that shrinks while it is read
// ends early and does not verify.
bool VerifyHMACDescriptor(int descriptor, const uint32_t& seed);

// The same check over a guarded buffer in memory.
bool VerifyHMACBuffer(const uint8_t* bytes, size_t length, const uint32_t& seed);

// Runs the cipher mode object over the bytes and writes the result over them,
// without padding. The length must be a multiple of the block size, else the
// library's InvalidCiphertext error is thrown. The object keeps its chaining
// state, so successive calls continue one run.
void CipherInPlace(CryptoPP::StreamTransformation& cipher, uint8_t* bytes, size_t length);

// Upper-case hexadecimal text of the bytes, two digits per byte.
std::string HexEncode(const uint8_t* bytes, size_t length);
