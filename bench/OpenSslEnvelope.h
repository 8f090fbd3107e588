// What a user would write with OpenSSL instead of this library: the same FNO
// request address and the same opening, through EVP and EVP_EncodeBlock. The
// benchmark measures the library against it.
#ifndef DIVOVIVAZEZO_BENCH_OPENSSLENVELOPE_H
#define DIVOVIVAZEZO_BENCH_OPENSSLENVELOPE_H

#include <cstddef>
#include <string>

// SHA-256 of the seed in base64url without "=" (43 characters).
std::string OpenSslDigestText(const std::string& seed);

// Base64url of `count` bytes with "=" kept, through EVP_EncodeBlock.
std::string OpenSslBase64UrlEncode(const unsigned char* bytes, std::size_t count);

// The envelope body of the payload under the seed: AES-128-CBC with PKCS#7
// padding, key and IV the first 16 characters of the seed's digest text.
std::string OpenSslSeal(const std::string& seed, const std::string& payload);

// The FNO activation address of the library, built the plain OpenSSL way.
std::string OpenSslFnoRequest(const std::string& requestCode, const std::string& licenseCode,
                              const std::string& machineId, const std::string& productName);

// Opens a body under its seed into a malloc'ed buffer of max(2048, payload + 1)
// bytes (free() it); the empty text for a damaged padding.
char* OpenSslOpen(const char* seed, const char* body);

#endif  // DIVOVIVAZEZO_BENCH_OPENSSLENVELOPE_H
