// X25519 against RFC 7748 (sections 5.2 and 6.1, the iterated function to 1,000
// steps) and every Wycheproof test: non-canonical and twist points, low-order
// points with their all-zero results, and the edge cases of the arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/X25519.h"
#include "support/Bytes.h"
#include "support/VectorFiles.h"

using divovivazezo::crypto::kX25519Bytes;
using divovivazezo::crypto::X25519;
using divovivazezo::crypto::X25519PublicKey;

namespace {

std::string X25519Hex(const Bytes& scalar, const Bytes& u) {
    unsigned char out[kX25519Bytes];
    X25519(out, scalar.data(), u.data());
    return ToHex(out, sizeof out);
}

// Section 5.2: scalars that clamping changes, and a u with its top bit set.
TEST(X25519, Rfc7748FunctionVectors) {
    EXPECT_EQ(X25519Hex(FromHex("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4"),
                        FromHex("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c")),
              "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");
    EXPECT_EQ(X25519Hex(FromHex("4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d"),
                        FromHex("e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493")),
              "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957");
}

// Section 5.2: k = u = 9, then k, u = X25519(k, u), k; after 1 and 1,000 steps.
TEST(X25519, Rfc7748IteratedToOneThousand) {
    Bytes k(kX25519Bytes, 0), u(kX25519Bytes, 0);
    k[0] = u[0] = 9;
    for (int step = 1; step <= 1000; ++step) {
        Bytes next(kX25519Bytes);
        X25519(next.data(), k.data(), u.data());
        u = k;
        k = next;
        if (step == 1) {
            EXPECT_EQ(ToHex(k), "422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079");
        }
    }
    EXPECT_EQ(ToHex(k), "684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51");
}

// Section 6.1: both public keys from the base point, and one shared value.
TEST(X25519, Rfc7748DiffieHellman) {
    const Bytes alice = FromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const Bytes bob = FromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    Bytes alicePublic(kX25519Bytes), bobPublic(kX25519Bytes);
    X25519PublicKey(alicePublic.data(), alice.data());
    X25519PublicKey(bobPublic.data(), bob.data());
    EXPECT_EQ(ToHex(alicePublic), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(ToHex(bobPublic), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const std::string shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    EXPECT_EQ(X25519Hex(alice, bobPublic), shared);
    EXPECT_EQ(X25519Hex(bob, alicePublic), shared);
}

// The function itself computes every case; refusing the all-zero result is
// HPKE's part (its tests).
TEST(X25519, WycheproofVectors) {
    std::vector<WycheproofTest> tests;
    std::string error;
    ASSERT_TRUE(ReadWycheproofTable(DIVOVIVAZEZO_TEST_DATA_DIR "/wycheproof-x25519.txt", 3, &tests, &error))
        << error;
    for (const WycheproofTest& test : tests) {
        EXPECT_EQ(X25519Hex(test.Hex(0), test.Hex(1)), test.values[2]) << test.Where();
    }
}

// Output over an input: the ladder reads its inputs before it writes.
TEST(X25519, OutputMayBeAnInput) {
    const Bytes scalar = FromHex("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4");
    Bytes u = FromHex("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c");
    X25519(u.data(), scalar.data(), u.data());
    EXPECT_EQ(ToHex(u), "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");
    Bytes k = scalar;
    const Bytes point = FromHex("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c");
    X25519(k.data(), k.data(), point.data());
    EXPECT_EQ(ToHex(k), "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");
}

}  // namespace
