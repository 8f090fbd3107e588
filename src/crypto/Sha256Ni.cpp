#include "crypto/Sha256Ni.h"

#include "crypto/Sha256Constants.h"
#include "crypto/X86Paths.h"

#if DIVOVIVAZEZO_X86_PATHS

#include <immintrin.h>

// Only this file uses the SHA extensions (and the SSSE3 and SSE4.1 shuffles that
// go with them): the library as a whole runs on any x86-64 processor.
#define DIVOVIVAZEZO_SHA_TARGET __attribute__((target("sha,sse4.1")))

namespace divovivazezo::crypto {

namespace {

// Four big-endian message words of the block, as 32-bit lanes.
DIVOVIVAZEZO_SHA_TARGET inline __m128i LoadWords(const unsigned char* p) {
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), byteSwap);
}

// Four rounds on the state halves ABEF and CDGH with message words w[t..t+3].
DIVOVIVAZEZO_SHA_TARGET inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i words, int t) {
    __m128i sum = _mm_add_epi32(
        words, _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants.data() + t)));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, sum);
    sum = _mm_shuffle_epi32(sum, 0x0e);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, sum);
}

// W[t..t+3] from the four vectors before it: W[t-16..t-13] (a), W[t-12..t-9]
// (b), W[t-8..t-5] (c) and W[t-4..t-1] (d).
DIVOVIVAZEZO_SHA_TARGET inline __m128i NextWords(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(a, b), _mm_alignr_epi8(d, c, 4));
    return _mm_sha256msg2_epu32(partial, d);
}

}  // namespace

DIVOVIVAZEZO_SHA_TARGET void Sha256NiCompress(std::uint32_t* state, const unsigned char* data,
                                              std::size_t blocks) {
    // H0..H3 and H4..H7 as the instructions hold them: A, B, E, F and C, D, G, H.
    const __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xb1);
    const __m128i efgh =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1b);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w0 = LoadWords(data);
        FourRounds(abef, cdgh, w0, 0);
        __m128i w1 = LoadWords(data + 16);
        FourRounds(abef, cdgh, w1, 4);
        __m128i w2 = LoadWords(data + 32);
        FourRounds(abef, cdgh, w2, 8);
        __m128i w3 = LoadWords(data + 48);
        FourRounds(abef, cdgh, w3, 12);
        for (int t = 16; t < 64; t += 16) {
            w0 = NextWords(w0, w1, w2, w3);
            FourRounds(abef, cdgh, w0, t);
            w1 = NextWords(w1, w2, w3, w0);
            FourRounds(abef, cdgh, w1, t + 4);
            w2 = NextWords(w2, w3, w0, w1);
            FourRounds(abef, cdgh, w2, t + 8);
            w3 = NextWords(w3, w0, w1, w2);
            FourRounds(abef, cdgh, w3, t + 12);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xf0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

}  // namespace divovivazezo::crypto

#else  // !DIVOVIVAZEZO_X86_PATHS: never chosen on this build.

namespace divovivazezo::crypto {

void Sha256NiCompress(std::uint32_t*, const unsigned char*, std::size_t) {}

}  // namespace divovivazezo::crypto

#endif
