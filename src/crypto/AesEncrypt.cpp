#include "crypto/AesEncrypt.h"

#include <algorithm>
#include <cstring>

#include "crypto/AesTables.h"
#include "crypto/ByteOrder.h"
#include "crypto/CryptoPaths.h"

namespace divovivazezo::crypto {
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

// One output word of a full round: `tables` selects the direction, and w0 to w3
// are the state words whose bytes 3, 2, 1 and 0 feed it, as that direction's row
// shifts pick them.
inline std::uint32_t RoundWord(const aes_tables::WordTables& tables, std::uint32_t w0, std::uint32_t w1,
                               std::uint32_t w2, std::uint32_t w3, std::uint32_t roundKey) {
    return tables[0][Byte(w0, 3)] ^ tables[1][Byte(w1, 2)] ^ tables[2][Byte(w2, 1)] ^ tables[3][Byte(w3, 0)] ^
           roundKey;
}

// The last round: substitution and row shift without column mixing.
inline std::uint32_t LastRoundWord(const aes_tables::ByteTable& sbox, std::uint32_t w0, std::uint32_t w1,
                                   std::uint32_t w2, std::uint32_t w3, std::uint32_t roundKey) {
    return ((std::uint32_t{sbox[Byte(w0, 3)]} << 24) | (std::uint32_t{sbox[Byte(w1, 2)]} << 16) |
            (std::uint32_t{sbox[Byte(w2, 1)]} << 8) | std::uint32_t{sbox[Byte(w3, 0)]}) ^
           roundKey;
}

using RoundKeys = const std::uint32_t (*)[AesEncrypt::kMaxWords];

// A 16-byte block as its four state words. The block functions and the CBC
// loops below pass it by value, so that the state and the chain stay in
// registers from block to block instead of going through the object's bytes.
struct Words16 {
    std::uint32_t w0, w1, w2, w3;
};

inline Words16 Load16(const unsigned char* p) {
    return {LoadBigEndian32(p), LoadBigEndian32(p + 4), LoadBigEndian32(p + 8), LoadBigEndian32(p + 12)};
}

inline void Store16(unsigned char* p, const Words16& s) {
    StoreBigEndian32(p, s.w0);
    StoreBigEndian32(p + 4, s.w1);
    StoreBigEndian32(p + 8, s.w2);
    StoreBigEndian32(p + 12, s.w3);
}

inline Words16 Xor16(const Words16& a, const Words16& b) {
    return {a.w0 ^ b.w0, a.w1 ^ b.w1, a.w2 ^ b.w2, a.w3 ^ b.w3};
}

inline Words16 EncryptWords16(RoundKeys rk, int rounds, const Words16& in) {
    std::uint32_t s0 = in.w0 ^ rk[0][0];
    std::uint32_t s1 = in.w1 ^ rk[0][1];
    std::uint32_t s2 = in.w2 ^ rk[0][2];
    std::uint32_t s3 = in.w3 ^ rk[0][3];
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
    return {LastRoundWord(kSbox, s0, s1, s2, s3, last[0]), LastRoundWord(kSbox, s1, s2, s3, s0, last[1]),
            LastRoundWord(kSbox, s2, s3, s0, s1, last[2]), LastRoundWord(kSbox, s3, s0, s1, s2, last[3])};
}

inline Words16 DecryptWords16(RoundKeys rk, int rounds, const Words16& in) {
    std::uint32_t s0 = in.w0 ^ rk[0][0];
    std::uint32_t s1 = in.w1 ^ rk[0][1];
    std::uint32_t s2 = in.w2 ^ rk[0][2];
    std::uint32_t s3 = in.w3 ^ rk[0][3];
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
    return {LastRoundWord(kInverseSbox, s0, s3, s2, s1, last[0]),
            LastRoundWord(kInverseSbox, s1, s0, s3, s2, last[1]),
            LastRoundWord(kInverseSbox, s2, s1, s0, s3, last[2]),
            LastRoundWord(kInverseSbox, s3, s2, s1, s0, last[3])};
}

// CBC over whole 16-byte blocks, the same steps as the general loop of Encrypt
// and Decrypt without its per-block dispatch and chain copies. `chain` is read
// once and written back once.
void EncryptCbc16(RoundKeys rk, int rounds, unsigned char* chain, const unsigned char* in, unsigned char* out,
                  std::size_t blocks) {
    Words16 c = Load16(chain);
    for (; blocks > 0; --blocks, in += 16, out += 16) {
        c = EncryptWords16(rk, rounds, Xor16(Load16(in), c));
        Store16(out, c);
    }
    Store16(chain, c);
}

void DecryptCbc16(RoundKeys rk, int rounds, unsigned char* chain, const unsigned char* in, unsigned char* out,
                  std::size_t blocks) {
    Words16 c = Load16(chain);
    for (; blocks > 0; --blocks, in += 16, out += 16) {
        const Words16 cipherBlock = Load16(in);
        Store16(out, Xor16(DecryptWords16(rk, rounds, cipherBlock), c));
        c = cipherBlock;
    }
    Store16(chain, c);
}

inline void XorBytes(unsigned char* target, const unsigned char* other, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) target[i] = static_cast<unsigned char>(target[i] ^ other[i]);
}

}  // namespace

