#include "AesEncrypt.h"

#include <algorithm>
#include <cstring>

#include "AesTables.h"
#include "ByteOrder.h"

namespace {

using aes_tables::kDecrypt;
using aes_tables::kEncrypt;
using aes_tables::kInverseSbox;
using aes_tables::kKeyConversion;
using aes_tables::kRoundConstants;
using aes_tables::kSbox;

bool IsSupportedLength(int bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

inline std::uint32_t Byte(std::uint32_t word, int index) { return (word >> (8 * index)) & 0xff; }

std::uint32_t SubWord(std::uint32_t w) {
    return (std::uint32_t{kSbox[Byte(w, 3)]} << 24) | (std::uint32_t{kSbox[Byte(w, 2)]} << 16) |
           (std::uint32_t{kSbox[Byte(w, 1)]} << 8) | kSbox[Byte(w, 0)];
}

std::uint32_t RotWord(std::uint32_t w) { return (w << 8) | (w >> 24); }

std::uint32_t InvMixColumn(std::uint32_t w) {
    return kKeyConversion[0][Byte(w, 3)] ^ kKeyConversion[1][Byte(w, 2)] ^ kKeyConversion[2][Byte(w, 1)] ^
           kKeyConversion[3][Byte(w, 0)];
}

// One full round of either direction on the word at position `i`: `tables` and the
// three column offsets select the direction.
inline std::uint32_t RoundWord(const aes_tables::WordTables& tables, std::uint32_t w0, std::uint32_t w1,
                               std::uint32_t w2, std::uint32_t w3, std::uint32_t roundKey) {
    return tables[0][Byte(w0, 3)] ^ tables[1][Byte(w1, 2)] ^ tables[2][Byte(w2, 1)] ^ tables[3][Byte(w3, 0)] ^
           roundKey;
}

// The last round: substitution and row shift without column mixing.
inline void StoreLastRoundWord(unsigned char* out, const aes_tables::ByteTable& sbox, std::uint32_t w0,
                               std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t roundKey) {
    out[0] = static_cast<unsigned char>(sbox[Byte(w0, 3)] ^ Byte(roundKey, 3));
    out[1] = static_cast<unsigned char>(sbox[Byte(w1, 2)] ^ Byte(roundKey, 2));
    out[2] = static_cast<unsigned char>(sbox[Byte(w2, 1)] ^ Byte(roundKey, 1));
    out[3] = static_cast<unsigned char>(sbox[Byte(w3, 0)] ^ Byte(roundKey, 0));
}

inline void XorBytes(unsigned char* target, const unsigned char* other, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) target[i] = static_cast<unsigned char>(target[i] ^ other[i]);
}

}  // namespace

AesEncrypt::AesEncrypt()
    : keyInitialized(false),
      encryptRoundKeys(),
      decryptRoundKeys(),
      keyLength(0),
      blockSize(0),
      rounds(0),
      initialChain(),
      chain(),
      keyWords(),
      nextState(),
      state() {}

AesEncrypt::~AesEncrypt() = default;

void AesEncrypt::MakeKey(const unsigned char* key, const unsigned char* iv, int keyBytes, int blockBytes) {
    if (key == nullptr || iv == nullptr || !IsSupportedLength(keyBytes) || !IsSupportedLength(blockBytes)) return;

    keyLength = keyBytes;
    blockSize = blockBytes;
    std::memcpy(initialChain, iv, static_cast<std::size_t>(blockSize));
    std::memcpy(chain, iv, static_cast<std::size_t>(blockSize));

    const int nk = keyLength / 4;
    const int nb = blockSize / 4;
    rounds = std::max(nk, nb) + 6;
    for (int r = 0; r <= rounds; ++r) {
        std::fill_n(encryptRoundKeys[r], nb, 0u);
        std::fill_n(decryptRoundKeys[r], nb, 0u);
    }

    for (int i = 0; i < nk; ++i) keyWords[i] = LoadBigEndian32(key + 4 * i);

    const int scheduleWords = (rounds + 1) * nb;
    int handedOut = 0;
    const auto handOut = [&]() {
        for (int i = 0; i < nk && handedOut < scheduleWords; ++i, ++handedOut) {
            encryptRoundKeys[handedOut / nb][handedOut % nb] = keyWords[i];
            decryptRoundKeys[rounds - handedOut / nb][handedOut % nb] = keyWords[i];
        }
    };
    handOut();
    int group = 0;
    while (handedOut < scheduleWords) {
        keyWords[0] ^= SubWord(RotWord(keyWords[nk - 1])) ^ (std::uint32_t{kRoundConstants[group++]} << 24);
        if (nk == 8) {
            for (int i = 1; i < 4; ++i) keyWords[i] ^= keyWords[i - 1];
            keyWords[4] ^= SubWord(keyWords[3]);
            for (int i = 5; i < 8; ++i) keyWords[i] ^= keyWords[i - 1];
        } else {
            for (int i = 1; i < nk; ++i) keyWords[i] ^= keyWords[i - 1];
        }
        handOut();
    }

    for (int r = 1; r < rounds; ++r) {
        for (int i = 0; i < nb; ++i) decryptRoundKeys[r][i] = InvMixColumn(decryptRoundKeys[r][i]);
    }
    keyInitialized = true;
}

