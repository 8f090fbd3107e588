// The wire format of sealed requests against OpenSSL: the library's sealed
// request data, taken apart by hand (mark, key id, enc, cipher text and tag),
// opens with OpenSSL's X25519, HKDF and AES-128-GCM composed into HPKE under the
// request path and the format's info; and request data that OpenSSL seals the
// same way opens in the library. Random texts, on both paths.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "divovivazezo.h"
#include "support/Bytes.h"
#include "support/CInterfaceTestSupport.h"
#include "support/OpenSslHpke.h"
#include "support/OpenSslOracle.h"
#include "support/SealingTestSupport.h"

namespace {

const std::string kServiceUrl = DIVOVIVAZEZO_TEST_SERVICE_URL;
const Bytes kInfo = BytesOf("DIvOvivaZezo request v2");

Bytes Decoded(const std::string& base64url) { return BytesOf(OpenSslBase64UrlDecode(base64url)); }

std::string Encoded(const Bytes& bytes) {
    std::string text = OpenSslBase64UrlEncode(bytes.data(), bytes.size());
    return text.substr(0, text.find('='));
}

Bytes KeyIdBytes(const Bytes& publicKey) {
    const Bytes digest = OpenSslSha256(publicKey.data(), publicKey.size());
    return Bytes(digest.begin(), digest.begin() + 4);
}

std::string RandomText(std::mt19937& random, std::size_t most) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    std::string text(std::uniform_int_distribution<std::size_t>(1, most)(random), 'x');
    for (char& c : text)
        c = kLetters[std::uniform_int_distribution<std::size_t>(0, sizeof kLetters - 2)(random)];
    return text;
}

TEST(SealedRequestsAgainstOpenSsl, OpenSslOpensWhatTheLibrarySeals) {
    std::mt19937 random(2020u);
    const KeyPairTexts keys = GenerateKeyPair();
    const OpenSslHpkeRecipient recipient(Decoded(keys.privateKey));
    ASSERT_EQ(recipient.PublicKey(), Decoded(keys.publicKey));
    for (int trial = 0; trial < 12; ++trial) {
        const bool fno = trial % 2 == 0;
        const int kind = trial % 4 < 2 ? DVZ_ACTIVATION : DVZ_RETURN;
        const std::string text = RandomText(random, trial < 6 ? 60 : 2000);
        const BuiltAddress built = fno ? BuildSealedFno(keys.publicKey, text, "LC", "M", "P", kind)
                                       : BuildSealedBitanswer(keys.publicKey, text, kind);
        ASSERT_EQ(built.status, DVZ_OK);
        const std::string path(dvz_request_path(fno ? DVZ_FNO : DVZ_BITANSWER, kind));
        const std::string prefix = kServiceUrl + path + "?request=2";
        ASSERT_EQ(built.address.rfind(prefix, 0), 0u);
        const Bytes sealed = Decoded(built.address.substr(prefix.size()));
        ASSERT_GT(sealed.size(), 52u);
        EXPECT_EQ(Bytes(sealed.begin(), sealed.begin() + 4), KeyIdBytes(recipient.PublicKey()));
        const auto plain = recipient.Open(Bytes(sealed.begin() + 4, sealed.begin() + 36), kInfo,
                                          BytesOf(path), Bytes(sealed.begin() + 36, sealed.end()));
        ASSERT_TRUE(plain.has_value()) << built.address;
        const OpenResult opened = OpenWithKeys(built.address, MakeRing({keys.privateKey}).ring.get());
        ASSERT_EQ(opened.status, DVZ_OK);
        EXPECT_EQ(std::string(plain->begin(), plain->end()), dvz_request_payload(opened.request.get()));
    }
}

TEST(SealedRequestsAgainstOpenSsl, TheLibraryOpensWhatOpenSslSeals) {
    std::mt19937 random(2021u);
    const KeyPairTexts keys = GenerateKeyPair();
    const MadeRing ring = MakeRing({keys.privateKey});
    const OpenSslHpkeSender sender(Decoded(keys.publicKey));
    for (int trial = 0; trial < 12; ++trial) {
        const bool fno = trial % 2 == 1;
        const int kind = trial % 4 < 2 ? DVZ_RETURN : DVZ_ACTIVATION;
        const std::string text = RandomText(random, trial < 6 ? 60 : 2000);
        // The payload as the seed envelope builders write it.
        const BuiltAddress plainAddress =
            fno ? BuildFno(text, "LC", "M", "P", kind) : BuildBitanswer(text, kind);
        const OpenResult plainOpened = Open(plainAddress.address);
        ASSERT_EQ(plainOpened.status, DVZ_OK);
        const std::string payload = dvz_request_payload(plainOpened.request.get());

        const std::string path(dvz_request_path(fno ? DVZ_FNO : DVZ_BITANSWER, kind));
        const auto sealed = sender.Seal(kInfo, BytesOf(path), BytesOf(payload));
        ASSERT_TRUE(sealed.has_value());
        Bytes data = KeyIdBytes(Decoded(keys.publicKey));
        data.insert(data.end(), sealed->enc.begin(), sealed->enc.end());
        data.insert(data.end(), sealed->sealed.begin(), sealed->sealed.end());
        const std::string address = kServiceUrl + path + "?request=2" + Encoded(data);

        const OpenResult opened = OpenWithKeys(address, ring.ring.get());
        ASSERT_EQ(opened.status, DVZ_OK) << dvz_status_text(opened.status);
        EXPECT_EQ(dvz_request_payload(opened.request.get()), payload);
        EXPECT_EQ(dvz_request_kind(opened.request.get()), kind);
        EXPECT_EQ(FieldOf(opened.request.get(), fno ? DVZ_FIELD_REQUEST_CODE : DVZ_FIELD_REQUEST_TEXT), text);
    }
}

}  // namespace