AesEncrypt::AesEncrypt()
    : keyInitialized_(false),
      encryptRoundKeys_(),
      decryptRoundKeys_(),
      keyLength_(0),
      blockSize_(0),
      rounds_(0),
      initialChain_(),
      chain_(),
      keyWords_(),
      nextState_(),
      state_() {}

void AesEncrypt::MakeKey(const unsigned char* key, const unsigned char* iv, int keyBytes, int blockBytes) {
    if (key == nullptr || iv == nullptr || !IsSupportedLength(keyBytes) || !IsSupportedLength(blockBytes))
        return;

    keyLength_ = keyBytes;
    blockSize_ = blockBytes;
    std::memcpy(initialChain_, iv, static_cast<std::size_t>(blockSize_));
    std::memcpy(chain_, iv, static_cast<std::size_t>(blockSize_));

    const int nk = keyLength_ / 4;
    const int nb = blockSize_ / 4;
    rounds_ = std::max(nk, nb) + 6;
    hardware_ = blockSize_ == 16 && ChosenCryptoPaths().aesNi;
    if (hardware_) {
        AesNiExpandKey(key, keyLength_, &hardwareKeys_);
        keyInitialized_ = true;
        return;
    }
    for (int r = 0; r <= rounds_; ++r) {
        std::fill_n(encryptRoundKeys_[r], nb, 0u);
        std::fill_n(decryptRoundKeys_[r], nb, 0u);
    }

    for (int i = 0; i < nk; ++i) keyWords_[i] = LoadBigEndian32(key + 4 * i);

    const int scheduleWords = (rounds_ + 1) * nb;
    int handedOut = 0;
    const auto handOut = [&]() {
        for (int i = 0; i < nk && handedOut < scheduleWords; ++i, ++handedOut) {
            encryptRoundKeys_[handedOut / nb][handedOut % nb] = keyWords_[i];
            decryptRoundKeys_[rounds_ - handedOut / nb][handedOut % nb] = keyWords_[i];
        }
    };
    handOut();
    int group = 0;
    while (handedOut < scheduleWords) {
        keyWords_[0] ^= SubWord(RotWord(keyWords_[nk - 1])) ^ (std::uint32_t{kRoundConstants[group++]} << 24);
        if (nk == 8) {
            for (int i = 1; i < 4; ++i) keyWords_[i] ^= keyWords_[i - 1];
            keyWords_[4] ^= SubWord(keyWords_[3]);
            for (int i = 5; i < 8; ++i) keyWords_[i] ^= keyWords_[i - 1];
        } else {
            for (int i = 1; i < nk; ++i) keyWords_[i] ^= keyWords_[i - 1];
        }
        handOut();
    }

    for (int r = 1; r < rounds_; ++r) {
        for (int i = 0; i < nb; ++i) decryptRoundKeys_[r][i] = InvMixColumn(decryptRoundKeys_[r][i]);
    }
    keyInitialized_ = true;
}

void AesEncrypt::EncryptBlock(const unsigned char* in, unsigned char* out) {
    if (!keyInitialized_) return;
    if (hardware_) {
        AesNiEncrypt(hardwareKeys_, ECB, chain_, in, out, 1);
    } else if (blockSize_ == 16) {
        EncryptBlock16(in, out);
    } else {
        EncryptBlockWide(in, out);
    }
}

void AesEncrypt::DecryptBlock(const unsigned char* in, unsigned char* out) {
    if (!keyInitialized_) return;
    if (hardware_) {
        AesNiDecrypt(hardwareKeys_, ECB, chain_, in, out, 1);
    } else if (blockSize_ == 16) {
        DecryptBlock16(in, out);
    } else {
        DecryptBlockWide(in, out);
    }
}

void AesEncrypt::EncryptBlock16(const unsigned char* in, unsigned char* out) const {
    Store16(out, EncryptWords16(encryptRoundKeys_, rounds_, Load16(in)));
}

void AesEncrypt::DecryptBlock16(const unsigned char* in, unsigned char* out) const {
    Store16(out, DecryptWords16(decryptRoundKeys_, rounds_, Load16(in)));
}

