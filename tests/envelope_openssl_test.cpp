// The envelope against OpenSSL as a second implementation: a body is exactly
// base64url (with "=") of AES-128-CBC with PKCS#7 padding, key = IV = the first
// 16 characters of the seed's SHA-256 digest in base64url.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"
#include "support/RequestTestSupport.h"

using divovivazezo::request::EncryptionAES;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;

namespace {

std::string OpenSslBase64Url(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

std::string OpenSslBase64UrlDecode(std::string text) {
    std::replace(text.begin(), text.end(), '-', '+');
    std::replace(text.begin(), text.end(), '_', '/');
    std::string bytes(text.size(), '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    bytes.resize(static_cast<std::size_t>(written) - std::count(text.end() - 2, text.end(), '='));
    return bytes;
}

// The 16 key bytes (also the IV) of a seed, computed with OpenSSL alone.
std::string OpenSslKey(const std::string& seed) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), digest);
    return OpenSslBase64Url(std::string(reinterpret_cast<char*>(digest), sizeof digest)).substr(0, 16);
}

std::string OpenSslCbc(const std::string& seed, const std::string& input, bool encrypt) {
    const std::string key = OpenSslKey(seed);
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EXPECT_EQ(EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, k, k, encrypt ? 1 : 0), 1);
    std::string output(input.size() + 16, '\0');
    int length = 0;
    int final = 0;
    EXPECT_EQ(EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&output[0]), &length,
                               reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size())),
              1);
    EXPECT_EQ(EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(&output[0]) + length, &final), 1);
    EVP_CIPHER_CTX_free(ctx);
    output.resize(static_cast<std::size_t>(length + final));
    return output;
}

std::vector<std::size_t> PayloadLengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 48; ++n) lengths.push_back(n);
    std::mt19937 random(20261222);
    for (int i = 0; i < 4; ++i) lengths.push_back(std::uniform_int_distribution<std::size_t>(49, 70000)(random));
    return lengths;
}

std::string PayloadWithoutNul(std::size_t length, std::mt19937& random) {
    std::string payload(length, '\0');
    for (char& c : payload) c = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
    return payload;
}

TEST(EnvelopeInterop, BodiesMatchOpenSslBothWays) {
    std::mt19937 random(4648);
    for (const std::string seed : {"QfTz", "abcd", "ZZZZ", "a", "a much longer seed text"}) {
        const RequestKeys keys = RequestKeysForSeed(seed);
        for (const std::size_t length : PayloadLengths()) {
            SCOPED_TRACE(seed + " / " + std::to_string(length));
            const std::string payload = PayloadWithoutNul(length, random);

            const std::string ours = EncryptionAES(keys.keyText, keys.ivText, payload);
            const std::string theirs = OpenSslBase64Url(OpenSslCbc(seed, payload, true));
            ASSERT_EQ(ours, theirs);

            EXPECT_EQ(OpenSslCbc(seed, OpenSslBase64UrlDecode(ours), false), payload);
            EXPECT_EQ(OpenWithExport(seed, theirs), payload);
        }
    }
}

}  // namespace
