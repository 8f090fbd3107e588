// Random bytes from the operating system's generator: getrandom on Linux,
// BCryptGenRandom on Windows, getentropy elsewhere. For keys and for every
// sealing's ephemeral key; never the C library's rand().
#ifndef DIVOVIVAZEZO_CRYPTO_OSRANDOM_H
#define DIVOVIVAZEZO_CRYPTO_OSRANDOM_H

#include <cstddef>

namespace divovivazezo::crypto {

// Fills `count` bytes; false, with the bytes wiped, when the system gives none.
bool FillWithOsRandom(unsigned char* bytes, std::size_t count);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_OSRANDOM_H
