// Sha256 against the FIPS 180-4 examples, its padding, its refusals, and the
// digest text of Sha256Base64Url.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/Sha256.h"
#include "support/Bytes.h"

using divovivazezo::crypto::Sha256;
using divovivazezo::crypto::Sha256Base64Url;

namespace {

// Each message goes to a fresh object and, in turn, to one shared object: a
// digest must not depend on what the object computed before. The output vector
// starts with other content, which the digest replaces.
TEST(Sha256, Fips180Examples) {
    struct Case {
        const char* what;
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448-bit message", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896-bit message",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"one million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"abc again", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    const Sha256 shared;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes fresh(40, 0xee);
        ASSERT_TRUE(Sha256().ComputeDigest(BytesOf(c.message), &fresh));
        EXPECT_EQ(ToHex(fresh), c.digest) << "fresh object";
        Bytes reused = {1, 2, 3};
        ASSERT_TRUE(shared.ComputeDigest(BytesOf(c.message), &reused));
        EXPECT_EQ(ToHex(reused), c.digest) << "reused object";
    }
}

// The five steps, run by hand in the order that the digest is defined by, give
// the same digest as ComputeDigest: the FIPS examples and every length across
// the first two block boundaries. Their outputs start with other content.
TEST(Sha256, StepsInOrderGiveTheDigest) {
    // FIPS 180-4 section 5.3.3: H(0).
    const std::vector<std::uint32_t> initialHash = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const Sha256 sha;
    const auto digestBySteps = [&](const Bytes& message) {
        Bytes padded = message;
        EXPECT_TRUE(sha.PadMessage(&padded));
        std::vector<Bytes> blocks = {Bytes(64, 0x55)};
        EXPECT_TRUE(sha.SplitBlocks(padded, &blocks));
        EXPECT_EQ(blocks.size() * 64, padded.size());
        std::vector<std::uint32_t> state = initialHash;
        std::vector<std::uint32_t> schedule = {7, 7, 7};
        for (const Bytes& block : blocks) {
            EXPECT_TRUE(sha.ExpandBlock(block, &schedule));
            EXPECT_TRUE(sha.CompressBlock(schedule, &state));
        }
        Bytes digest(50, 0xee);
        EXPECT_TRUE(sha.WriteDigest(state, &digest));
        return ToHex(digest);
    };
    EXPECT_EQ(digestBySteps(BytesOf("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digestBySteps(BytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    for (std::size_t length = 1; length <= 130; ++length) {
        Bytes message(length);
        for (std::size_t i = 0; i < length; ++i) message[i] = static_cast<std::uint8_t>(i * 31 + length);
        Bytes digest;
        ASSERT_TRUE(sha.ComputeDigest(message, &digest));
        EXPECT_EQ(digestBySteps(message), ToHex(digest)) << length << " bytes";
    }
}

TEST(Sha256, RefusesAnEmptyMessageAndANullOutput) {
    const Sha256 sha;
    Bytes digest = {9, 8, 7};
    EXPECT_FALSE(sha.ComputeDigest(Bytes(), &digest));
    EXPECT_EQ(digest, (Bytes{9, 8, 7}));
    EXPECT_FALSE(sha.ComputeDigest(BytesOf("abc"), nullptr));
}

// Padding around the block boundaries: the message, 0x80, zeros, and the bit
// length as a big-endian 64-bit number, to a multiple of 64 bytes.
TEST(Sha256, PadMessageAroundTheBlockBoundaries) {
    struct Case {
        std::size_t length;
        std::size_t padded;
    };
    const Case cases[] = {{0, 64},   {1, 64},    {55, 64},   {56, 128},  {63, 128},
                          {64, 128}, {119, 128}, {120, 192}, {300, 320}, {0x2000, 0x2040}};
    const Sha256 sha;
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        Bytes message(c.length);
        for (std::size_t i = 0; i < c.length; ++i) message[i] = static_cast<std::uint8_t>(0x80 | (i * 7));
        Bytes padded = message;
        ASSERT_TRUE(sha.PadMessage(&padded));
        ASSERT_EQ(padded.size(), c.padded);
        EXPECT_EQ(Bytes(padded.begin(), padded.begin() + static_cast<std::ptrdiff_t>(c.length)), message);
        EXPECT_EQ(padded[c.length], 0x80);
        for (std::size_t i = c.length + 1; i < c.padded - 8; ++i) ASSERT_EQ(padded[i], 0) << "byte " << i;
        const std::uint64_t bits = std::uint64_t{c.length} * 8;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(padded[c.padded - 8 + static_cast<std::size_t>(i)],
                      static_cast<std::uint8_t>(bits >> (56 - 8 * i)))
                << "length byte " << i;
        }
    }
    EXPECT_FALSE(sha.PadMessage(nullptr));
}

// The steps refuse inputs of the wrong size and null outputs, and then leave
// the output as it was.
TEST(Sha256, StepsRefuseWrongSizesAndNullOutputs) {
    const Sha256 sha;
    const std::vector<Bytes> notWholeBlocks = {Bytes(1), Bytes(63), Bytes(65), Bytes(127)};
    for (const Bytes& padded : notWholeBlocks) {
        std::vector<Bytes> blocks = {Bytes(3, 1)};
        EXPECT_FALSE(sha.SplitBlocks(padded, &blocks)) << padded.size() << " bytes";
        EXPECT_EQ(blocks, std::vector<Bytes>{Bytes(3, 1)});
    }
    EXPECT_FALSE(sha.SplitBlocks(Bytes(64), nullptr));

    for (const std::size_t size : {std::size_t{0}, std::size_t{63}, std::size_t{65}, std::size_t{128}}) {
        std::vector<std::uint32_t> schedule = {5};
        EXPECT_FALSE(sha.ExpandBlock(Bytes(size), &schedule)) << size << " bytes";
        EXPECT_EQ(schedule, std::vector<std::uint32_t>{5});
    }
    EXPECT_FALSE(sha.ExpandBlock(Bytes(64), nullptr));

    const std::vector<std::uint32_t> fullSchedule(64, 1);
    for (const std::size_t words : {std::size_t{0}, std::size_t{7}, std::size_t{9}}) {
        std::vector<std::uint32_t> state(words, 2);
        EXPECT_FALSE(sha.CompressBlock(fullSchedule, &state)) << words << " state words";
        EXPECT_EQ(state, std::vector<std::uint32_t>(words, 2));
    }
    for (const std::size_t words : {std::size_t{0}, std::size_t{16}, std::size_t{63}, std::size_t{65}}) {
        std::vector<std::uint32_t> state(8, 2);
        EXPECT_FALSE(sha.CompressBlock(std::vector<std::uint32_t>(words, 1), &state))
            << words << " schedule words";
        EXPECT_EQ(state, std::vector<std::uint32_t>(8, 2));
    }
    EXPECT_FALSE(sha.CompressBlock(fullSchedule, nullptr));
    EXPECT_FALSE(sha.WriteDigest(std::vector<std::uint32_t>(8, 0), nullptr));
}

// The digest text: the FIPS 180-4 digest of "abc" in base64url without "=";
// nothing from the first NUL on is digested; no bytes before it, no digest.
TEST(Sha256Base64Url, DigestTextOfATextUpToItsFirstNul) {
    struct Case {
        const char* what;
        std::string text;
        std::string digestText;
    };
    const std::string abc = "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0";  // ba7816bf..15ad
    const Case cases[] = {
        {"abc", "abc", abc},
        {"abc NUL d", std::string("abc\0d", 5), abc},
        {"abc NUL", std::string("abc\0", 4), abc},
        {"empty", "", ""},
        {"NUL x", std::string("\0x", 2), ""},
        {"NUL", std::string(1, '\0'), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sha256Base64Url(c.text), c.digestText) << c.what;
    }
}

}  // namespace
