#include "crypto/AesNi.h"

#include "crypto/X86Paths.h"

#if DIVOVIVAZEZO_X86_PATHS

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "crypto/AesEncrypt.h"

// Only these functions use the AES instructions: the library as a whole is built
// for the baseline instruction set and runs on any x86-64 processor.
#define DIVOVIVAZEZO_AES_TARGET __attribute__((target("aes,sse2")))

namespace divovivazezo::crypto {

namespace {

constexpr std::size_t kBlock = 16;

DIVOVIVAZEZO_AES_TARGET inline __m128i Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

DIVOVIVAZEZO_AES_TARGET inline void Store(unsigned char* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// SubWord of a key schedule word (bytes in memory order, little-endian): the
// instruction substitutes the bytes of its second word into its first.
DIVOVIVAZEZO_AES_TARGET inline std::uint32_t SubWord(std::uint32_t w) {
    const __m128i assisted = _mm_aeskeygenassist_si128(_mm_set_epi32(0, 0, static_cast<int>(w), 0), 0);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(assisted));
}

// RotWord moves the first byte in memory order to the end.
inline std::uint32_t RotWord(std::uint32_t w) { return (w >> 8) | (w << 24); }

// Round keys loaded once per call, so that the loops keep them in registers.
template <int Rounds>
struct RoundKeys {
    __m128i k[Rounds + 1];
};

template <int Rounds>
DIVOVIVAZEZO_AES_TARGET inline RoundKeys<Rounds> LoadKeys(const unsigned char (*keys)[16]) {
    RoundKeys<Rounds> loaded;
    for (int r = 0; r <= Rounds; ++r) loaded.k[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[r]));
    return loaded;
}

// Ways blocks at once: the instructions of one block depend on each other, those
// of different blocks do not, so interleaving keeps the AES units busy.
template <int Rounds, int Ways>
DIVOVIVAZEZO_AES_TARGET inline void EncryptWays(const RoundKeys<Rounds>& keys, __m128i (&x)[Ways]) {
    for (int i = 0; i < Ways; ++i) x[i] = _mm_xor_si128(x[i], keys.k[0]);
    for (int r = 1; r < Rounds; ++r) {
        for (int i = 0; i < Ways; ++i) x[i] = _mm_aesenc_si128(x[i], keys.k[r]);
    }
    for (int i = 0; i < Ways; ++i) x[i] = _mm_aesenclast_si128(x[i], keys.k[Rounds]);
}

template <int Rounds, int Ways>
DIVOVIVAZEZO_AES_TARGET inline void DecryptWays(const RoundKeys<Rounds>& keys, __m128i (&x)[Ways]) {
    for (int i = 0; i < Ways; ++i) x[i] = _mm_xor_si128(x[i], keys.k[0]);
    for (int r = 1; r < Rounds; ++r) {
        for (int i = 0; i < Ways; ++i) x[i] = _mm_aesdec_si128(x[i], keys.k[r]);
    }
    for (int i = 0; i < Ways; ++i) x[i] = _mm_aesdeclast_si128(x[i], keys.k[Rounds]);
}

template <int Rounds>
DIVOVIVAZEZO_AES_TARGET inline __m128i EncryptOne(const RoundKeys<Rounds>& keys, __m128i block) {
    __m128i x[1] = {block};
    EncryptWays<Rounds, 1>(keys, x);
    return x[0];
}

// ECB both ways: Ways blocks at a time, as long as that many are left.
template <int Rounds, int Ways, bool Encrypting>
DIVOVIVAZEZO_AES_TARGET inline void EcbGroups(const RoundKeys<Rounds>& keys, const unsigned char*& in,
                                              unsigned char*& out, std::size_t& blocks) {
    for (; blocks >= Ways; blocks -= Ways, in += Ways * kBlock, out += Ways * kBlock) {
        __m128i x[Ways];
        for (int i = 0; i < Ways; ++i) x[i] = Load(in + i * kBlock);
        if (Encrypting) {
            EncryptWays<Rounds, Ways>(keys, x);
        } else {
            DecryptWays<Rounds, Ways>(keys, x);
        }
        for (int i = 0; i < Ways; ++i) Store(out + i * kBlock, x[i]);
    }
}

// CBC deciphering: each plain block is D(C[i]) ^ C[i-1], so the blocks are
// independent. `chain` is C[-1] and ends as the last cipher block.
template <int Rounds, int Ways>
DIVOVIVAZEZO_AES_TARGET inline void CbcDecryptGroups(const RoundKeys<Rounds>& keys, __m128i& chain,
                                                     const unsigned char*& in, unsigned char*& out,
                                                     std::size_t& blocks) {
    for (; blocks >= Ways; blocks -= Ways, in += Ways * kBlock, out += Ways * kBlock) {
        __m128i x[Ways];
        for (int i = 0; i < Ways; ++i) x[i] = Load(in + i * kBlock);
        DecryptWays<Rounds, Ways>(keys, x);
        // The cipher blocks are read again rather than kept in registers, last
        // to first, so that each is read before a write into one buffer replaces it.
        const __m128i nextChain = Load(in + (Ways - 1) * kBlock);
        for (int i = Ways - 1; i > 0; --i)
            Store(out + i * kBlock, _mm_xor_si128(x[i], Load(in + (i - 1) * kBlock)));
        Store(out, _mm_xor_si128(x[0], chain));
        chain = nextChain;
    }
}

// CFB deciphering: each plain block is E(C[i-1]) ^ C[i], also independent.
template <int Rounds, int Ways>
DIVOVIVAZEZO_AES_TARGET inline void CfbDecryptGroups(const RoundKeys<Rounds>& keys, __m128i& chain,
                                                     const unsigned char*& in, unsigned char*& out,
                                                     std::size_t& blocks) {
    for (; blocks >= Ways; blocks -= Ways, in += Ways * kBlock, out += Ways * kBlock) {
        __m128i cipher[Ways];
        __m128i x[Ways];
        for (int i = 0; i < Ways; ++i) cipher[i] = Load(in + i * kBlock);
        x[0] = chain;
        for (int i = 1; i < Ways; ++i) x[i] = cipher[i - 1];
        EncryptWays<Rounds, Ways>(keys, x);
        for (int i = 0; i < Ways; ++i) Store(out + i * kBlock, _mm_xor_si128(x[i], cipher[i]));
        chain = cipher[Ways - 1];
    }
}

template <int Rounds>
DIVOVIVAZEZO_AES_TARGET void Encrypt(const AesNiKeys& schedule, int mode, unsigned char* chainBytes,
                                     const unsigned char* in, unsigned char* out, std::size_t blocks) {
    const RoundKeys<Rounds> keys = LoadKeys<Rounds>(schedule.encrypt);
    if (mode != AesEncrypt::CBC && mode != AesEncrypt::CFB) {
        EcbGroups<Rounds, 8, true>(keys, in, out, blocks);
        EcbGroups<Rounds, 1, true>(keys, in, out, blocks);
        return;
    }
    // Each block needs the cipher block before it: one block at a time.
    __m128i chain = Load(chainBytes);
    for (; blocks > 0; --blocks, in += kBlock, out += kBlock) {
        if (mode == AesEncrypt::CBC) {
            chain = EncryptOne<Rounds>(keys, _mm_xor_si128(Load(in), chain));
        } else {
            chain = _mm_xor_si128(EncryptOne<Rounds>(keys, chain), Load(in));
        }
        Store(out, chain);
    }
    Store(chainBytes, chain);
}

template <int Rounds>
DIVOVIVAZEZO_AES_TARGET void Decrypt(const AesNiKeys& schedule, int mode, unsigned char* chainBytes,
                                     const unsigned char* in, unsigned char* out, std::size_t blocks) {
    if (mode == AesEncrypt::CFB) {
        const RoundKeys<Rounds> keys = LoadKeys<Rounds>(schedule.encrypt);
        __m128i chain = Load(chainBytes);
        CfbDecryptGroups<Rounds, 8>(keys, chain, in, out, blocks);
        CfbDecryptGroups<Rounds, 4>(keys, chain, in, out, blocks);
        CfbDecryptGroups<Rounds, 1>(keys, chain, in, out, blocks);
        Store(chainBytes, chain);
        return;
    }
    const RoundKeys<Rounds> keys = LoadKeys<Rounds>(schedule.decrypt);
    if (mode != AesEncrypt::CBC) {
        EcbGroups<Rounds, 8, false>(keys, in, out, blocks);
        EcbGroups<Rounds, 1, false>(keys, in, out, blocks);
        return;
    }
    __m128i chain = Load(chainBytes);
    CbcDecryptGroups<Rounds, 12>(keys, chain, in, out, blocks);
    CbcDecryptGroups<Rounds, 8>(keys, chain, in, out, blocks);
    CbcDecryptGroups<Rounds, 4>(keys, chain, in, out, blocks);
    CbcDecryptGroups<Rounds, 1>(keys, chain, in, out, blocks);
    Store(chainBytes, chain);
}

}  // namespace

