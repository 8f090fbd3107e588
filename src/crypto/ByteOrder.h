// Big-endian 32-bit words over byte arrays of any alignment.
#ifndef DIVOVIVAZEZO_CRYPTO_BYTEORDER_H
#define DIVOVIVAZEZO_CRYPTO_BYTEORDER_H

#include <cstdint>

namespace divovivazezo::crypto {

inline std::uint32_t LoadBigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

inline void StoreBigEndian32(unsigned char* p, std::uint32_t word) {
    p[0] = static_cast<unsigned char>(word >> 24);
    p[1] = static_cast<unsigned char>(word >> 16);
    p[2] = static_cast<unsigned char>(word >> 8);
    p[3] = static_cast<unsigned char>(word);
}

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_BYTEORDER_H
