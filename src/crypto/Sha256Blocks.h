// SHA-256's block function on raw words, for the incremental digest that HMAC
// needs (Sha256Stream); Sha256 itself digests whole messages.
#ifndef DIVOVIVAZEZO_CRYPTO_SHA256BLOCKS_H
#define DIVOVIVAZEZO_CRYPTO_SHA256BLOCKS_H

#include <cstddef>
#include <cstdint>

namespace divovivazezo::crypto {

// H(0) of FIPS 180-4 section 5.3.3: 8 words.
const std::uint32_t* Sha256InitialHash();

// Adds `count` 64-byte blocks into state[0..7], on the SHA extensions when
// `hardware` (which the caller takes from ChosenCryptoPaths().shaNi).
void Sha256CompressBlocks(bool hardware, std::uint32_t* state, const unsigned char* blocks,
                          std::size_t count);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_SHA256BLOCKS_H
