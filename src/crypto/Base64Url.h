// Base64url codec (RFC 4648 section 5).
#ifndef DIVOVIVAZEZO_CRYPTO_BASE64URL_H
#define DIVOVIVAZEZO_CRYPTO_BASE64URL_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace divovivazezo::crypto {

// "A".."Z", "a".."z", "0".."9", "-", "_": the character at position v stands for
// the 6-bit value v. Built while the library loads, constant afterwards.
extern const std::string Base64UrlAlphabet;

// Encodes `count` bytes, filling the last group with "=".
std::string Base64UrlEncode(const unsigned char* bytes, std::uint32_t count);

// Decodes up to the end of the text, the first "=" or the first character outside
// the base64url alphabet, whichever comes first; what follows is ignored. A
// trailing group of 2 or 3 characters gives 1 or 2 bytes; a lone one is dropped.
std::string Base64UrlDecode(const std::string& text);

// The same decoding of `size` characters at `text` into `bytes`, which must hold
// Base64UrlDecodeRoom(size) bytes (the decoder may write up to two bytes beyond
// what it decodes). Returns how many bytes it decoded.
std::size_t Base64UrlDecodeInto(const char* text, std::size_t size, unsigned char* bytes);
inline constexpr std::size_t Base64UrlDecodeRoom(std::size_t size) { return size / 4 * 3 + 2; }

// Maps "+" to "-" and "/" to "_" and drops "=": base64 of either alphabet becomes
// the URL-safe form without padding.
std::string Base64ToUrlSafe(const std::string& text);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_BASE64URL_H
