// Sealed requests through the C interface: the four paths sealed and opened,
// what the opened request says, the key ring (rotation, refusals), key texts,
// and tampering: every one-bit flip of the sealed bytes and of the characters
// of the request data, and every path edit, is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/Base64UrlUnpadded.h"
#include "crypto/Hpke.h"
#include "divovivazezo.h"
#include "shortcode/SealedRequestData.h"
#include "support/Bytes.h"
#include "support/CInterfaceTestSupport.h"
#include "support/SealingTestSupport.h"

namespace {

const std::string kServiceUrl = DIVOVIVAZEZO_TEST_SERVICE_URL;
const char* const kPaths[] = {"/Activation/linuxActive", "/Activation/linuxReturn", "/Activation/FnoActive",
                              "/Activation/FnoReturn"};

class SealedRequests : public testing::Test {
protected:
    static void SetUpTestSuite() {
        keys_ = new KeyPairTexts(GenerateKeyPair());
        ring_ = MakeRing({keys_->privateKey}).ring.release();
    }
    static void TearDownTestSuite() {
        dvz_key_ring_free(ring_);
        delete keys_;
    }
    static const KeyPairTexts& Keys() { return *keys_; }
    static const dvz_key_ring* Ring() { return ring_; }

private:
    static KeyPairTexts* keys_;
    static dvz_key_ring* ring_;
};
KeyPairTexts* SealedRequests::keys_ = nullptr;
dvz_key_ring* SealedRequests::ring_ = nullptr;

// The request data after "?request=".
std::string DataOf(const std::string& address) { return address.substr(address.find("?request=") + 9); }
std::string WithData(const std::string& address, const std::string& data) {
    return address.substr(0, address.find("?request=") + 9) + data;
}

Bytes SealedBytes(const std::string& data) {
    std::size_t count = 0;
    EXPECT_TRUE(divovivazezo::crypto::Base64UrlUnpaddedBytes(data.size() - 1, &count));
    Bytes bytes(count);
    EXPECT_TRUE(
        divovivazezo::crypto::DecodeBase64UrlUnpadded(data.data() + 1, data.size() - 1, bytes.data(), count));
    return bytes;
}

std::string SealedData(const Bytes& bytes) {
    std::string data(1 + divovivazezo::crypto::Base64UrlUnpaddedLength(bytes.size()), '2');
    divovivazezo::crypto::EncodeBase64UrlUnpadded(bytes.data(), bytes.size(), &data[1]);
    return data;
}

TEST_F(SealedRequests, EachPathSealsAndOpensWithItsFields) {
    struct Case {
        const char* path;
        BuiltAddress built;
        int backend;
        int kind;
    } cases[] = {
        {kPaths[0], BuildSealedBitanswer(Keys().publicKey, "a Bitanswer request", DVZ_ACTIVATION),
         DVZ_BITANSWER, DVZ_ACTIVATION},
        {kPaths[1], BuildSealedBitanswer(Keys().publicKey, "a Bitanswer request", DVZ_RETURN), DVZ_BITANSWER,
         DVZ_RETURN},
        {kPaths[2], BuildSealedFno(Keys().publicKey, "RC-1", "LC-1", "M-1", "P-1", DVZ_ACTIVATION), DVZ_FNO,
         DVZ_ACTIVATION},
        {kPaths[3], BuildSealedFno(Keys().publicKey, "RC-1", "", "M-1", "P-1", DVZ_RETURN), DVZ_FNO,
         DVZ_RETURN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(c.built.status, DVZ_OK);
        EXPECT_EQ(c.built.address.rfind(kServiceUrl + c.path + "?request=2", 0), 0u) << c.built.address;
        const OpenResult opened = OpenWithKeys(c.built.address, Ring());
        ASSERT_EQ(opened.status, DVZ_OK) << dvz_status_text(opened.status);
        const dvz_request* r = opened.request.get();
        EXPECT_EQ(dvz_request_sealed(r), 1);
        EXPECT_STREQ(dvz_request_key_id(r), KeyIdOf(Keys().publicKey).c_str());
        EXPECT_EQ(dvz_request_seed(r), nullptr);
        EXPECT_EQ(dvz_request_backend(r), c.backend);
        EXPECT_EQ(dvz_request_kind(r), c.kind);
        if (c.backend == DVZ_FNO) {
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_REQUEST_CODE), "RC-1");
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_LICENSE_CODE), c.kind == DVZ_RETURN ? "" : "LC-1");
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_MACHINE_ID), "M-1");
        } else {
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_REQUEST_TEXT), "a Bitanswer request");
        }
        // The plain text is the payload of the seed envelope.
        const BuiltAddress plain =
            c.backend == DVZ_FNO ? BuildFno("RC-1", c.kind == DVZ_RETURN ? "" : "LC-1", "M-1", "P-1", c.kind)
                                 : BuildBitanswer("a Bitanswer request", c.kind);
        const OpenResult plainOpened = Open(plain.address);
        ASSERT_EQ(plainOpened.status, DVZ_OK);
        EXPECT_STREQ(dvz_request_payload(r), dvz_request_payload(plainOpened.request.get()));
        EXPECT_EQ(dvz_request_sealed(plainOpened.request.get()), 0);
        EXPECT_EQ(dvz_request_key_id(plainOpened.request.get()), nullptr);

        // The origin-form target, as a service sees it, opens too.
        const std::string target = c.built.address.substr(kServiceUrl.size());
        EXPECT_EQ(OpenWithKeys(target, Ring()).status, DVZ_OK);
    }
    // Every seal draws its own ephemeral key.
    EXPECT_NE(BuildSealedBitanswer(Keys().publicKey, "r", DVZ_ACTIVATION).address,
              BuildSealedBitanswer(Keys().publicKey, "r", DVZ_ACTIVATION).address);
}

