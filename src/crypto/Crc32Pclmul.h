// CRC-32 folded with the carry-less multiplication (PCLMULQDQ) of x86-64
// processors. Called only where ChosenCryptoPaths().pclmul holds; on builds
// without the x86-64 paths it folds nothing.
#ifndef DIVOVIVAZEZO_CRYPTO_CRC32PCLMUL_H
#define DIVOVIVAZEZO_CRYPTO_CRC32PCLMUL_H

#include <cstddef>
#include <cstdint>

namespace divovivazezo::crypto {

// Bytes that one call folds at the least.
inline constexpr std::size_t kCrc32FoldMinimum = 64;

// Folds the first count / 16 * 16 bytes (count >= kCrc32FoldMinimum), continuing
// the CRC register `state` (not inverted), into 16 bytes whose CRC from a zero
// register is the register after those bytes. Returns how many bytes it folded.
std::size_t Crc32PclmulFold(std::uint32_t state, const unsigned char* bytes, std::size_t count,
                            unsigned char folded[16]);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_CRC32PCLMUL_H
