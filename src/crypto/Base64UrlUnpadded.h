// Base64url (RFC 4648 section 5) without "=", in one spelling only, and in time
// that depends on the lengths alone: for key texts, which carry private keys,
// and for sealed request data. Unlike Base64UrlDecode, the decoder accepts
// nothing but the canonical text of its bytes.
#ifndef DIVOVIVAZEZO_CRYPTO_BASE64URLUNPADDED_H
#define DIVOVIVAZEZO_CRYPTO_BASE64URLUNPADDED_H

#include <cstddef>

namespace divovivazezo::crypto {

// Characters for `count` bytes: 4 for every 3, then 2 or 3 for 1 or 2 left over.
constexpr std::size_t Base64UrlUnpaddedLength(std::size_t count) {
    return count / 3 * 4 + (count % 3 * 4 + 2) / 3;
}

// Writes Base64UrlUnpaddedLength(count) characters (no NUL).
void EncodeBase64UrlUnpadded(const unsigned char* bytes, std::size_t count, char* text);

// Exactly `count` bytes from exactly Base64UrlUnpaddedLength(count) characters of
// the alphabet, the unused low bits of the last character zero. False for any
// other text; `bytes` is then wiped. Every character is read the same way,
// valid or not: the time tells only the length.
bool DecodeBase64UrlUnpadded(const char* text, std::size_t length, unsigned char* bytes, std::size_t count);

// The byte count that a canonical text of `length` characters decodes to, or
// nothing (a length of 1 modulo 4 is no text's).
bool Base64UrlUnpaddedBytes(std::size_t length, std::size_t* count);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_BASE64URLUNPADDED_H
