// Multiplication in GCM's field GF(2^128) (NIST SP 800-38D), shared by the
// portable GHASH and the one on PCLMULQDQ. A block is held as the big-endian
// 128-bit integer of its 16 bytes, so that the coefficient of x^i sits at bit
// 127 - i: GCM's bit order, reflected. The carry-less product of two such
// integers is then the reflected product shifted right by one bit.
#ifndef DIVOVIVAZEZO_CRYPTO_GHASHFIELD_H
#define DIVOVIVAZEZO_CRYPTO_GHASHFIELD_H

#include <cstdint>

namespace divovivazezo::crypto {

struct GhashBlock {
    std::uint64_t high;  // bytes 0 to 7
    std::uint64_t low;   // bytes 8 to 15
};

// The field product from the carry-less product p3:p2:p1:p0 (p3 most
// significant) of two blocks: shifted left by one bit to undo the reflection,
// then reduced modulo x^128 + x^7 + x^2 + x + 1, whose high-degree terms lie in
// the low words. Shifts and exclusive ors only.
inline GhashBlock ReduceCarrylessProduct(std::uint64_t p3, std::uint64_t p2, std::uint64_t p1,
                                         std::uint64_t p0) {
    p3 = (p3 << 1) | (p2 >> 63);
    p2 = (p2 << 1) | (p1 >> 63);
    p1 = (p1 << 1) | (p0 >> 63);
    p0 <<= 1;
    // x^k = x^(k-128) (1 + x + x^2 + x^7): each bit of a low word reappears 128,
    // 127, 126 and 121 places higher. First p0 into p2:p1, then p1 into p3:p2.
    p2 ^= p0 ^ (p0 >> 1) ^ (p0 >> 2) ^ (p0 >> 7);
    p1 ^= (p0 << 63) ^ (p0 << 62) ^ (p0 << 57);
    p3 ^= p1 ^ (p1 >> 1) ^ (p1 >> 2) ^ (p1 >> 7);
    p2 ^= (p1 << 63) ^ (p1 << 62) ^ (p1 << 57);
    return {p3, p2};
}

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_GHASHFIELD_H
