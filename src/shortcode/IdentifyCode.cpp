#include "shortcode/IdentifyCode.h"

#include <array>
#include <cstdint>

namespace divovivazezo::request {

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Polynomials modulo the CRC polynomial, bit-reflected as the CRC is: the top bit
// stands for x^0.
constexpr std::uint32_t kOne = 0x80000000u;

constexpr std::uint32_t MultiplyModPolynomial(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = kOne; bit != 0; bit >>= 1) {
        if (a & bit) product ^= b;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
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

void IdentifyCodeSum::Add(const char* bytes, std::size_t count) {
    std::uint32_t crc = crc_;
    for (std::size_t i = 0; i < count; ++i) {
        crc = kCrcTable[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xff] ^ (crc >> 8);
    }
    crc_ = crc;
}

std::uint32_t IdentifyCodeSum::Crc32() const { return crc_ ^ 0xFFFFFFFFu; }

std::uint32_t Crc32Shift(std::uint32_t value, std::size_t bytes) {
    // value * x^(8 * bytes): the bits of 8 * bytes pick powers x^(2^k) from k = 3 on.
    std::uint32_t shifted = value;
    for (std::size_t k = 3; bytes != 0; bytes >>= 1, ++k) {
        if (bytes & 1) shifted = MultiplyModPolynomial(kPowersOfX[k], shifted);
    }
    return shifted;
}

int IdentifyCodeSum::Value() const { return static_cast<int>(Crc32() & 0x7FFFFFFFu); }

int IdentifyCode(const std::string& requestText) {
    IdentifyCodeSum sum;
    sum.Add(requestText.data(), requestText.size());
    return sum.Value();
}

}  // namespace divovivazezo::request
