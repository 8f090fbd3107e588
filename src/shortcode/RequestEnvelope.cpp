#include "shortcode/RequestEnvelope.h"

#include <cstring>
#include <vector>

#include "crypto/Base64Url.h"

namespace divovivazezo::request {

using crypto::AesEncrypt;
using crypto::Base64UrlEncode;

bool KeyEnvelopeCipher(AesEncrypt& cipher, const std::string& keyText, const std::string& ivText) {
    if (keyText.size() < kEnvelopeBlock || ivText.size() < kEnvelopeBlock) return false;
    cipher.MakeKey(reinterpret_cast<const unsigned char*>(keyText.data()),
                   reinterpret_cast<const unsigned char*>(ivText.data()), static_cast<int>(kEnvelopeBlock),
                   static_cast<int>(kEnvelopeBlock));
    return true;
}

// One buffer serves as plain and cipher bytes: CBC enciphers in place.
std::string EncryptionAES(std::string keyText, std::string ivText, const std::string& payload) {
    const std::size_t length = payload.size();
    AesEncrypt cipher;
    if (length > kMaxPayloadBytes || !KeyEnvelopeCipher(cipher, keyText, ivText)) return std::string();

    const std::size_t padding = kEnvelopeBlock - length % kEnvelopeBlock;
    const std::size_t padded = length + padding;
    std::vector<unsigned char> sealed(padded, 0);
    std::memcpy(sealed.data(), payload.c_str(), std::strlen(payload.c_str()));
    std::memset(sealed.data() + length, static_cast<int>(padding), padding);

    cipher.Encrypt(sealed.data(), sealed.data(), padded, AesEncrypt::CBC);
    return Base64UrlEncode(sealed.data(), static_cast<std::uint32_t>(padded));
}

}  // namespace divovivazezo::request