TEST_F(SealedRequests, StatusesOfWhatDoesNotOpen) {
    const std::string address =
        BuildSealedFno(Keys().publicKey, "RC", "LC", "M", "P", DVZ_ACTIVATION).address;
    const std::string data = DataOf(address);
    const MadeRing otherRing = MakeRing({GenerateKeyPair().privateKey});
    const struct {
        const char* what;
        std::string text;
        const dvz_key_ring* ring;
        dvz_status status;
    } rows[] = {
        {"no key ring", address, nullptr, DVZ_E_NO_KEY_RING},
        {"another service's ring", address, otherRing.ring.get(), DVZ_E_UNKNOWN_KEY},
        {"bare sealed data", data, Ring(), DVZ_E_PATH},
        {"a path that is none of the four", kServiceUrl + "/Activation/Other?request=" + data, Ring(),
         DVZ_E_PATH},
        {"padded with =", address + "=", Ring(), DVZ_E_NOT_REQUEST},
        {"a lone last character", address + "A", Ring(), DVZ_E_NOT_REQUEST},
        {"a character outside base64url", WithData(address, data.substr(0, 10) + "+" + data.substr(11)),
         Ring(), DVZ_E_NOT_REQUEST},
        {"shorter than id, enc and tag", WithData(address, SealedData(Bytes(51, 7))), Ring(),
         DVZ_E_NOT_REQUEST},
        {"only the mark", WithData(address, "2"), Ring(), DVZ_E_NOT_REQUEST},
    };
    for (const auto& row : rows) {
        const OpenResult opened = OpenWithKeys(row.text, row.ring);
        EXPECT_EQ(opened.status, row.status) << row.what;
        EXPECT_EQ(opened.request, nullptr) << row.what;
    }
    EXPECT_EQ(Open(address).status, DVZ_E_NO_KEY_RING) << "dvz_open has no ring";
    // The seed envelope opens with a ring as without.
    EXPECT_EQ(OpenWithKeys(BuildFno("RC", "LC", "M", "P", DVZ_ACTIVATION).address, Ring()).status, DVZ_OK);
}

