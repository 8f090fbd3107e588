// HPKE base mode with DHKEM(X25519, HKDF-SHA256), HKDF-SHA256 and AES-128-GCM
// against RFC 9180 Appendix A.1 (its base-mode key schedule and the encryption
// of sequence number 0), and its refusals: the all-zero shared value of every
// low-order point in Wycheproof's X25519 tests, and a wrong key.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "crypto/Hpke.h"
#include "support/Bytes.h"
#include "support/VectorFiles.h"

using namespace divovivazezo::crypto;

namespace {

ByteView View(const Bytes& bytes) { return ByteView(bytes.data(), bytes.size()); }

// RFC 9180 A.1.1, mode 0.
const Bytes kInfo = FromHex("4f6465206f6e2061204772656369616e2055726e");
const Bytes kEphemeralPrivate = FromHex("52c4a758a802cd8b936eceea314432798d5baf2d7e9235dc084ab1b9cfa2f736");
const Bytes kEphemeralPublic = FromHex("37fda3567bdbd628e88668c3c8d7e97d1d1253b6d4ea6d44c150f741f1bf4431");
const Bytes kRecipientPrivate = FromHex("4612c550263fc8ad58375df3f557aac531d26850903e55a9f23f21d8534e8ac8");
const Bytes kRecipientPublic = FromHex("3948cfe0ad1ddb695d780e59077195da6c56506b027329794ab02bca80815c4d");
const std::string kSharedSecret = "fe0e18c9f024ce43799ae393c7e8fe8fce9d218875e8227b0187c04e7d2ea1fc";
// A.1.1.1, sequence number 0.
const Bytes kPlain = FromHex("4265617574792069732074727574682c20747275746820626561757479");
const Bytes kAad = FromHex("436f756e742d30");
const std::string kSealed =
    "f938558b5d72f1a23810b4be2ab4f84331acc02fc97babc53a52ae8218a355a96d8770ac83d07bea87e13c512a";

TEST(Hpke, Rfc9180KeysAndEncapsulation) {
    Bytes key(kHpkeKeyBytes);
    HpkePublicKey(kEphemeralPrivate.data(), key.data());
    EXPECT_EQ(key, kEphemeralPublic);
    HpkePublicKey(kRecipientPrivate.data(), key.data());
    EXPECT_EQ(key, kRecipientPublic);

    Bytes enc(kHpkeKeyBytes), shared(32);
    ASSERT_TRUE(
        HpkeEncapsulate(kEphemeralPrivate.data(), kRecipientPublic.data(), enc.data(), shared.data()));
    EXPECT_EQ(enc, kEphemeralPublic);
    EXPECT_EQ(ToHex(shared), kSharedSecret);
    Bytes decapsulated(32);
    ASSERT_TRUE(
        HpkeDecapsulate(kRecipientPrivate.data(), kRecipientPublic.data(), enc.data(), decapsulated.data()));
    EXPECT_EQ(decapsulated, shared);
}

TEST(Hpke, Rfc9180KeySchedule) {
    const Bytes shared = FromHex(kSharedSecret);
    HpkeKeySchedule schedule;
    HpkeBaseKeySchedule(shared.data(), View(kInfo), &schedule);
    EXPECT_EQ(ToHex(schedule.key, sizeof schedule.key), "4531685d41d65f03dc48f6b8302c05b0");
    EXPECT_EQ(ToHex(schedule.baseNonce, sizeof schedule.baseNonce), "56d890e5accaaf011cff4b7d");
    EXPECT_EQ(ToHex(schedule.exporterSecret, sizeof schedule.exporterSecret),
              "45ff1c2e220db587171952c0592d5f5ebe103f1561a2614e38f2ffd47e99e3f8");
}

TEST(Hpke, Rfc9180SealAndOpenOfSequenceZero) {
    Bytes enc(kHpkeKeyBytes), sealed(kPlain.size() + kHpkeTagBytes);
    ASSERT_EQ(HpkeSealStatus::Sealed,
              HpkeSealWithEphemeralKey(kEphemeralPrivate.data(), kRecipientPublic.data(), View(kInfo),
                                       View(kAad), View(kPlain), enc.data(), sealed.data()));
    EXPECT_EQ(enc, kEphemeralPublic);
    EXPECT_EQ(ToHex(sealed), kSealed);

    Bytes plain(kPlain.size());
    ASSERT_TRUE(HpkeOpen(kRecipientPrivate.data(), kRecipientPublic.data(), kEphemeralPublic.data(),
                         View(kInfo), View(kAad), View(FromHex(kSealed)), plain.data()));
    EXPECT_EQ(plain, kPlain);
}

// RFC 9180 section 7.1.4: a low-order point as the recipient's key (sealing) or
// as enc (opening) gives the all-zero value, which is refused.
TEST(Hpke, RefusesTheAllZeroSharedValue) {
    std::vector<WycheproofTest> tests;
    std::string error;
    ASSERT_TRUE(ReadWycheproofTable(DIVOVIVAZEZO_TEST_DATA_DIR "/wycheproof-x25519.txt", 3, &tests, &error))
        << error;
    std::set<std::string> lowOrder;
    for (const WycheproofTest& test : tests) {
        if (test.values[2] == std::string(64, '0')) lowOrder.insert(test.values[1]);
    }
    ASSERT_GE(lowOrder.size(), 10u);
    const Bytes sealed = FromHex(kSealed);
    for (const std::string& hex : lowOrder) {
        const Bytes point = FromHex(hex);
        Bytes enc(kHpkeKeyBytes), out(kPlain.size() + kHpkeTagBytes);
        EXPECT_EQ(HpkeSealStatus::ZeroSharedValue,
                  HpkeSealWithEphemeralKey(kEphemeralPrivate.data(), point.data(), View(kInfo), View(kAad),
                                           View(kPlain), enc.data(), out.data()))
            << hex;
        EXPECT_EQ(HpkeSealStatus::ZeroSharedValue,
                  HpkeSeal(point.data(), View(kInfo), View(kAad), View(kPlain), enc.data(), out.data()))
            << hex;
        EXPECT_FALSE(HpkeOpen(kRecipientPrivate.data(), kRecipientPublic.data(), point.data(), View(kInfo),
                              View(kAad), View(sealed), out.data()))
            << hex;
    }
}

// Fresh keys from the system: distinct, and what one seals only its own opens.
TEST(Hpke, GeneratedKeysSealAndOpen) {
    Bytes privateA(kHpkeKeyBytes), publicA(kHpkeKeyBytes), privateB(kHpkeKeyBytes), publicB(kHpkeKeyBytes);
    ASSERT_TRUE(HpkeGenerateKeyPair(privateA.data(), publicA.data()));
    ASSERT_TRUE(HpkeGenerateKeyPair(privateB.data(), publicB.data()));
    EXPECT_NE(privateA, privateB);
    Bytes derived(kHpkeKeyBytes);
    HpkePublicKey(privateA.data(), derived.data());
    EXPECT_EQ(derived, publicA);

    Bytes enc(kHpkeKeyBytes), enc2(kHpkeKeyBytes), sealed(kPlain.size() + kHpkeTagBytes),
        sealed2(sealed.size());
    ASSERT_EQ(HpkeSealStatus::Sealed,
              HpkeSeal(publicA.data(), View(kInfo), View(kAad), View(kPlain), enc.data(), sealed.data()));
    ASSERT_EQ(HpkeSealStatus::Sealed,
              HpkeSeal(publicA.data(), View(kInfo), View(kAad), View(kPlain), enc2.data(), sealed2.data()));
    EXPECT_NE(enc, enc2) << "every seal draws its own ephemeral key";
    Bytes plain(kPlain.size());
    ASSERT_TRUE(HpkeOpen(privateA.data(), publicA.data(), enc.data(), View(kInfo), View(kAad), View(sealed),
                         plain.data()));
    EXPECT_EQ(plain, kPlain);
    EXPECT_FALSE(HpkeOpen(privateB.data(), publicB.data(), enc.data(), View(kInfo), View(kAad), View(sealed),
                          plain.data()));
    EXPECT_FALSE(HpkeOpen(privateA.data(), publicA.data(), enc.data(), View(kAad), View(kAad), View(sealed),
                          plain.data()))
        << "another info";
}

}  // namespace
