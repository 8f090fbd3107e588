// Sha256 and Sha256Base64Url against OpenSSL's SHA-256 and base64, over every
// message length across the padding boundaries and random texts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "crypto/Sha256.h"
#include "support/Bytes.h"
#include "support/OpenSslOracle.h"

using divovivazezo::crypto::Sha256;
using divovivazezo::crypto::Sha256Base64Url;

namespace {

// Every length up to three blocks and a little more (55, 56, 63, 64, 119, 120
// among them), plus a few longer messages.
TEST(Sha256AgainstOpenSsl, EveryLengthAcrossThePaddingBoundaries) {
    std::mt19937 random(180401u);
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 200; ++length) lengths.push_back(length);
    for (const std::size_t length :
         {std::size_t{447}, std::size_t{448}, std::size_t{1000}, std::size_t{4159}}) {
        lengths.push_back(length);
    }
    const Sha256 shared;
    for (const std::size_t length : lengths) {
        const Bytes message = RandomBytes(random, length);
        const Bytes expected = OpenSslSha256(message.data(), message.size());
        Bytes digest;
        ASSERT_TRUE(shared.ComputeDigest(message, &digest)) << length << " bytes";
        EXPECT_EQ(digest, expected) << length << " bytes";
    }
}

// Random texts with NUL bytes here and there: the digest text covers the bytes
// before the first NUL, and is empty when there are none.
TEST(Sha256AgainstOpenSsl, DigestTextOfRandomTexts) {
    std::mt19937 random(20250101u);
    std::uniform_int_distribution<std::size_t> length(0, 150);
    std::uniform_int_distribution<int> nulChance(0, 39);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int trial = 0; trial < 300; ++trial) {
        std::string text(length(random), ' ');
        for (char& c : text) c = nulChance(random) == 0 ? '\0' : static_cast<char>(byte(random));
        const std::string digested = text.substr(0, text.find('\0'));
        const std::string expected = digested.empty() ? std::string() : OpenSslDigestText(digested);
        const std::string actual = Sha256Base64Url(text);
        EXPECT_EQ(actual, expected) << "trial " << trial << ", " << text.size() << " bytes, NUL at "
                                    << digested.size();
        if (!digested.empty()) {
            EXPECT_EQ(actual.size(), 43u);
        }
    }
}

}  // namespace
