// The CRC-32 primitive against zlib's crc32 and crc32_combine, on both crypto
// paths: every length that the folding's groups and tails can meet, unaligned
// starts, a CRC continued across pieces, and long inputs.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "crypto/Crc32.h"

namespace {

using divovivazezo::crypto::Crc32;
using divovivazezo::crypto::Crc32Shift;
using Bytes = std::vector<unsigned char>;

Bytes RandomBytes(std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(random));
    return bytes;
}

std::uint32_t ZlibCrc32(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
    return static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(count)));
}

TEST(Crc32, CheckValue) {
    const unsigned char text[] = "123456789";
    EXPECT_EQ(Crc32(0, text, 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
    EXPECT_EQ(Crc32(0x12345678u, text, 0), 0x12345678u);
}

// Lengths 0 to 300 from each of 16 starts, and some long ones.
TEST(Crc32, EqualsZlibForEveryLengthAndStart) {
    std::mt19937 random(3203u);
    const Bytes bytes = RandomBytes(random, 300 + 16);
    for (std::size_t start = 0; start < 16; ++start) {
        for (std::size_t length = 0; length + start <= bytes.size() && length <= 300; ++length) {
            ASSERT_EQ(Crc32(0, bytes.data() + start, length), ZlibCrc32(0, bytes.data() + start, length))
                << length << " bytes from " << start;
        }
    }
    for (const std::size_t length :
         {std::size_t{4095}, std::size_t{65536 + 7}, std::size_t{(1u << 20) + 13}}) {
        const Bytes large = RandomBytes(random, length + 1);
        EXPECT_EQ(Crc32(0, large.data() + 1, length), ZlibCrc32(0, large.data() + 1, length)) << length;
    }
}

// A CRC continued over the second piece equals one over the whole, whatever the
// CRC it continues, and the shift combines the pieces' CRCs as crc32_combine does.
TEST(Crc32, ContinuesAndCombinesAtEverySplit) {
    std::mt19937 random(1711u);
    for (const std::size_t length : {std::size_t{200}, std::size_t{1000}}) {
        const Bytes bytes = RandomBytes(random, length);
        const std::uint32_t whole = ZlibCrc32(0, bytes.data(), length);
        for (std::size_t split = 0; split <= length; ++split) {
            const std::size_t rest = length - split;
            const std::uint32_t first = Crc32(0, bytes.data(), split);
            const std::uint32_t second = Crc32(0, bytes.data() + split, rest);
            ASSERT_EQ(Crc32(first, bytes.data() + split, rest), whole) << "split at " << split;
            ASSERT_EQ(Crc32Shift(first, rest) ^ second, whole) << "split at " << split;
            ASSERT_EQ(Crc32Shift(first, rest) ^ second,
                      crc32_combine(first, second, static_cast<z_off_t>(rest)));
        }
    }
    const Bytes bytes = RandomBytes(random, 64);
    for (const std::size_t zeros :
         {std::size_t{0}, std::size_t{1}, std::size_t{1234567}, std::size_t{1u << 30}}) {
        const std::uint32_t crc = ZlibCrc32(0, bytes.data(), bytes.size());
        EXPECT_EQ(Crc32Shift(crc, zeros), crc32_combine(crc, 0, static_cast<z_off_t>(zeros))) << zeros;
    }
}

}  // namespace
