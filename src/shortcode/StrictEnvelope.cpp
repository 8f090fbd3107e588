#include "shortcode/StrictEnvelope.h"

#include <cstdint>
#include <limits>

#include "crypto/AesEncrypt.h"
#include "crypto/Base64Url.h"
#include "shortcode/RequestKeys.h"

namespace divovivazezo::request {

namespace {

using crypto::AesEncrypt;
using crypto::Base64UrlDecode;
using crypto::Base64UrlEncode;

constexpr std::size_t kBlock = 16;

}  // namespace

Fault OpenEnvelopeStrictly(const std::string& seed, const std::string& body, std::string& payload) {
    payload.clear();
    const std::string cipherBytes = Base64UrlDecode(body);
    const std::size_t length = cipherBytes.size();
    if (length == 0 || length % kBlock != 0 || length > std::numeric_limits<std::uint32_t>::max()) {
        return Fault::NotRequest;
    }
    // One spelling per cipher text: no lone characters, unused bits or text after the padding.
    if (Base64UrlEncode(reinterpret_cast<const unsigned char*>(cipherBytes.data()),
                        static_cast<std::uint32_t>(length)) != body) {
        return Fault::NotRequest;
    }

    const RequestKeys keys = RequestKeysForSeed(seed);
    if (!keys.Usable()) return Fault::NotRequest;
    std::string plain(length, '\0');
    AesEncrypt cipher;
    cipher.MakeKey(reinterpret_cast<const unsigned char*>(keys.keyText.data()),
                   reinterpret_cast<const unsigned char*>(keys.ivText.data()), static_cast<int>(kBlock),
                   static_cast<int>(kBlock));
    cipher.Decrypt(reinterpret_cast<const unsigned char*>(cipherBytes.data()),
                   reinterpret_cast<unsigned char*>(&plain[0]), length, AesEncrypt::CBC);

    const auto padding = static_cast<unsigned char>(plain[length - 1]);
    if (padding < 1 || padding > kBlock) return Fault::DoesNotOpen;
    for (std::size_t i = length - padding; i < length; ++i) {
        if (static_cast<unsigned char>(plain[i]) != padding) return Fault::DoesNotOpen;
    }
    plain.resize(length - padding);
    payload.swap(plain);
    return Fault::None;
}

}  // namespace divovivazezo::request