// Any changed bit of the key id, enc, cipher text or tag, and any changed bit
// of a character (where the text stays base64url at all), is refused.
TEST_F(SealedRequests, EveryOneBitFlipIsRefused) {
    const std::string address = BuildSealedBitanswer(Keys().publicKey, "r", DVZ_RETURN).address;
    const std::string data = DataOf(address);
    const Bytes bytes = SealedBytes(data);
    for (std::size_t bit = 0; bit < 8 * bytes.size(); ++bit) {
        Bytes flipped = bytes;
        flipped[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        const dvz_status status = OpenWithKeys(WithData(address, SealedData(flipped)), Ring()).status;
        EXPECT_EQ(status, bit < 32 ? DVZ_E_UNKNOWN_KEY : DVZ_E_DOES_NOT_OPEN) << "bit " << bit;
    }
    for (std::size_t bit = 0; bit < 8 * data.size(); ++bit) {
        std::string flipped = data;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        if (flipped[bit / 8] == '\0') continue;  // a C text ends there
        const dvz_status status = OpenWithKeys(WithData(address, flipped), Ring()).status;
        EXPECT_NE(status, DVZ_OK) << "bit " << bit << " of the text";
    }
}

// The path is sealed in: activation for return, one back end for the other.
TEST_F(SealedRequests, EveryPathEditIsRefused) {
    for (const char* sealedFor : kPaths) {
        const bool fno = std::strstr(sealedFor, "Fno") != nullptr;
        const int kind = std::strstr(sealedFor, "Return") != nullptr ? DVZ_RETURN : DVZ_ACTIVATION;
        const std::string data =
            DataOf(fno ? BuildSealedFno(Keys().publicKey, "RC", "LC", "M", "P", kind).address
                       : BuildSealedBitanswer(Keys().publicKey, "r", kind).address);
        for (const char* path : kPaths) {
            const dvz_status status = OpenWithKeys(kServiceUrl + path + "?request=" + data, Ring()).status;
            EXPECT_EQ(status, path == sealedFor ? DVZ_OK : DVZ_E_DOES_NOT_OPEN)
                << sealedFor << " as " << path;
        }
    }
}

TEST(SealedKeyRings, RotationRefusalsAndKeyFiles) {
    const KeyPairTexts oldKey = GenerateKeyPair(), newKey = GenerateKeyPair();
    const MadeRing both = MakeRing({oldKey.privateKey, newKey.privateKey + "\n"});
    ASSERT_EQ(both.status, DVZ_OK);
    for (const KeyPairTexts* key : {&oldKey, &newKey}) {
        const OpenResult opened =
            OpenWithKeys(BuildSealedBitanswer(key->publicKey, "r", DVZ_ACTIVATION).address, both.ring.get());
        ASSERT_EQ(opened.status, DVZ_OK);
        EXPECT_STREQ(dvz_request_key_id(opened.request.get()), KeyIdOf(key->publicKey).c_str());
    }
    EXPECT_NE(KeyIdOf(oldKey.publicKey), KeyIdOf(newKey.publicKey));
    EXPECT_EQ(KeyIdOf(oldKey.publicKey).size(), 8u);
    EXPECT_EQ(KeyIdOf(oldKey.publicKey).find_first_not_of("0123456789abcdef"), std::string::npos);

    const struct {
        const char* what;
        std::vector<std::string> keys;
        dvz_status status;
    } rows[] = {
        {"none", {}, DVZ_E_EMPTY},
        {"one key twice", {oldKey.privateKey, oldKey.privateKey + "\r\n"}, DVZ_E_DUPLICATE_KEY},
        {"a key file's line end", {oldKey.privateKey + "\r\n"}, DVZ_OK},
        {"two line ends", {oldKey.privateKey + "\n\n"}, DVZ_E_KEY},
        {"padded with =", {oldKey.privateKey + "="}, DVZ_E_KEY},
        {"a character short", {oldKey.privateKey.substr(1)}, DVZ_E_KEY},
        {"a space in front", {" " + oldKey.privateKey}, DVZ_E_KEY},
        {"unused bits set", {oldKey.privateKey.substr(0, 42) + "B"}, DVZ_E_KEY},  // "B" is 1
        {"a good and a bad key", {newKey.privateKey, "x"}, DVZ_E_KEY},
    };
    for (const auto& row : rows) {
        const MadeRing made = MakeRing(row.keys);
        EXPECT_EQ(made.status, row.status) << row.what;
        EXPECT_EQ(made.ring != nullptr, row.status == DVZ_OK) << row.what;
    }
    dvz_key_ring* ring = reinterpret_cast<dvz_key_ring*>(1);
    EXPECT_EQ(dvz_key_ring_new(nullptr, 1, &ring), DVZ_E_ARGUMENT);
    EXPECT_EQ(ring, nullptr);
    const char* withNull[] = {oldKey.privateKey.c_str(), nullptr};
    EXPECT_EQ(dvz_key_ring_new(withNull, 2, &ring), DVZ_E_ARGUMENT);
    EXPECT_EQ(dvz_key_ring_new(withNull, 1, nullptr), DVZ_E_ARGUMENT);
    dvz_key_ring_free(nullptr);
}

TEST(SealedKeyTexts, KeyPairsPublicKeysAndWhatCannotBeSealedFor) {
    const KeyPairTexts pair = GenerateKeyPair();
    ASSERT_EQ(pair.privateKey.size(), 43u);
    ASSERT_EQ(pair.publicKey.size(), 43u);
    EXPECT_NE(pair.privateKey, GenerateKeyPair().privateKey);
    char* publicKey = nullptr;
    ASSERT_EQ(dvz_public_key((pair.privateKey + "\n").c_str(), &publicKey), DVZ_OK);
    EXPECT_EQ(DvzText(publicKey).get(), pair.publicKey);
    EXPECT_EQ(dvz_public_key("not a key", &publicKey), DVZ_E_KEY);
    EXPECT_EQ(publicKey, nullptr);

    // The all-zero point (and every other of low order) gives no shared secret.
    const std::string zeroPoint(43, 'A');
    EXPECT_EQ(BuildSealedBitanswer(zeroPoint, "r", DVZ_ACTIVATION).status, DVZ_E_KEY);
    EXPECT_EQ(BuildSealedFno(pair.publicKey + "=", "RC", "LC", "M", "P", DVZ_ACTIVATION).status, DVZ_E_KEY);
    EXPECT_EQ(BuildSealedFno(pair.publicKey + "\n", "RC", "LC", "M", "P", DVZ_ACTIVATION).status, DVZ_E_KEY)
        << "a public key text is exactly its 43 characters";
    // The values are checked as the seed envelope builders check them.
    EXPECT_EQ(BuildSealedFno(pair.publicKey, "", "LC", "M", "P", DVZ_ACTIVATION).status, DVZ_E_EMPTY);
    EXPECT_EQ(BuildSealedFno(pair.publicKey, "RC", "LC", "M", "P", 2).status, DVZ_E_ARGUMENT);
    char* address = reinterpret_cast<char*>(1);
    EXPECT_EQ(dvz_bitanswer_sealed_address(nullptr, "r", DVZ_ACTIVATION, &address), DVZ_E_ARGUMENT);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(dvz_sealing_key(), nullptr) << "this build seals only when asked";
    dvz_free_secret(nullptr);
}

// The worked example of docs/wire-format.md: RFC 9180's test keys of this suite,
// its ephemeral key, and the exact request data, which opens again.
TEST(SealedWireFormat, TheWorkedExampleOfTheDocumentation) {
    const Bytes privateKey = FromHex("4612c550263fc8ad58375df3f557aac531d26850903e55a9f23f21d8534e8ac8");
    const Bytes ephemeral = FromHex("52c4a758a802cd8b936eceea314432798d5baf2d7e9235dc084ab1b9cfa2f736");
    Bytes publicKey(32);
    divovivazezo::crypto::HpkePublicKey(privateKey.data(), publicKey.data());
    const std::string payload =
        "{\"requestCode\": \"RC-7Q2X-9KD4\",\"licenseCode\": \"LIC-2024-000123\",\"identifyCode\": "
        "\"218185354\","
        "\"machineId\": \"WS-0042\",\"productName\": \"Widget Pro\"}";
    std::string data;
    ASSERT_EQ(divovivazezo::request::SealRequestDataWithEphemeralKey(ephemeral.data(), publicKey.data(),
                                                                     "/Activation/FnoActive", payload, data),
              DVZ_OK);
    EXPECT_EQ(data,
              "2iyKM1zf9o1Z729Yo6IZow8jX6X0dElO21OptRMFQ90Hxv0QxmyXCBJZwa7z3YcBV7UpPgrE3YJta6FjJCOmW57C"
              "lt797ST_JrORpTdswTtO5X-2LhBL5BTdyLwhh8i0QOi-XOOyC7F7JePjemqd-Zrifg4Tf-xBqs8dqZGyjV_retqwv"
              "ULYm82TcWMwENoghGuKA6FUAD5LGesC4o-K5P8rAEbU069xPNRjueQwaaqWTL2-9mhZJOQxEYEdeZ4n_Ljtx");
    EXPECT_EQ(KeyIdOf("OUjP4K0d22ldeA5ZB3GV2mxWUGsCcyl5SrAryoCBXE0"), "8b228cd7");
    const MadeRing ring = MakeRing({"RhLFUCY_yK1YN13z9VeqxTHSaFCQPlWp8j8h2FNOisg"});
    const OpenResult opened =
        OpenWithKeys(kServiceUrl + "/Activation/FnoActive?request=" + data, ring.ring.get());
    ASSERT_EQ(opened.status, DVZ_OK);
    EXPECT_EQ(dvz_request_payload(opened.request.get()), payload);
}

}  // namespace
