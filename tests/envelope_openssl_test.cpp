// The envelope against OpenSSL as a second implementation: a body is exactly
// base64url (with "=") of AES-128-CBC with PKCS#7 padding, key = IV = the first
// 16 characters of the seed's SHA-256 digest in base64url.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"
#include "support/OpenSslOracle.h"
#include "support/RequestTestSupport.h"

using divovivazezo::request::EncryptionAES;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;

namespace {

std::vector<std::size_t> PayloadLengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 48; ++n) lengths.push_back(n);
    std::mt19937 random(20261222);
    for (int i = 0; i < 4; ++i)
        lengths.push_back(std::uniform_int_distribution<std::size_t>(49, 70000)(random));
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
            const std::string theirs = OpenSslSeal(seed, payload);
            ASSERT_EQ(ours, theirs);

            EXPECT_EQ(OpenSslOpenPayload(seed, ours), payload);
            EXPECT_EQ(OpenWithExport(seed, theirs), payload);
        }
    }
}

}  // namespace
