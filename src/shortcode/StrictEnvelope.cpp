#include "shortcode/StrictEnvelope.h"

#include <cstdint>
#include <limits>

#include "crypto/AesEncrypt.h"
#include "crypto/Base64Url.h"
#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"

namespace divovivazezo::request {

namespace {

using crypto::AesEncrypt;
using crypto::Base64UrlDecode;
using crypto::Base64UrlEncode;

}  // namespace

dvz_status OpenEnvelopeStrictly(const std::string& seed, const std::string& body, std::string& payload) {
    payload.clear();
    const std::string cipherBytes = Base64UrlDecode(body);
    const std::size_t length = cipherBytes.size();
    if (length == 0 || length % kEnvelopeBlock != 0 || length > std::numeric_limits<std::uint32_t>::max()) {
        return DVZ_E_NOT_REQUEST;
    }
    // One spelling per cipher text: no lone characters, unused bits or text after the padding.
    if (Base64UrlEncode(reinterpret_cast<const unsigned char*>(cipherBytes.data()),
                        static_cast<std::uint32_t>(length)) != body) {
        return DVZ_E_NOT_REQUEST;
    }

    const RequestKeys keys = RequestKeysForSeed(seed);
    AesEncrypt cipher;
    if (!KeyEnvelopeCipher(cipher, keys.keyText, keys.ivText)) return DVZ_E_NOT_REQUEST;
    std::string plain(length, '\0');
    cipher.Decrypt(reinterpret_cast<const unsigned char*>(cipherBytes.data()),
                   reinterpret_cast<unsigned char*>(&plain[0]), length, AesEncrypt::CBC);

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