namespace {

// Runs the rounds of the general path over `state`, using `nextState` for the
// round being built; `offsets` are the row shifts of this direction.
void WideRounds(const aes_tables::WordTables& tables, const aes_tables::ByteTable& sbox, RoundKeys roundKeys,
                int rounds, int nb, const int (&offsets)[3], const unsigned char* in, unsigned char* out,
                std::uint32_t* state, std::uint32_t* nextState) {
    for (int i = 0; i < nb; ++i) state[i] = LoadBigEndian32(in + 4 * i) ^ roundKeys[0][i];
    for (int r = 1; r < rounds; ++r) {
        for (int i = 0; i < nb; ++i) {
            nextState[i] =
                RoundWord(tables, state[i], state[(i + offsets[0]) % nb], state[(i + offsets[1]) % nb],
                          state[(i + offsets[2]) % nb], roundKeys[r][i]);
        }
        std::copy_n(nextState, nb, state);
    }
    for (int i = 0; i < nb; ++i) {
        StoreBigEndian32(out + 4 * i, LastRoundWord(sbox, state[i], state[(i + offsets[0]) % nb],
                                                    state[(i + offsets[1]) % nb],
                                                    state[(i + offsets[2]) % nb], roundKeys[rounds][i]));
    }
}

const int (&EncryptOffsets(int nb))[3] { return aes_tables::kShiftOffsets[nb == 8 ? 2 : nb == 6 ? 1 : 0]; }

}  // namespace

void AesEncrypt::EncryptBlockWide(const unsigned char* in, unsigned char* out) {
    const int nb = blockSize_ / 4;
    WideRounds(kEncrypt, kSbox, encryptRoundKeys_, rounds_, nb, EncryptOffsets(nb), in, out, state_,
               nextState_);
}

void AesEncrypt::DecryptBlockWide(const unsigned char* in, unsigned char* out) {
    const int nb = blockSize_ / 4;
    const int(&forward)[3] = EncryptOffsets(nb);
    const int inverse[3] = {nb - forward[0], nb - forward[1], nb - forward[2]};
    WideRounds(kDecrypt, kInverseSbox, decryptRoundKeys_, rounds_, nb, inverse, in, out, state_, nextState_);
}

void AesEncrypt::Encrypt(const unsigned char* in, unsigned char* out, std::size_t count, int mode) {
    if (!keyInitialized_ || in == nullptr || out == nullptr || count == 0) return;
    const std::size_t bytes = static_cast<std::size_t>(blockSize_);
    if (count % bytes != 0) return;
    if (hardware_) {
        AesNiEncrypt(hardwareKeys_, mode, chain_, in, out, count / 16);
        return;
    }
    if (blockSize_ == 16 && mode == CBC) {
        EncryptCbc16(encryptRoundKeys_, rounds_, chain_, in, out, count / 16);
        return;
    }
    for (std::size_t blocks = count / bytes; blocks > 0; --blocks, in += bytes, out += bytes) {
        switch (mode) {
            case CBC:
                XorBytes(chain_, in, bytes);
                EncryptBlock(chain_, out);
                std::memcpy(chain_, out, bytes);
                break;
            case CFB:
                EncryptBlock(chain_, out);
                XorBytes(out, in, bytes);
                std::memcpy(chain_, out, bytes);
                break;
            default:
                EncryptBlock(in, out);
                break;
        }
    }
}

void AesEncrypt::Decrypt(const unsigned char* in, unsigned char* out, std::size_t count, int mode) {
    if (!keyInitialized_ || in == nullptr || out == nullptr || count == 0) return;
    const std::size_t bytes = static_cast<std::size_t>(blockSize_);
    if (count % bytes != 0) return;
    if (hardware_) {
        AesNiDecrypt(hardwareKeys_, mode, chain_, in, out, count / 16);
        return;
    }
    if (blockSize_ == 16 && mode == CBC) {
        DecryptCbc16(decryptRoundKeys_, rounds_, chain_, in, out, count / 16);
        return;
    }
    for (std::size_t blocks = count / bytes; blocks > 0; --blocks, in += bytes, out += bytes) {
        switch (mode) {
            case CBC:
                DecryptBlock(in, out);
                XorBytes(out, chain_, bytes);
                std::memcpy(chain_, in, bytes);
                break;
            case CFB:
                EncryptBlock(chain_, out);
                XorBytes(out, in, bytes);
                std::memcpy(chain_, in, bytes);
                break;
            default:
                DecryptBlock(in, out);
                break;
        }
    }
}

void AesEncrypt::XorBlock(unsigned char* target, const unsigned char* other) const {
    if (!keyInitialized_ || target == nullptr || other == nullptr) return;
    XorBytes(target, other, static_cast<std::size_t>(blockSize_));
}

}  // namespace divovivazezo::crypto
