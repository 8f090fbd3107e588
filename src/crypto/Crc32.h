// CRC-32 as zlib's crc32 computes it (the reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF), eight bytes at a time in portable code
// (slicing-by-8) and folded 64 bytes at a time with carry-less multiplication
// where ChosenCryptoPaths().pclmul holds.
#ifndef DIVOVIVAZEZO_CRYPTO_CRC32_H
#define DIVOVIVAZEZO_CRYPTO_CRC32_H

#include <cstddef>
#include <cstdint>

namespace divovivazezo::crypto {

// The CRC-32 `crc` of some bytes (0 for none) continued over `count` more:
// Crc32(Crc32(0, A), B) == Crc32(0, A B), as zlib's crc32(crc, bytes, count).
std::uint32_t Crc32(std::uint32_t crc, const unsigned char* bytes, std::size_t count);

// The linear map behind zlib's crc32_combine: for byte strings A and B,
// Crc32(0, A B) == Crc32Shift(Crc32(0, A), size of B) ^ Crc32(0, B). It is
// one-to-one for every count of bytes, and takes time in the count's bits only.
std::uint32_t Crc32Shift(std::uint32_t value, std::size_t bytes);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_CRC32_H
