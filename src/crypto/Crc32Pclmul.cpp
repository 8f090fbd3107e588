#include "crypto/Crc32Pclmul.h"

#include "crypto/X86Paths.h"

#if DIVOVIVAZEZO_X86_PATHS

#include <immintrin.h>

// Only these functions use the carry-less multiplication: the library as a whole
// is built for the baseline instruction set and runs on any x86-64 processor.
#define DIVOVIVAZEZO_PCLMUL_TARGET __attribute__((target("pclmul,sse2")))

namespace divovivazezo::crypto {

namespace {

// Polynomials over GF(2) as the reflected CRC holds them. Sixteen bytes loaded
// into a register are a polynomial of degree 127 whose first byte's lowest bit is
// the x^127 coefficient: its low half A1 stands for A1 x^64, its high half A0 for
// A0. Moving the register D bits further towards the end of the message
// (multiplying by x^D) keeps it equal modulo the CRC polynomial P when each half
// is multiplied by x^D mod P instead, which makes two products of 64 by 32 bits,
// 96 bits wide, and their sum is still 128 bits.
//
// A constant K = x^E mod P is written with its x^0 coefficient at bit 32 and x^32
// (never set) at bit 0; the carry-less product of a half (x^63 at bit 0) and that
// constant then stands, read as a 128-bit register, for half * K * x^32. So the
// low half takes x^(D + 64 - 32) mod P and the high half x^(D - 32) mod P.
constexpr std::uint32_t PowerOfXModP(unsigned exponent) {
    std::uint64_t value = 1;
    for (unsigned i = 0; i < exponent; ++i) {
        value <<= 1;
        if ((value >> 32) & 1) value ^= 0x104C11DB7u;
    }
    return static_cast<std::uint32_t>(value);
}

constexpr std::uint64_t Reflected33(std::uint32_t polynomial) {
    std::uint64_t reflected = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if ((polynomial >> bit) & 1) reflected |= std::uint64_t{1} << (32 - bit);
    }
    return reflected;
}

struct FoldConstants {
    std::uint64_t low;   // for the register's low half: x^(D + 32) mod P
    std::uint64_t high;  // for its high half: x^(D - 32) mod P
};

constexpr FoldConstants FoldBy(unsigned bits) {
    return {Reflected33(PowerOfXModP(bits + 32)), Reflected33(PowerOfXModP(bits - 32))};
}

// Four registers in flight move 512 bits; a register onto the next, 128 bits.
constexpr FoldConstants kFold512 = FoldBy(512);
constexpr FoldConstants kFold128 = FoldBy(128);

DIVOVIVAZEZO_PCLMUL_TARGET inline __m128i Constants(const FoldConstants& k) {
    return _mm_set_epi64x(static_cast<long long>(k.high), static_cast<long long>(k.low));
}

DIVOVIVAZEZO_PCLMUL_TARGET inline __m128i Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x * x^D, brought back to 128 bits, plus the next sixteen bytes.
DIVOVIVAZEZO_PCLMUL_TARGET inline __m128i Fold(__m128i x, __m128i constants, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(x, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

}  // namespace

DIVOVIVAZEZO_PCLMUL_TARGET std::size_t Crc32PclmulFold(std::uint32_t state, const unsigned char* bytes,
                                                       std::size_t count, unsigned char folded[16]) {
    if (count < kCrc32FoldMinimum) return 0;
    // The register's CRC over the message equals a zero register's over the
    // message with the register added to its first four bytes.
    const unsigned char* in = bytes;
    __m128i x0 = _mm_xor_si128(Load(in), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i x1 = Load(in + 16);
    __m128i x2 = Load(in + 32);
    __m128i x3 = Load(in + 48);
    in += 64;
    std::size_t left = count - 64;
    const __m128i by512 = Constants(kFold512);
    for (; left >= 64; left -= 64, in += 64) {
        x0 = Fold(x0, by512, Load(in));
        x1 = Fold(x1, by512, Load(in + 16));
        x2 = Fold(x2, by512, Load(in + 32));
        x3 = Fold(x3, by512, Load(in + 48));
    }
    const __m128i by128 = Constants(kFold128);
    __m128i x = Fold(Fold(Fold(x0, by128, x1), by128, x2), by128, x3);
    for (; left >= 16; left -= 16, in += 16) x = Fold(x, by128, Load(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), x);
    return static_cast<std::size_t>(in - bytes);
}

}  // namespace divovivazezo::crypto

#else

namespace divovivazezo::crypto {

std::size_t Crc32PclmulFold(std::uint32_t, const unsigned char*, std::size_t, unsigned char*) { return 0; }

}  // namespace divovivazezo::crypto

#endif
