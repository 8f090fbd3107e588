// AES-128-GCM against the Wycheproof tests (128-bit keys, 96-bit nonces, 128-bit
// tags) and NIST's CAVP records of that shape, sealing and opening, on both
// paths: the AES instructions with PCLMULQDQ, and the portable code.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "crypto/Aes128Gcm.h"
#include "support/Bytes.h"
#include "support/VectorFiles.h"

using divovivazezo::crypto::Aes128Gcm;
using divovivazezo::crypto::ByteView;

namespace {

ByteView View(const Bytes& bytes) { return ByteView(bytes.data(), bytes.size()); }

Bytes Seal(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& plain) {
    Aes128Gcm aead(key.data());
    Bytes sealed(plain.size() + Aes128Gcm::kTagBytes);
    EXPECT_TRUE(aead.Seal(nonce.data(), View(aad), View(plain), sealed.data()));
    return sealed;
}

// The plain text, or "refused"; a refusal writes nothing.
std::string Open(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& sealed) {
    Aes128Gcm aead(key.data());
    const std::size_t size = sealed.size() < Aes128Gcm::kTagBytes ? 0 : sealed.size() - Aes128Gcm::kTagBytes;
    Bytes plain(size, 0xa5);
    if (!aead.Open(nonce.data(), View(aad), View(sealed), plain.data())) {
        EXPECT_EQ(plain, Bytes(size, 0xa5)) << "written although refused";
        return "refused";
    }
    return ToHex(plain);
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Aes128Gcm, WycheproofVectors) {
    std::vector<WycheproofTest> tests;
    std::string error;
    ASSERT_TRUE(ReadWycheproofTable(DIVOVIVAZEZO_TEST_DATA_DIR "/wycheproof-aes-gcm.txt", 6, &tests, &error))
        << error;
    for (const WycheproofTest& test : tests) {
        const Bytes key = test.Hex(0), nonce = test.Hex(1), aad = test.Hex(2), plain = test.Hex(3);
        const Bytes sealed = Join(test.Hex(4), test.Hex(5));
        if (test.result == "valid") {
            EXPECT_EQ(ToHex(Seal(key, nonce, aad, plain)), ToHex(sealed)) << test.Where();
            EXPECT_EQ(Open(key, nonce, aad, sealed), ToHex(plain)) << test.Where();
        } else {
            EXPECT_EQ(Open(key, nonce, aad, sealed), "refused") << test.Where();
        }
    }
}

#if defined(DIVOVIVAZEZO_TEST_CAVP_GCM_DIR)
bool ChosenShape(const std::map<std::string, std::string>& headers) {
    const auto is = [&](const char* name, const char* value) {
        const auto found = headers.find(name);
        return found != headers.end() && found->second == value;
    };
    return is("Keylen", "128") && is("IVlen", "96") && is("Taglen", "128");
}

// Read once for both paths.
const std::vector<CavpRecord>& CavpRecords(const char* file) {
    static std::map<std::string, std::vector<CavpRecord>> read;
    std::vector<CavpRecord>& records = read[file];
    if (records.empty()) {
        std::string error;
        EXPECT_TRUE(ReadCavpFile(std::string(DIVOVIVAZEZO_TEST_CAVP_GCM_DIR "/") + file, ChosenShape,
                                 &records, &error))
            << error;
        EXPECT_GT(records.size(), 300u) << file;
    }
    return records;
}

TEST(Aes128Gcm, CavpEncryptionRecords) {
    for (const CavpRecord& r : CavpRecords("gcmEncryptExtIV128.rsp")) {
        EXPECT_EQ(ToHex(Seal(r.Hex("Key"), r.Hex("IV"), r.Hex("AAD"), r.Hex("PT"))),
                  ToHex(Join(r.Hex("CT"), r.Hex("Tag"))))
            << r.Where();
    }
}

TEST(Aes128Gcm, CavpDecryptionRecords) {
    for (const CavpRecord& r : CavpRecords("gcmDecrypt128.rsp")) {
        EXPECT_EQ(Open(r.Hex("Key"), r.Hex("IV"), r.Hex("AAD"), Join(r.Hex("CT"), r.Hex("Tag"))),
                  r.fail ? "refused" : ToHex(r.Hex("PT")))
            << r.Where();
    }
}
#endif

// Shorter than a tag, or under other additional data: refused. In place both
// ways.
TEST(Aes128Gcm, RefusesDamageAndWorksInPlace) {
    const Bytes key = FromHex("feffe9928665731c6d6a8f9467308308"),
                nonce = FromHex("cafebabefacedbaddecaf888");
    const Bytes aad = BytesOf("/Activation/FnoActive");
    const Bytes plain = BytesOf("a text of some forty-three bytes, say, here");
    const Bytes sealed = Seal(key, nonce, aad, plain);
    for (std::size_t size = 0; size < Aes128Gcm::kTagBytes; ++size) {
        EXPECT_EQ(
            Open(key, nonce, aad, Bytes(sealed.begin(), sealed.begin() + static_cast<std::ptrdiff_t>(size))),
            "refused");
    }
    Bytes otherAad = aad;
    otherAad.back() ^= 1;
    EXPECT_EQ(Open(key, nonce, otherAad, sealed), "refused");

    Bytes buffer = plain;
    buffer.resize(plain.size() + Aes128Gcm::kTagBytes);
    Aes128Gcm aead(key.data());
    ASSERT_TRUE(aead.Seal(nonce.data(), View(aad), ByteView(buffer.data(), plain.size()), buffer.data()));
    EXPECT_EQ(buffer, sealed);
    ASSERT_TRUE(aead.Open(nonce.data(), View(aad), View(buffer), buffer.data()));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(plain.size())), plain);
}

}  // namespace