// FIPS 197 section 5.2 word by word, the same loop for every key size, with the
// instruction's S-box instead of a table: no step depends on the key's value.
DIVOVIVAZEZO_AES_TARGET void AesNiExpandKey(const unsigned char* key, int keyBytes, AesNiKeys* keys) {
    static constexpr std::uint32_t kRoundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10,
                                                          0x20, 0x40, 0x80, 0x1b, 0x36};
    const int nk = keyBytes / 4;
    const int rounds = nk + 6;
    const int words = 4 * (rounds + 1);
    std::uint32_t w[60];
    std::memcpy(w, key, static_cast<std::size_t>(keyBytes));
    for (int i = nk; i < words; ++i) {
        std::uint32_t t = w[i - 1];
        if (i % nk == 0) {
            t = RotWord(SubWord(t)) ^ kRoundConstants[i / nk - 1];
        } else if (nk == 8 && i % nk == 4) {
            t = SubWord(t);
        }
        w[i] = w[i - nk] ^ t;
    }
    std::memcpy(keys->encrypt, w, static_cast<std::size_t>(words) * 4);
    keys->rounds = rounds;

    const auto encryptKey = [keys](int r) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(keys->encrypt[r]));
    };
    auto* decrypt = reinterpret_cast<__m128i*>(keys->decrypt);
    _mm_store_si128(decrypt, encryptKey(rounds));
    for (int r = 1; r < rounds; ++r) _mm_store_si128(decrypt + r, _mm_aesimc_si128(encryptKey(rounds - r)));
    _mm_store_si128(decrypt + rounds, encryptKey(0));
}

