// Sha256 and Sha256Base64Url against OpenSSL's SHA-256 and base64, over every
// message length across the padding boundaries and random texts.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "crypto/Sha256.h"

using divovivazezo::crypto::Sha256;
using divovivazezo::crypto::Sha256Base64Url;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes OpenSslSha256(const Bytes& message) {
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        ADD_FAILURE() << "OpenSSL refused the digest";
        return Bytes();
    }
    digest.resize(size);
    return digest;
}

// OpenSSL's base64 of the digest, in the URL-safe alphabet without "=".
std::string OpenSslDigestText(const Bytes& message) {
    const Bytes digest = OpenSslSha256(message);
    std::vector<unsigned char> base64(4 * ((digest.size() + 2) / 3) + 1);
    const int length = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest.size()));
    std::string text;
    for (int i = 0; i < length; ++i) {
        const char c = static_cast<char>(base64[static_cast<std::size_t>(i)]);
        if (c == '+') {
            text += '-';
        } else if (c == '/') {
            text += '_';
        } else if (c != '=') {
            text += c;
        }
    }
    return text;
}

Bytes RandomBytes(std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

// Every length up to three blocks and a little more (55, 56, 63, 64, 119, 120
// among them), plus a few longer messages.
TEST(Sha256AgainstOpenSsl, EveryLengthAcrossThePaddingBoundaries) {
    std::mt19937 random(180401u);
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 200; ++length) lengths.push_back(length);
    for (const std::size_t length : {std::size_t{447}, std::size_t{448}, std::size_t{1000}, std::size_t{4159}}) {
        lengths.push_back(length);
    }
    const Sha256 shared;
    for (const std::size_t length : lengths) {
        const Bytes message = RandomBytes(random, length);
        const Bytes expected = OpenSslSha256(message);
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
        const std::string expected = digested.empty() ? std::string() : OpenSslDigestText(Bytes(digested.begin(), digested.end()));
        const std::string actual = Sha256Base64Url(text);
        EXPECT_EQ(actual, expected) << "trial " << trial << ", " << text.size() << " bytes, NUL at "
                                    << digested.size();
        if (!digested.empty()) {
            EXPECT_EQ(actual.size(), 43u);
        }
    }
}

}  // namespace
