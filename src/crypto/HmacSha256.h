// HMAC-SHA256 (RFC 2104, FIPS 198-1).
#ifndef DIVOVIVAZEZO_CRYPTO_HMACSHA256_H
#define DIVOVIVAZEZO_CRYPTO_HMACSHA256_H

#include <cstddef>

#include "crypto/ByteView.h"
#include "crypto/Sha256Stream.h"

namespace divovivazezo::crypto {

class HmacSha256 {
public:
    static constexpr std::size_t kMacBytes = 32;

    // Keys of any length; a key longer than a block is digested first. A copy
    // taken before any Update starts another MAC under the same key without
    // preparing the key again.
    explicit HmacSha256(ByteView key);

    void Update(ByteView bytes) { inner_.Update(bytes); }

    // Writes the 32 bytes of the MAC; the object is used up.
    void Finish(unsigned char* mac);

private:
    Sha256Stream inner_;
    Sha256Stream outer_;
};

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_HMACSHA256_H
