#include "crypto/Ghash.h"
#include "crypto/X86Paths.h"

#if DIVOVIVAZEZO_X86_PATHS

#include <immintrin.h>

// Only this file uses the carry-less multiplication (and SSSE3's byte shuffle):
// the library as a whole runs on any x86-64 processor.
#define DIVOVIVAZEZO_PCLMUL_TARGET __attribute__((target("pclmul,ssse3")))

namespace divovivazezo::crypto {

namespace {

DIVOVIVAZEZO_PCLMUL_TARGET inline std::uint64_t LowLane(__m128i v) {
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v));
}

DIVOVIVAZEZO_PCLMUL_TARGET inline std::uint64_t HighLane(__m128i v) {
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}

}  // namespace

DIVOVIVAZEZO_PCLMUL_TARGET void GhashPclmulBlocks(GhashBlock& value, const GhashBlock& key,
                                                  const unsigned char* blocks, std::size_t count) {
    // The block's bytes reversed: the big-endian integer, high word in the high lane.
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i h = _mm_set_epi64x(static_cast<long long>(key.high), static_cast<long long>(key.low));
    __m128i y = _mm_set_epi64x(static_cast<long long>(value.high), static_cast<long long>(value.low));
    for (std::size_t b = 0; b < count; ++b, blocks += 16) {
        y = _mm_xor_si128(
            y, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks)), reverse));
        const __m128i low = _mm_clmulepi64_si128(y, h, 0x00);
        const __m128i high = _mm_clmulepi64_si128(y, h, 0x11);
        const __m128i middle =
            _mm_xor_si128(_mm_clmulepi64_si128(y, h, 0x01), _mm_clmulepi64_si128(y, h, 0x10));
        const GhashBlock reduced = ReduceCarrylessProduct(HighLane(high), LowLane(high) ^ HighLane(middle),
                                                          HighLane(low) ^ LowLane(middle), LowLane(low));
        y = _mm_set_epi64x(static_cast<long long>(reduced.high), static_cast<long long>(reduced.low));
    }
    value = {HighLane(y), LowLane(y)};
}

}  // namespace divovivazezo::crypto

#else  // !DIVOVIVAZEZO_X86_PATHS: never chosen on this build.

namespace divovivazezo::crypto {

void GhashPclmulBlocks(GhashBlock&, const GhashBlock&, const unsigned char*, std::size_t) {}

}  // namespace divovivazezo::crypto

#endif
