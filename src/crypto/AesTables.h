// The cipher's constant tables, all derived at compile time from the field
// arithmetic of GF(2^8) with the polynomial x^8 + x^4 + x^3 + x + 1.
#ifndef DIVOVIVAZEZO_CRYPTO_AESTABLES_H
#define DIVOVIVAZEZO_CRYPTO_AESTABLES_H

#include <array>
#include <cstdint>

namespace divovivazezo::crypto::aes_tables {

using ByteTable = std::array<std::uint8_t, 256>;
using WordTable = std::array<std::uint32_t, 256>;
using WordTables = std::array<WordTable, 4>;

constexpr std::uint8_t Xtime(std::uint8_t a) {
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

// Powers of the generator 03 and their logarithms, so that products and inverses
// take a few steps each (compile-time evaluation has step limits).
constexpr ByteTable MakePowers() {
    ByteTable powers{};
    std::uint8_t power = 1;
    for (int i = 0; i < 256; ++i) {
        powers[i] = power;
        power = static_cast<std::uint8_t>(power ^ Xtime(power));
    }
    return powers;
}

inline constexpr ByteTable kPowers = MakePowers();

constexpr ByteTable MakeLogarithms() {
    ByteTable logarithms{};
    for (int i = 0; i < 255; ++i) logarithms[kPowers[i]] = static_cast<std::uint8_t>(i);
    return logarithms;
}

inline constexpr ByteTable kLogarithms = MakeLogarithms();

constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    if (a == 0 || b == 0) return 0;
    return kPowers[(kLogarithms[a] + kLogarithms[b]) % 255];
}

constexpr std::uint8_t Inverse(std::uint8_t a) { return a == 0 ? 0 : kPowers[(255 - kLogarithms[a]) % 255]; }

constexpr std::uint8_t RotateLeft8(std::uint8_t v, int n) {
    return static_cast<std::uint8_t>((v << n) | (v >> (8 - n)));
}

// Multiplicative inverse followed by the affine map of FIPS 197 section 5.1.1.
constexpr ByteTable MakeSbox() {
    ByteTable sbox{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t b = Inverse(static_cast<std::uint8_t>(x));
        sbox[x] = static_cast<std::uint8_t>(b ^ RotateLeft8(b, 1) ^ RotateLeft8(b, 2) ^ RotateLeft8(b, 3) ^
                                            RotateLeft8(b, 4) ^ 0x63);
    }
    return sbox;
}

constexpr ByteTable MakeInverse(const ByteTable& table) {
    ByteTable inverse{};
    for (int x = 0; x < 256; ++x) inverse[table[x]] = static_cast<std::uint8_t>(x);
    return inverse;
}

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

constexpr std::uint32_t RotateRight32(std::uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }

// Table 0 maps x to the column (f0*s, f1*s, f2*s, f3*s), s = substitute[x], top
// byte first; each further table is the one before rotated right by 8 bits.
constexpr WordTables MakeRoundTables(const ByteTable& substitute, std::uint8_t f0, std::uint8_t f1,
                                     std::uint8_t f2, std::uint8_t f3) {
    WordTables tables{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = substitute[x];
        tables[0][x] = Word(Multiply(f0, s), Multiply(f1, s), Multiply(f2, s), Multiply(f3, s));
        for (int t = 1; t < 4; ++t) tables[t][x] = RotateRight32(tables[t - 1][x], 8);
    }
    return tables;
}

constexpr ByteTable MakeIdentity() {
    ByteTable identity{};
    for (int x = 0; x < 256; ++x) identity[x] = static_cast<std::uint8_t>(x);
    return identity;
}

constexpr std::array<std::uint8_t, 30> MakeRoundConstants() {
    std::array<std::uint8_t, 30> constants{};
    std::uint8_t power = 1;
    for (auto& c : constants) {
        c = power;
        power = Xtime(power);
    }
    return constants;
}

inline constexpr ByteTable kSbox = MakeSbox();
inline constexpr ByteTable kInverseSbox = MakeInverse(kSbox);
// SubBytes, ShiftRows (by the choice of columns) and MixColumns in one look-up.
inline constexpr WordTables kEncrypt = MakeRoundTables(kSbox, 0x02, 0x01, 0x01, 0x03);
// The same for the equivalent inverse cipher.
inline constexpr WordTables kDecrypt = MakeRoundTables(kInverseSbox, 0x0e, 0x09, 0x0d, 0x0b);
// InvMixColumns alone, for turning enciphering round keys into deciphering ones.
inline constexpr WordTables kKeyConversion = MakeRoundTables(MakeIdentity(), 0x0e, 0x09, 0x0d, 0x0b);
inline constexpr std::array<std::uint8_t, 30> kRoundConstants = MakeRoundConstants();

// ShiftRows offsets of rows 1 to 3 by block size in words (4, 6, 8), for
// enciphering; deciphering uses the word count minus each.
inline constexpr int kShiftOffsets[3][3] = {{1, 2, 3}, {1, 2, 3}, {1, 3, 4}};

}  // namespace divovivazezo::crypto::aes_tables

#endif  // DIVOVIVAZEZO_CRYPTO_AESTABLES_H
