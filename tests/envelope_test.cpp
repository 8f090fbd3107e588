#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/LenientEnvelope.h"
#include "crypto/Base64Url.h"
#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"
#include "support/RequestTestSupport.h"
#include "support/UnpaddedCbc.h"

using divovivazezo::compat::DecryptionAES;
using divovivazezo::compat::kDamagedPaddingMessage;
using divovivazezo::crypto::Base64UrlEncode;
using divovivazezo::request::EncryptionAES;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;

namespace {

const std::string kSeed = "QfTz";

const std::string& DamagedPaddingLine() {
    static const std::string line = std::string(kDamagedPaddingMessage, sizeof kDamagedPaddingMessage) + "\n";
    return line;
}

std::string Seal(const std::string& payload, const std::string& seed = kSeed) {
    const RequestKeys keys = RequestKeysForSeed(seed);
    return EncryptionAES(keys.keyText, keys.ivText, payload);
}

std::string BodyDecipheringTo(const std::vector<unsigned char>& plain) {
    return unpaddedcbc::BodyDecipheringTo(plain, kSeed);
}

std::vector<unsigned char> Decipher(const std::string& body) { return unpaddedcbc::Decipher(body, kSeed); }

TEST(RequestKeys, KeyAndIvAreCutFromTheSeedsDigestText) {
    const RequestKeys keys = RequestKeysForSeed("abc");
    // SHA-256("abc") in base64url without "=": ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0
    EXPECT_EQ(keys.keyText, "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qc");
    EXPECT_EQ(keys.ivText, "ungWv48Bz-pBQUDe");
    EXPECT_FALSE(RequestKeysForSeed("").Usable());
}

// Body length, its "=" characters and the padding bytes inside, around the block
// boundaries.
TEST(Envelope, BodyLengthAndPaddingFollowThePayloadLength) {
    struct Row {
        std::size_t payloadBytes;
        std::size_t bodyCharacters;
        const char* ending;
    };
    const Row rows[] = {{0, 24, "=="}, {15, 24, "=="}, {16, 44, "="},
                        {31, 44, "="}, {32, 64, ""},   {47, 64, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.payloadBytes);
        const std::string payload(row.payloadBytes, 'p');
        const std::string body = Seal(payload);
        ASSERT_EQ(body.size(), row.bodyCharacters);
        const std::string ending(row.ending);
        EXPECT_EQ(body.substr(body.size() - ending.size()), ending);
        EXPECT_NE(body[body.size() - ending.size() - 1], '=');
        EXPECT_EQ(OpenWithExport(kSeed, body), payload);
        // PKCS#7: 1 to 16 bytes of their own count, a whole block after a full one.
        const std::vector<unsigned char> plain = Decipher(body);
        const std::size_t padding = 16 - row.payloadBytes % 16;
        ASSERT_EQ(plain.size(), row.payloadBytes + padding);
        EXPECT_EQ(std::vector<unsigned char>(plain.end() - static_cast<std::ptrdiff_t>(padding), plain.end()),
                  std::vector<unsigned char>(padding, static_cast<unsigned char>(padding)));
    }
}

TEST(Envelope, SealingIsDeterministicForOneSeedAndDiffersBetweenSeeds) {
    EXPECT_EQ(Seal("payload"), Seal("payload"));
    EXPECT_NE(Seal("payload", "AAAA"), Seal("payload", "AAAB"));
}

TEST(Envelope, BytesFromTheFirstNulAreNotCarriedButStillCountForThePadding) {
    const std::string payload("ab\0de", 5);
    const std::string body = Seal(payload);
    std::vector<unsigned char> expected = {'a', 'b', 0, 0, 0};
    expected.insert(expected.end(), 11, 11);
    EXPECT_EQ(Decipher(body), expected);
    EXPECT_EQ(OpenWithExport(kSeed, body), "ab");
}

TEST(Envelope, CharactersAfterTheBodyAreIgnored) {
    const std::string body = Seal("trailing");  // ends in "=="
    for (const char* tail : {"=", "==xyz", "AAAA", " more", "+/"}) {
        SCOPED_TRACE(tail);
        EXPECT_EQ(OpenWithExport(kSeed, body + tail), "trailing");
    }
    const std::string unpadded = Seal(std::string(32, 'u'));  // no "=" at all
    EXPECT_EQ(OpenWithExport(kSeed, unpadded + "=AAAA"), std::string(32, 'u'));
}

TEST(EnvelopePadding, TheCheckDecidesWhatIsReturnedAndWhenTheMessageIsWritten) {
    struct Row {
        const char* name;
        std::vector<unsigned char> plain;
        std::string payload;
        bool message;
    };
    auto block = [](const std::string& text, std::size_t fill, unsigned char last) {
        std::vector<unsigned char> bytes(text.begin(), text.end());
        bytes.resize(fill, 'z');
        bytes.push_back(last);
        return bytes;
    };
    std::vector<unsigned char> brokenRun = block("hello", 14, 'y');
    brokenRun.push_back(2);  // last byte 2, last-but-one not 2
    std::vector<unsigned char> validRun(10, 'v');
    validRun.insert(validRun.end(), 6, 6);
    std::vector<unsigned char> twoBlocksBroken(32, 'w');
    twoBlocksBroken[31] = 16;  // claims a whole padding block, but only one byte is 16
    const Row rows[] = {
        {"valid padding of 6", validRun, std::string(10, 'v'), false},
        {"last byte 2, run broken", brokenRun, "", true},
        {"last byte 16, run broken", twoBlocksBroken, "", true},
        {"sixteen bytes of 16", std::vector<unsigned char>(16, 16), "", false},
        {"last byte 0", block("as they stand", 15, 0), "as they standzz", false},
        {"last byte 17", block("kept", 15, 17), "keptzzzzzzzzzzz\x11", false},
        {"last byte 0x80", block("kept", 15, 0x80), "keptzzzzzzzzzzz\x80", false},
        {"last byte 255", block("kept", 15, 0xff), "keptzzzzzzzzzzz\xff", false},
        {"NUL inside", block(std::string("ab\0cd", 5), 15, 200), "ab", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string body = BodyDecipheringTo(row.plain);
        std::optional<std::string> opened;
        std::string written;
        {
            CapturedStdout out;
            opened = OpenWithExport(kSeed, body);
            written = out.Text();
        }
        EXPECT_EQ(opened, row.payload);
        EXPECT_EQ(written, row.message ? DamagedPaddingLine() : "");
    }
}

TEST(EnvelopeOpening, EdgeInputsGiveDefinedAnswers) {
    const std::string body = Seal("payload");
    struct Row {
        const char* name;
        std::string seed;
        std::string body;
    };
    const std::string twentyBytes = [] {
        const unsigned char bytes[20] = {1, 2, 3};
        return Base64UrlEncode(bytes, sizeof bytes);
    }();
    const Row rows[] = {
        {"empty seed", "", body},
        {"empty body", kSeed, ""},
        {"body of other characters", kSeed, "+/+/"},
        {"body not whole blocks", kSeed, twentyBytes},
        {"body cut short", kSeed, Seal(std::string(32, 'c')).substr(0, 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CapturedStdout out;
        EXPECT_EQ(OpenWithExport(row.seed, row.body), "");
        EXPECT_EQ(out.Text(), "");
    }
}

TEST(EnvelopeOpening, NullArgumentsGiveANullPointer) {
    EXPECT_EQ(DecryptionAES_Export(nullptr, "AAAA"), nullptr);
    EXPECT_EQ(DecryptionAES_Export("QfTz", nullptr), nullptr);
    EXPECT_EQ(DecryptionAES_Export(nullptr, nullptr), nullptr);
}

TEST(EnvelopeOpening, KeyTextsShorterThanABlockAreRefused) {
    const std::string body = Seal("payload");
    EXPECT_EQ(DecryptionAES("short", "short", body), "");
    EXPECT_EQ(DecryptionAES("", "", body), "");
    EXPECT_EQ(EncryptionAES("0123456789abcde", "0123456789abcdef", "payload"), "");
}

TEST(EnvelopeOpening, TheBufferHoldsAtLeast2048BytesAndNeverCutsThePayload) {
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{2047}, std::size_t{2048}, std::size_t{5000}}) {
        SCOPED_TRACE(length);
        std::string payload(length, 'q');
        for (std::size_t i = 0; i < length; ++i) payload[i] = static_cast<char>('a' + i % 26);
        char* buffer = DecryptionAES_Export(kSeed.c_str(), Seal(payload).c_str());
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(std::string(buffer), payload);
        buffer[std::max<std::size_t>(2048, length + 1) - 1] = '\0';  // the whole buffer is the caller's
        std::free(buffer);
    }
}

}  // namespace
