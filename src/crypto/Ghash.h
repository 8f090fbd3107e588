// GHASH (NIST SP 800-38D section 6.4), the authenticator of GCM: portable code
// without tables (integer products with holes stand in for carry-less ones), or
// PCLMULQDQ where ChosenCryptoPaths().pclmul holds.
#ifndef DIVOVIVAZEZO_CRYPTO_GHASH_H
#define DIVOVIVAZEZO_CRYPTO_GHASH_H

#include <cstddef>
#include <cstdint>

#include "crypto/GhashField.h"

namespace divovivazezo::crypto {

class Ghash {
public:
    // The hash key H (16 bytes); the path is chosen now and kept.
    explicit Ghash(const unsigned char* hashKey);
    // H and the running value are secrets: wiped.
    ~Ghash();
    Ghash(const Ghash&) = delete;
    Ghash& operator=(const Ghash&) = delete;

    // Hashes the bytes, the last partial block padded with zeros: GCM pads the
    // additional data and the cipher text each on its own.
    void Update(const unsigned char* bytes, std::size_t count);

    // Hashes the lengths block (bit counts of the additional data and the cipher
    // text) and writes the 16 bytes of the result.
    void Finish(std::uint64_t aadBytes, std::uint64_t textBytes, unsigned char* out);

private:
    void Blocks(const unsigned char* blocks, std::size_t count);

    GhashBlock key_;
    GhashBlock value_;
    bool hardware_;
};

// The products of GHASH over whole blocks: value = (value ^ block) * key for each.
void GhashPortableBlocks(GhashBlock& value, const GhashBlock& key, const unsigned char* blocks,
                         std::size_t count);
// On PCLMULQDQ; on builds without the x86-64 paths it does nothing.
void GhashPclmulBlocks(GhashBlock& value, const GhashBlock& key, const unsigned char* blocks,
                       std::size_t count);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_GHASH_H
