// Openings of bodies longer than the pieces in which they are decoded and
// deciphered (3072 bytes, 4096 characters): both readers against OpenSSL at and
// around the pieces' edges, and a body damaged in a later piece.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "compat/LenientEnvelope.h"
#include "divovivazezo.h"
#include "shortcode/RequestKeys.h"
#include "shortcode/StrictEnvelope.h"
#include "support/OpenSslOracle.h"
#include "support/RequestTestSupport.h"

namespace {

using divovivazezo::compat::DecryptionAES;
using divovivazezo::request::OpenEnvelopeStrictly;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;

const std::string kSeed = "QfTz";
constexpr std::size_t kPieceCharacters = 4096;

std::string Payload(std::size_t length) {
    std::string payload(length, '\0');
    for (std::size_t i = 0; i < length; ++i) payload[i] = static_cast<char>('!' + i * 7 % 90);
    return payload;
}

std::string Lenient(const std::string& body) {
    const RequestKeys keys = RequestKeysForSeed(kSeed);
    return DecryptionAES(keys.keyText, keys.ivText, body);
}

std::optional<std::string> Strict(const std::string& body) {
    std::string payload;
    if (OpenEnvelopeStrictly(kSeed, body, payload) != DVZ_OK) return std::nullopt;
    return payload;
}

// Cipher texts of one piece less a block, one piece, one piece and a block, two
// pieces (whose body ends in "=" and in "=="), and many pieces.
TEST(LongEnvelope, BothReadersOpenWhatOpenSslSeals) {
    for (const std::size_t length :
         {std::size_t{3055}, std::size_t{3056}, std::size_t{3071}, std::size_t{3072}, std::size_t{6143},
          std::size_t{6144}, std::size_t{6160}, std::size_t{100000}}) {
        SCOPED_TRACE(length);
        const std::string payload = Payload(length);
        const std::string body = OpenSslSeal(kSeed, payload);
        ASSERT_EQ(OpenSslOpenPayload(kSeed, body), payload);
        EXPECT_EQ(Strict(body), payload);
        EXPECT_EQ(Lenient(body), payload);
        EXPECT_EQ(OpenWithExport(kSeed, body), payload);
    }
}

// A character outside the alphabet: the strict reader refuses the body, the
// lenient one reads up to it, as it reads the body cut there.
TEST(LongEnvelope, ADamagedLaterPieceIsRefusedOrReadUpToTheDamage) {
    const std::string body = OpenSslSeal(kSeed, Payload(20000));
    for (const std::size_t at :
         {kPieceCharacters, kPieceCharacters + 1, 2 * kPieceCharacters + 64, body.size() - 5}) {
        SCOPED_TRACE(at);
        std::string damaged = body;
        damaged[at] = '.';
        EXPECT_EQ(Strict(damaged), std::nullopt);
        CapturedStdout out;
        EXPECT_EQ(Lenient(damaged), Lenient(body.substr(0, at)));
    }
    // Whole pieces, then bytes that are no whole number of blocks: nothing at all.
    EXPECT_EQ(Lenient(body.substr(0, 2 * kPieceCharacters + 8)), "");
}

TEST(LongEnvelope, AnFnoAddressOfManyPiecesOpensToItsValues) {
    const std::string requestCode = Payload(50000);
    char* address = nullptr;
    ASSERT_EQ(dvz_fno_address(requestCode.c_str(), "L", "M", "P", DVZ_ACTIVATION, &address), DVZ_OK);
    dvz_request* request = nullptr;
    EXPECT_EQ(dvz_open(address, &request), DVZ_OK);
    dvz_free(address);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(dvz_request_field(request, DVZ_FIELD_REQUEST_CODE), requestCode);
    dvz_request_free(request);
}

}  // namespace
