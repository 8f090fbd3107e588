// The sealing primitives against OpenSSL as a second implementation, on both
// paths: X25519 for random scalars and points, AES-128-GCM for random lengths,
// and HPKE composed from OpenSSL's X25519, HKDF and AES-128-GCM, each side
// opening what the other sealed for random texts, additional data and info.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "crypto/Aes128Gcm.h"
#include "crypto/Hpke.h"
#include "crypto/X25519.h"
#include "support/Bytes.h"
#include "support/OpenSslHpke.h"

using namespace divovivazezo::crypto;

namespace {

ByteView View(const Bytes& bytes) { return ByteView(bytes.data(), bytes.size()); }

std::size_t Draw(std::mt19937& random, std::size_t most) {
    return std::uniform_int_distribution<std::size_t>(0, most)(random);
}

TEST(SealingAgainstOpenSsl, X25519ForRandomScalarsAndPoints) {
    std::mt19937 random(7748u);
    for (int trial = 0; trial < 40; ++trial) {
        const Bytes scalar = RandomBytes(random, kX25519Bytes), u = RandomBytes(random, kX25519Bytes);
        Bytes ours(kX25519Bytes);
        X25519(ours.data(), scalar.data(), u.data());
        EXPECT_EQ(ToHex(ours), ToHex(OpenSslX25519(scalar, u))) << ToHex(scalar) << " " << ToHex(u);
    }
}

TEST(SealingAgainstOpenSsl, Aes128GcmForRandomLengths) {
    std::mt19937 random(38004u);
    for (int trial = 0; trial < 200; ++trial) {
        const Bytes key = RandomBytes(random, 16), nonce = RandomBytes(random, 12);
        const Bytes aad = RandomBytes(random, Draw(random, 70));
        const Bytes plain = RandomBytes(random, trial < 100 ? Draw(random, 70) : Draw(random, 3000));
        Aes128Gcm aead(key.data());
        Bytes sealed(plain.size() + Aes128Gcm::kTagBytes);
        ASSERT_TRUE(aead.Seal(nonce.data(), View(aad), View(plain), sealed.data()));
        ASSERT_EQ(ToHex(sealed), ToHex(OpenSslAes128GcmSeal(key, nonce, aad, plain)))
            << plain.size() << " bytes, " << aad.size() << " of additional data";
        Bytes opened(plain.size());
        ASSERT_TRUE(aead.Open(nonce.data(), View(aad), View(sealed), opened.data()));
        EXPECT_EQ(opened, plain);
    }
}

TEST(SealingAgainstOpenSsl, EachOpensWhatTheOtherSealed) {
    std::mt19937 random(9180u);
    for (int trial = 0; trial < 24; ++trial) {
        const Bytes info = RandomBytes(random, Draw(random, 40));
        const Bytes aad = RandomBytes(random, Draw(random, 60));
        const Bytes plain = RandomBytes(random, Draw(random, trial % 3 == 0 ? 3000 : 400));
        SCOPED_TRACE(std::to_string(plain.size()) + " bytes, " + std::to_string(aad.size()) +
                     " of additional data, " + std::to_string(info.size()) + " of info");

        // A key pair of OpenSSL's: the library seals, OpenSSL opens.
        const OpenSslHpkeRecipient theirs;
        Bytes enc(kHpkeKeyBytes), sealed(plain.size() + kHpkeTagBytes);
        ASSERT_EQ(HpkeSealStatus::Sealed, HpkeSeal(theirs.PublicKey().data(), View(info), View(aad),
                                                   View(plain), enc.data(), sealed.data()));
        const auto opened = theirs.Open(enc, info, aad, sealed);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(*opened, plain);

        // A key pair of the library's: OpenSSL seals, the library opens.
        Bytes privateKey(kHpkeKeyBytes), publicKey(kHpkeKeyBytes);
        ASSERT_TRUE(HpkeGenerateKeyPair(privateKey.data(), publicKey.data()));
        EXPECT_EQ(OpenSslHpkeRecipient(privateKey).PublicKey(), publicKey);
        const auto theirSeal = OpenSslHpkeSender(publicKey).Seal(info, aad, plain);
        ASSERT_TRUE(theirSeal.has_value());
        Bytes plainOut(plain.size());
        ASSERT_TRUE(HpkeOpen(privateKey.data(), publicKey.data(), theirSeal->enc.data(), View(info),
                             View(aad), View(theirSeal->sealed), plainOut.data()));
        EXPECT_EQ(plainOut, plain);

        // The same ephemeral key on both sides: the same bytes.
        const Bytes ephemeral = RandomBytes(random, kHpkeKeyBytes);
        ASSERT_EQ(HpkeSealStatus::Sealed,
                  HpkeSealWithEphemeralKey(ephemeral.data(), publicKey.data(), View(info), View(aad),
                                           View(plain), enc.data(), sealed.data()));
        const auto same = OpenSslHpkeSender(publicKey).Seal(info, aad, plain, ephemeral);
        ASSERT_TRUE(same.has_value());
        EXPECT_EQ(ToHex(enc), ToHex(same->enc));
        EXPECT_EQ(ToHex(sealed), ToHex(same->sealed));
    }
}

}  // namespace