void AesEncrypt::EncryptBlock(const unsigned char* in, unsigned char* out) {
    if (!keyInitialized) return;
    if (blockSize == 16) {
        EncryptBlock16(in, out);
    } else {
        EncryptBlockWide(in, out);
    }
}

void AesEncrypt::DecryptBlock(const unsigned char* in, unsigned char* out) {
    if (!keyInitialized) return;
    if (blockSize == 16) {
        DecryptBlock16(in, out);
    } else {
        DecryptBlockWide(in, out);
    }
}

void AesEncrypt::EncryptBlock16(const unsigned char* in, unsigned char* out) const {
    const std::uint32_t(*rk)[kMaxWords] = encryptRoundKeys;
    std::uint32_t s0 = LoadBigEndian32(in) ^ rk[0][0];
    std::uint32_t s1 = LoadBigEndian32(in + 4) ^ rk[0][1];
    std::uint32_t s2 = LoadBigEndian32(in + 8) ^ rk[0][2];
    std::uint32_t s3 = LoadBigEndian32(in + 12) ^ rk[0][3];
    for (int r = 1; r < rounds; ++r) {
        const std::uint32_t t0 = RoundWord(kEncrypt, s0, s1, s2, s3, rk[r][0]);
        const std::uint32_t t1 = RoundWord(kEncrypt, s1, s2, s3, s0, rk[r][1]);
        const std::uint32_t t2 = RoundWord(kEncrypt, s2, s3, s0, s1, rk[r][2]);
        const std::uint32_t t3 = RoundWord(kEncrypt, s3, s0, s1, s2, rk[r][3]);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const std::uint32_t* last = rk[rounds];
    StoreLastRoundWord(out, kSbox, s0, s1, s2, s3, last[0]);
    StoreLastRoundWord(out + 4, kSbox, s1, s2, s3, s0, last[1]);
    StoreLastRoundWord(out + 8, kSbox, s2, s3, s0, s1, last[2]);
    StoreLastRoundWord(out + 12, kSbox, s3, s0, s1, s2, last[3]);
}

void AesEncrypt::DecryptBlock16(const unsigned char* in, unsigned char* out) const {
    const std::uint32_t(*rk)[kMaxWords] = decryptRoundKeys;
    std::uint32_t s0 = LoadBigEndian32(in) ^ rk[0][0];
    std::uint32_t s1 = LoadBigEndian32(in + 4) ^ rk[0][1];
    std::uint32_t s2 = LoadBigEndian32(in + 8) ^ rk[0][2];
    std::uint32_t s3 = LoadBigEndian32(in + 12) ^ rk[0][3];
    for (int r = 1; r < rounds; ++r) {
        const std::uint32_t t0 = RoundWord(kDecrypt, s0, s3, s2, s1, rk[r][0]);
        const std::uint32_t t1 = RoundWord(kDecrypt, s1, s0, s3, s2, rk[r][1]);
        const std::uint32_t t2 = RoundWord(kDecrypt, s2, s1, s0, s3, rk[r][2]);
        const std::uint32_t t3 = RoundWord(kDecrypt, s3, s2, s1, s0, rk[r][3]);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const std::uint32_t* last = rk[rounds];
    StoreLastRoundWord(out, kInverseSbox, s0, s3, s2, s1, last[0]);
    StoreLastRoundWord(out + 4, kInverseSbox, s1, s0, s3, s2, last[1]);
    StoreLastRoundWord(out + 8, kInverseSbox, s2, s1, s0, s3, last[2]);
    StoreLastRoundWord(out + 12, kInverseSbox, s3, s2, s1, s0, last[3]);
}

namespace {

// Runs the rounds of the general path over `state`, using `nextState` for the
// round being built; `offsets` are the row shifts of this direction.
void WideRounds(const aes_tables::WordTables& tables, const aes_tables::ByteTable& sbox,
                const std::uint32_t (*roundKeys)[8], int rounds, int nb, const int (&offsets)[3],
                const unsigned char* in, unsigned char* out, std::uint32_t* state, std::uint32_t* nextState) {
    for (int i = 0; i < nb; ++i) state[i] = LoadBigEndian32(in + 4 * i) ^ roundKeys[0][i];
    for (int r = 1; r < rounds; ++r) {
        for (int i = 0; i < nb; ++i) {
            nextState[i] = RoundWord(tables, state[i], state[(i + offsets[0]) % nb], state[(i + offsets[1]) % nb],
                                     state[(i + offsets[2]) % nb], roundKeys[r][i]);
        }
        std::copy_n(nextState, nb, state);
    }
    for (int i = 0; i < nb; ++i) {
        StoreLastRoundWord(out + 4 * i, sbox, state[i], state[(i + offsets[0]) % nb], state[(i + offsets[1]) % nb],
                           state[(i + offsets[2]) % nb], roundKeys[rounds][i]);
    }
}

const int (&EncryptOffsets(int nb))[3] { return aes_tables::kShiftOffsets[nb == 8 ? 2 : nb == 6 ? 1 : 0]; }

}  // namespace

void AesEncrypt::EncryptBlockWide(const unsigned char* in, unsigned char* out) {
    const int nb = blockSize / 4;
    WideRounds(kEncrypt, kSbox, encryptRoundKeys, rounds, nb, EncryptOffsets(nb), in, out, state, nextState);
}

void AesEncrypt::DecryptBlockWide(const unsigned char* in, unsigned char* out) {
    const int nb = blockSize / 4;
    const int(&forward)[3] = EncryptOffsets(nb);
    const int inverse[3] = {nb - forward[0], nb - forward[1], nb - forward[2]};
    WideRounds(kDecrypt, kInverseSbox, decryptRoundKeys, rounds, nb, inverse, in, out, state, nextState);
}

void AesEncrypt::Encrypt(const unsigned char* in, unsigned char* out, std::size_t count, int mode) {
    if (!keyInitialized || in == nullptr || out == nullptr || count == 0) return;
    const std::size_t bytes = static_cast<std::size_t>(blockSize);
    if (count % bytes != 0) return;
    for (std::size_t blocks = count / bytes; blocks > 0; --blocks, in += bytes, out += bytes) {
        switch (mode) {
            case CBC:
                XorBytes(chain, in, bytes);
                EncryptBlock(chain, out);
                std::memcpy(chain, out, bytes);
                break;
            case CFB:
                EncryptBlock(chain, out);
                XorBytes(out, in, bytes);
                std::memcpy(chain, out, bytes);
                break;
            default:
                EncryptBlock(in, out);
                break;
        }
    }
}

void AesEncrypt::Decrypt(const unsigned char* in, unsigned char* out, std::size_t count, int mode) {
    if (!keyInitialized || in == nullptr || out == nullptr || count == 0) return;
    const std::size_t bytes = static_cast<std::size_t>(blockSize);
    if (count % bytes != 0) return;
    for (std::size_t blocks = count / bytes; blocks > 0; --blocks, in += bytes, out += bytes) {
        switch (mode) {
            case CBC:
                DecryptBlock(in, out);
                XorBytes(out, chain, bytes);
                std::memcpy(chain, in, bytes);
                break;
            case CFB:
                EncryptBlock(chain, out);
                XorBytes(out, in, bytes);
                std::memcpy(chain, in, bytes);
                break;
            default:
                DecryptBlock(in, out);
                break;
        }
    }
}

void AesEncrypt::XorBlock(unsigned char* target, const unsigned char* other) const {
    if (!keyInitialized || target == nullptr || other == nullptr) return;
    XorBytes(target, other, static_cast<std::size_t>(blockSize));
}
