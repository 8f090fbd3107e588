// SHA-256's block function on the SHA extensions of x86-64 processors. Called
// only where ChosenCryptoPaths().shaNi holds; on builds without the x86-64 paths
// it does nothing.
#ifndef DIVOVIVAZEZO_CRYPTO_SHA256NI_H
#define DIVOVIVAZEZO_CRYPTO_SHA256NI_H

#include <cstddef>
#include <cstdint>

namespace divovivazezo::crypto {

// Adds `blocks` 64-byte blocks into the hash value state[0..7] (H0 to H7).
void Sha256NiCompress(std::uint32_t* state, const unsigned char* data, std::size_t blocks);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_SHA256NI_H
