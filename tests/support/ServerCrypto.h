// The loopback data server's own request-key and digest code, written on
// Crypto++ directly so that it checks the program's signing instead of
// repeating it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// HMAC-SHA256 of the data under the key.
Bytes HmacSha256(const Bytes& key, const uint8_t* data, size_t length);
Bytes HmacSha256(const Bytes& key, const Bytes& data);

// The 32-byte request key: HKDF-SHA256 over the key material, with the 24
// bytes of request time and nonce as salt and the build's label as info.
Bytes DeriveRequestKey(const Bytes& material, const uint8_t* salt24);

// The key material of a request kind: the built-in login key for kinds whose
// low three bits are 0, else the client secret.
Bytes KeyMaterialForKind(uint8_t kind);

// Upper-case hexadecimal only (as tokens are sent); false on anything else.
bool DecodeUpperHex(const std::string& text, Bytes& out);

// Constant-time equality of two byte strings of the same length.
bool SameBytes(const Bytes& a, const uint8_t* b, size_t length);

} // namespace testsupport
