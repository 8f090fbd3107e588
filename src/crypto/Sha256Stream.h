// SHA-256 over a message given in pieces, for HMAC and HKDF.
#ifndef DIVOVIVAZEZO_CRYPTO_SHA256STREAM_H
#define DIVOVIVAZEZO_CRYPTO_SHA256STREAM_H

#include <cstddef>
#include <cstdint>

#include "crypto/ByteView.h"

namespace divovivazezo::crypto {

class Sha256Stream {
public:
    static constexpr std::size_t kDigestBytes = 32;
    static constexpr std::size_t kBlockBytes = 64;

    // Starts a digest on the path chosen now; it keeps that path to its end.
    Sha256Stream();
    // The state may stand for a secret (an HMAC key): wiped.
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = default;
    Sha256Stream& operator=(const Sha256Stream&) = default;

    void Update(const unsigned char* bytes, std::size_t count);
    void Update(ByteView bytes) { Update(bytes.data, bytes.size); }

    // Writes the 32 digest bytes. The object is used up: start a new one.
    void Finish(unsigned char* digest);

private:
    std::uint32_t state_[8];
    unsigned char buffer_[kBlockBytes];
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
    bool hardware_;
};

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_SHA256STREAM_H
