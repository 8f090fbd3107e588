// HMAC-SHA256 and HKDF-SHA256 against every Wycheproof test (keys longer than a
// block, empty messages, truncated tags, outputs up to and past 255 x 32 bytes),
// and the incremental SHA-256 under them against the whole-message digest for
// pieces of every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "crypto/HkdfSha256.h"
#include "crypto/HmacSha256.h"
#include "crypto/Sha256.h"
#include "crypto/Sha256Stream.h"
#include "support/Bytes.h"
#include "support/VectorFiles.h"

using namespace divovivazezo::crypto;

namespace {

ByteView View(const Bytes& bytes) { return ByteView(bytes.data(), bytes.size()); }

std::vector<WycheproofTest> Table(const char* name, std::size_t values) {
    std::vector<WycheproofTest> tests;
    std::string error;
    EXPECT_TRUE(
        ReadWycheproofTable(std::string(DIVOVIVAZEZO_TEST_DATA_DIR "/") + name, values, &tests, &error))
        << error;
    return tests;
}

TEST(HmacSha256, WycheproofVectors) {
    for (const WycheproofTest& test : Table("wycheproof-hmac-sha256.txt", 4)) {
        const std::size_t tagBytes = static_cast<std::size_t>(std::stoi(test.values[0])) / 8;
        HmacSha256 mac(View(test.Hex(1)));
        mac.Update(View(test.Hex(2)));
        Bytes full(HmacSha256::kMacBytes);
        mac.Finish(full.data());
        const bool matches =
            Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(tagBytes)) == test.Hex(3);
        EXPECT_EQ(matches, test.result == "valid") << test.Where();
    }
}

// Extract and Expand in turn; the invalid tests ask for more than 255 blocks.
TEST(HkdfSha256, WycheproofVectors) {
    for (const WycheproofTest& test : Table("wycheproof-hkdf-sha256.txt", 5)) {
        const std::size_t size = static_cast<std::size_t>(std::stoi(test.values[3]));
        unsigned char prk[kHkdfSha256PrkBytes];
        HkdfSha256Extract(View(test.Hex(1)), {View(test.Hex(0))}, prk);
        Bytes okm(size);
        const bool expanded =
            HkdfSha256Expand(ByteView(prk, sizeof prk), {View(test.Hex(2))}, okm.data(), size);
        if (test.result == "valid") {
            ASSERT_TRUE(expanded) << test.Where();
            EXPECT_EQ(ToHex(okm), test.values[4]) << test.Where();
        } else {
            EXPECT_FALSE(expanded) << test.Where();
        }
    }
}

// Inputs in pieces are joined: the same output as one piece.
TEST(HkdfSha256, PiecesActAsOneInput) {
    const Bytes salt = BytesOf("salt"), ikm = BytesOf("input keying material"), info = BytesOf("some info");
    unsigned char whole[kHkdfSha256PrkBytes], pieces[kHkdfSha256PrkBytes];
    HkdfSha256Extract(View(salt), {View(ikm)}, whole);
    HkdfSha256Extract(
        View(salt), {ByteView(ikm.data(), 5), ByteView(), ByteView(ikm.data() + 5, ikm.size() - 5)}, pieces);
    EXPECT_EQ(ToHex(whole, 32), ToHex(pieces, 32));
    Bytes a(100), b(100);
    ASSERT_TRUE(HkdfSha256Expand(ByteView(whole, 32), {View(info)}, a.data(), a.size()));
    ASSERT_TRUE(HkdfSha256Expand(
        ByteView(whole, 32), {ByteView(info.data(), 4), ByteView(info.data() + 4, 5)}, b.data(), b.size()));
    EXPECT_EQ(a, b);
}

TEST(Sha256Stream, AnySplitGivesTheWholeMessageDigest) {
    std::mt19937 random(9180u);
    for (std::size_t length = 1; length <= 300; length += 7) {
        const Bytes message = RandomBytes(random, length);
        std::vector<std::uint8_t> expected;
        ASSERT_TRUE(
            Sha256().ComputeDigest(std::vector<std::uint8_t>(message.begin(), message.end()), &expected));
        for (const std::size_t piece : {std::size_t{1}, std::size_t{13}, std::size_t{64}, std::size_t{65}}) {
            Sha256Stream stream;
            for (std::size_t at = 0; at < length; at += piece) {
                stream.Update(message.data() + at, std::min(piece, length - at));
            }
            Bytes digest(Sha256Stream::kDigestBytes);
            stream.Finish(digest.data());
            EXPECT_EQ(digest, Bytes(expected.begin(), expected.end()))
                << length << " bytes in pieces of " << piece;
        }
    }
}

}  // namespace
