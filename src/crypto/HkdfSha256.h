// HKDF with SHA-256 (RFC 5869). The inputs come in pieces, which are joined as if
// they were one run of bytes.
#ifndef DIVOVIVAZEZO_CRYPTO_HKDFSHA256_H
#define DIVOVIVAZEZO_CRYPTO_HKDFSHA256_H

#include <cstddef>
#include <initializer_list>

#include "crypto/ByteView.h"

namespace divovivazezo::crypto {

constexpr std::size_t kHkdfSha256PrkBytes = 32;
constexpr std::size_t kHkdfSha256MaxOutput = 255 * 32;

// PRK = HMAC-SHA256(salt, ikm); an empty salt acts as 32 zero bytes.
void HkdfSha256Extract(ByteView salt, std::initializer_list<ByteView> ikm, unsigned char* prk);

// `length` bytes of output keying material from the PRK and the info; false,
// writing nothing, for a length above 255 x 32.
bool HkdfSha256Expand(ByteView prk, std::initializer_list<ByteView> info, unsigned char* out,
                      std::size_t length);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_HKDFSHA256_H
