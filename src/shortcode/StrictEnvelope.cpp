#include "shortcode/StrictEnvelope.h"

#include <cstddef>

#include "crypto/AesEncrypt.h"
#include "crypto/Base64Url.h"
#include "shortcode/EnvelopePieces.h"
#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"

namespace divovivazezo::request {

namespace {

using crypto::AesEncrypt;
using crypto::Base64UrlDecodeInto;
using crypto::Base64UrlDecodeRoom;
using crypto::Base64UrlEncode;

constexpr std::size_t kGroupCharacters = 4;
constexpr std::size_t kGroupBytes = 3;

// How many bytes a body spells in the one spelling that Base64UrlEncode gives
// them, judged by its length and its last group: 0 when it is spelled otherwise
// there (a lone character, unused bits set, "=" where the encoder writes none).
// The groups before the last must still decode whole.
std::size_t CanonicalLength(std::string_view body) {
    if (body.empty() || body.size() % kGroupCharacters != 0) return 0;
    const std::string_view lastGroup = body.substr(body.size() - kGroupCharacters);
    unsigned char last[Base64UrlDecodeRoom(kGroupCharacters)];
    const std::size_t lastBytes = Base64UrlDecodeInto(lastGroup.data(), lastGroup.size(), last);
    if (lastBytes == 0 || Base64UrlEncode(last, static_cast<std::uint32_t>(lastBytes)) != lastGroup) return 0;
    return (body.size() / kGroupCharacters - 1) * kGroupBytes + lastBytes;
}

}  // namespace

dvz_status OpenEnvelopeStrictly(std::string_view seed, std::string_view body, std::string& payload) {
    payload.clear();
    const std::size_t length = CanonicalLength(body);
    if (length == 0 || length % kEnvelopeBlock != 0) return DVZ_E_NOT_REQUEST;

    static_assert(kEnvelopeKeyBytes == kEnvelopeBlock, "one block of key, one of IV");
    unsigned char key[kEnvelopeKeyBytes];
    if (!EnvelopeKeyBytes(seed, key)) return DVZ_E_NOT_REQUEST;
    AesEncrypt cipher;
    cipher.MakeKey(key, key, static_cast<int>(kEnvelopeBlock), static_cast<int>(kEnvelopeBlock));
    std::string plain(length, '\0');
    // A character outside the alphabet ends the decoding short.
    const DecipheredPieces done =
        DecipherInPieces(cipher, body, reinterpret_cast<unsigned char*>(&plain[0]), length);
    if (done.decoded != length) return DVZ_E_NOT_REQUEST;

    const auto padding = static_cast<unsigned char>(plain[length - 1]);
    if (padding < 1 || padding > kEnvelopeBlock) return DVZ_E_DOES_NOT_OPEN;
    for (std::size_t i = length - padding; i < length; ++i) {
        if (static_cast<unsigned char>(plain[i]) != padding) return DVZ_E_DOES_NOT_OPEN;
    }
    plain.resize(length - padding);
    payload.swap(plain);
    return DVZ_OK;
}

}  // namespace divovivazezo::request
