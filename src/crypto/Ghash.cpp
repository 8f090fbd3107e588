#include "crypto/Ghash.h"

#include <cstring>

#include "crypto/CryptoPaths.h"
#include "crypto/SecretMemory.h"

namespace divovivazezo::crypto {

namespace {

std::uint64_t LoadBigEndian64(const unsigned char* p) {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word = (word << 8) | p[i];
    return word;
}

void StoreBigEndian64(unsigned char* p, std::uint64_t word) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(word >> (56 - 8 * i));
}

// The low 64 bits of the carry-less product: each operand is cut into four sets
// of bits, every fourth bit, so that an integer product of two sets adds at most
// 15 ones into any column below 64 and no carry reaches the next bit of its set.
std::uint64_t CarrylessLow(std::uint64_t x, std::uint64_t y) {
    constexpr std::uint64_t m0 = 0x1111111111111111, m1 = 0x2222222222222222, m2 = 0x4444444444444444,
                            m3 = 0x8888888888888888;
    const std::uint64_t x0 = x & m0, x1 = x & m1, x2 = x & m2, x3 = x & m3;
    const std::uint64_t y0 = y & m0, y1 = y & m1, y2 = y & m2, y3 = y & m3;
    const std::uint64_t z0 = (x0 * y0) ^ (x1 * y3) ^ (x2 * y2) ^ (x3 * y1);
    const std::uint64_t z1 = (x0 * y1) ^ (x1 * y0) ^ (x2 * y3) ^ (x3 * y2);
    const std::uint64_t z2 = (x0 * y2) ^ (x1 * y1) ^ (x2 * y0) ^ (x3 * y3);
    const std::uint64_t z3 = (x0 * y3) ^ (x1 * y2) ^ (x2 * y1) ^ (x3 * y0);
    return (z0 & m0) | (z1 & m1) | (z2 & m2) | (z3 & m3);
}

std::uint64_t ReverseBits(std::uint64_t x) {
    x = ((x >> 1) & 0x5555555555555555) | ((x & 0x5555555555555555) << 1);
    x = ((x >> 2) & 0x3333333333333333) | ((x & 0x3333333333333333) << 2);
    x = ((x >> 4) & 0x0f0f0f0f0f0f0f0f) | ((x & 0x0f0f0f0f0f0f0f0f) << 4);
    x = ((x >> 8) & 0x00ff00ff00ff00ff) | ((x & 0x00ff00ff00ff00ff) << 8);
    x = ((x >> 16) & 0x0000ffff0000ffff) | ((x & 0x0000ffff0000ffff) << 16);
    return (x >> 32) | (x << 32);
}

// The 128-bit carry-less product of x and y as {high, low}. The high half is
// the low half of the product of the bit-reversed operands, reversed again, one
// bit too high.
GhashBlock CarrylessProduct(std::uint64_t x, std::uint64_t y) {
    return {ReverseBits(CarrylessLow(ReverseBits(x), ReverseBits(y))) >> 1, CarrylessLow(x, y)};
}

}  // namespace

void GhashPortableBlocks(GhashBlock& value, const GhashBlock& key, const unsigned char* blocks,
                         std::size_t count) {
    for (std::size_t b = 0; b < count; ++b, blocks += 16) {
        const std::uint64_t a1 = value.high ^ LoadBigEndian64(blocks);
        const std::uint64_t a0 = value.low ^ LoadBigEndian64(blocks + 8);
        // Karatsuba: three 64-bit products for the 128-bit one.
        const GhashBlock low = CarrylessProduct(a0, key.low);
        const GhashBlock high = CarrylessProduct(a1, key.high);
        GhashBlock middle = CarrylessProduct(a0 ^ a1, key.low ^ key.high);
        middle.high ^= low.high ^ high.high;
        middle.low ^= low.low ^ high.low;
        value = ReduceCarrylessProduct(high.high, high.low ^ middle.high, low.high ^ middle.low, low.low);
    }
}

Ghash::Ghash(const unsigned char* hashKey)
    : key_{LoadBigEndian64(hashKey), LoadBigEndian64(hashKey + 8)},
      value_{0, 0},
      hardware_(ChosenCryptoPaths().pclmul) {}

Ghash::~Ghash() {
    WipeBytes(&key_, sizeof key_);
    WipeBytes(&value_, sizeof value_);
}

void Ghash::Blocks(const unsigned char* blocks, std::size_t count) {
    if (hardware_) {
        GhashPclmulBlocks(value_, key_, blocks, count);
    } else {
        GhashPortableBlocks(value_, key_, blocks, count);
    }
}

void Ghash::Update(const unsigned char* bytes, std::size_t count) {
    const std::size_t whole = count / 16;
    Blocks(bytes, whole);
    const std::size_t rest = count % 16;
    if (rest > 0) {
        unsigned char last[16] = {};
        std::memcpy(last, bytes + whole * 16, rest);
        Blocks(last, 1);
        WipeBytes(last, sizeof last);
    }
}

void Ghash::Finish(std::uint64_t aadBytes, std::uint64_t textBytes, unsigned char* out) {
    unsigned char lengths[16];
    StoreBigEndian64(lengths, aadBytes * 8);
    StoreBigEndian64(lengths + 8, textBytes * 8);
    Blocks(lengths, 1);
    StoreBigEndian64(out, value_.high);
    StoreBigEndian64(out + 8, value_.low);
}

}  // namespace divovivazezo::crypto
