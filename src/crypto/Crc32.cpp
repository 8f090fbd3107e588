#include "crypto/Crc32.h"

#include <array>

#include "crypto/Crc32Pclmul.h"
#include "crypto/CryptoPaths.h"

namespace divovivazezo::crypto {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;  // reflected: the top bit stands for x^0

// kTables[0][b]: the register change for byte b; kTables[k][b]: for byte b
// followed by k zero bytes. Eight bytes then take eight independent look-ups.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
    CrcTables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::size_t n = 0; n < 256; ++n) {
            const std::uint32_t previous = tables[k - 1][n];
            tables[k][n] = (previous >> 8) ^ tables[0][previous & 0xff];
        }
    }
    return tables;
}

constexpr CrcTables kTables = MakeCrcTables();

inline std::uint32_t LoadLittleEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// The register (not inverted) over `count` bytes.
std::uint32_t SliceBy8(std::uint32_t state, const unsigned char* bytes, std::size_t count) {
    for (; count >= 8; count -= 8, bytes += 8) {
        // The second word's look-ups do not wait for the register: grouped apart,
        // they leave only the first word's on the chain from one step to the next.
        const std::uint32_t second = LoadLittleEndian32(bytes + 4);
        const std::uint32_t ahead = (kTables[3][second & 0xff] ^ kTables[2][(second >> 8) & 0xff]) ^
                                    (kTables[1][(second >> 16) & 0xff] ^ kTables[0][second >> 24]);
        const std::uint32_t first = state ^ LoadLittleEndian32(bytes);
        state = ((kTables[7][first & 0xff] ^ kTables[6][(first >> 8) & 0xff]) ^
                 (kTables[5][(first >> 16) & 0xff] ^ kTables[4][first >> 24])) ^
                ahead;
    }
    for (; count > 0; --count, ++bytes) state = kTables[0][(state ^ *bytes) & 0xff] ^ (state >> 8);
    return state;
}

// Polynomials modulo the CRC polynomial, bit-reflected as the CRC is: the top bit
// stands for x^0, the lowest for x^31.
constexpr std::uint32_t kOne = 0x80000000u;

constexpr std::uint32_t TimesX(std::uint32_t p) { return (p >> 1) ^ (kPolynomial & (0u - (p & 1))); }

// p * x^4 is (p >> 4) plus this for p's lowest four bits.
constexpr std::array<std::uint32_t, 16> MakeTimesX4() {
    std::array<std::uint32_t, 16> table{};
    for (std::uint32_t n = 0; n < 16; ++n) table[n] = TimesX(TimesX(TimesX(TimesX(n))));
    return table;
}

constexpr std::array<std::uint32_t, 16> kTimesX4 = MakeTimesX4();

// Four bits of a at a time, highest powers first (Horner's rule), from the
// sixteen multiples of b by the polynomials of degree below 4.
constexpr std::uint32_t MultiplyModPolynomial(std::uint32_t a, std::uint32_t b) {
    std::uint32_t multiples[16] = {};
    multiples[8] = b;  // a nibble's top bit stands for x^0
    multiples[4] = TimesX(b);
    multiples[2] = TimesX(multiples[4]);
    multiples[1] = TimesX(multiples[2]);
    for (std::uint32_t n = 1; n < 16; ++n) {
        multiples[n] = multiples[n & 8] ^ multiples[n & 4] ^ multiples[n & 2] ^ multiples[n & 1];
    }
    std::uint32_t product = 0;
    for (int shift = 0; shift < 32; shift += 4) {
        product = (product >> 4) ^ kTimesX4[product & 0xf] ^ multiples[(a >> shift) & 0xf];
    }
    return product;
}

// x^(2^k) for k = 0..71: enough for a shift by any std::size_t count of bytes.
constexpr std::array<std::uint32_t, 72> MakePowersOfX() {
    std::array<std::uint32_t, 72> powers{};
    std::uint32_t power = kOne >> 1;  // x^1
    for (std::uint32_t& entry : powers) {
        entry = power;
        power = MultiplyModPolynomial(power, power);
    }
    return powers;
}

constexpr std::array<std::uint32_t, 72> kPowersOfX = MakePowersOfX();

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
    std::uint32_t state = ~crc;
    if (count >= kCrc32FoldMinimum && ChosenCryptoPaths().pclmul) {
        unsigned char folded[16];
        const std::size_t done = Crc32PclmulFold(state, bytes, count, folded);
        if (done > 0) {
            state = SliceBy8(0, folded, sizeof folded);
            bytes += done;
            count -= done;
        }
    }
    return ~SliceBy8(state, bytes, count);
}

std::uint32_t Crc32Shift(std::uint32_t value, std::size_t bytes) {
    // value * x^(8 * bytes): the bits of 8 * bytes pick powers x^(2^k) from k = 3 on.
    std::uint32_t shifted = value;
    for (std::size_t k = 3; bytes != 0; bytes >>= 1, ++k) {
        if (bytes & 1) shifted = MultiplyModPolynomial(kPowersOfX[k], shifted);
    }
    return shifted;
}

}  // namespace divovivazezo::crypto
