// OpenSSL as a second implementation of the library's primitives and envelope,
// written from the published algorithms and the envelope layout with no use of
// the library: the oracle of the OpenSSL tests, and what the benchmark measures
// the library against.
#ifndef DIVOVIVAZEZO_TESTS_OPENSSLORACLE_H
#define DIVOVIVAZEZO_TESTS_OPENSSLORACLE_H

#include <cstddef>
#include <optional>
#include <string>

#include "support/Bytes.h"

// The 32 bytes of SHA-256 of `count` bytes.
Bytes OpenSslSha256(const unsigned char* bytes, std::size_t count);

// SHA-256 of the text's bytes in base64url without "=" (43 characters).
std::string OpenSslDigestText(const std::string& text);

// Base64url of `count` bytes with "=" kept, through EVP_EncodeBlock.
std::string OpenSslBase64UrlEncode(const unsigned char* bytes, std::size_t count);

// The bytes of a base64url text up to its first "=" or character outside the
// alphabet, through EVP_DecodeBlock; a lone last character is dropped.
std::string OpenSslBase64UrlDecode(const std::string& text);

// AES with a 16-, 24- or 32-byte key over whole 16-byte blocks, without padding,
// in one go: CBC, or CFB with full-block feedback. The empty result when OpenSSL
// refuses.
enum class OpenSslAesMode { Cbc, Cfb };
Bytes OpenSslAes(bool encrypt, OpenSslAesMode mode, const Bytes& key, const Bytes& iv, const Bytes& input);

// The envelope body of the payload under the seed: AES-128-CBC with PKCS#7
// padding, key and IV the first 16 characters of the seed's digest text, in
// base64url with "=".
std::string OpenSslSeal(const std::string& seed, const std::string& payload);

// The payload of a body sealed under the seed, all its bytes; nullopt when the
// padding is damaged or the body is no whole number of blocks.
std::optional<std::string> OpenSslOpenPayload(const std::string& seed, const std::string& body);

// Opens a body under its seed into a malloc'ed buffer of max(2048, payload + 1)
// bytes (free() it), as DecryptionAES_Export does; the empty text when the
// padding is damaged.
char* OpenSslOpen(const char* seed, const char* body);

#endif  // DIVOVIVAZEZO_TESTS_OPENSSLORACLE_H