void AesNiEncrypt(const AesNiKeys& keys, int mode, unsigned char* chain, const unsigned char* in,
                  unsigned char* out, std::size_t blocks) {
    if (keys.rounds == 10) {
        Encrypt<10>(keys, mode, chain, in, out, blocks);
    } else if (keys.rounds == 12) {
        Encrypt<12>(keys, mode, chain, in, out, blocks);
    } else {
        Encrypt<14>(keys, mode, chain, in, out, blocks);
    }
}

void AesNiDecrypt(const AesNiKeys& keys, int mode, unsigned char* chain, const unsigned char* in,
                  unsigned char* out, std::size_t blocks) {
    if (keys.rounds == 10) {
        Decrypt<10>(keys, mode, chain, in, out, blocks);
    } else if (keys.rounds == 12) {
        Decrypt<12>(keys, mode, chain, in, out, blocks);
    } else {
        Decrypt<14>(keys, mode, chain, in, out, blocks);
    }
}

}  // namespace divovivazezo::crypto

#else  // !DIVOVIVAZEZO_X86_PATHS: never chosen on this build.

namespace divovivazezo::crypto {

void AesNiExpandKey(const unsigned char*, int, AesNiKeys*) {}
void AesNiEncrypt(const AesNiKeys&, int, unsigned char*, const unsigned char*, unsigned char*, std::size_t) {}
void AesNiDecrypt(const AesNiKeys&, int, unsigned char*, const unsigned char*, unsigned char*, std::size_t) {}

}  // namespace divovivazezo::crypto

#endif
