#include "shortcode/RequestEnvelope.h"

#include <cstring>
#include <iostream>
#include <vector>

#include "crypto/AesEncrypt.h"
#include "crypto/Base64Url.h"

namespace divovivazezo::request {

using crypto::AesEncrypt;
using crypto::Base64UrlDecode;
using crypto::Base64UrlEncode;

// "Removing the padding failed! Decryption error!!"
const char kDamagedPaddingMessage[24] = {
    '\xC8', '\xA5', '\xCC', '\xEE', '\xB3', '\xE4', '\xCA', '\xA7', '\xB0', '\xDC', '\xA3', '\xA1',
    '\xBD', '\xE2', '\xC3', '\xDC', '\xB3', '\xF6', '\xB4', '\xED', '\xA3', '\xA1', '\xA3', '\xA1',
};

namespace {

constexpr std::size_t kBlock = 16;

bool KeyTextsUsable(const std::string& keyText, const std::string& ivText) {
    return keyText.size() >= kBlock && ivText.size() >= kBlock;
}

void KeyCipher(AesEncrypt& cipher, const std::string& keyText, const std::string& ivText) {
    cipher.MakeKey(reinterpret_cast<const unsigned char*>(keyText.data()),
                   reinterpret_cast<const unsigned char*>(ivText.data()), static_cast<int>(kBlock),
                   static_cast<int>(kBlock));
}

// Strips a PKCS#7 padding in place. A final byte of 1 to 16 whose run is broken
// wipes the whole buffer and reports the damage; any other final byte is left.
void RemovePadding(unsigned char* plain, std::size_t length) {
    const unsigned char padding = plain[length - 1];
    if (padding < 1 || padding > kBlock || padding > length) return;
    for (std::size_t i = length; i > length - padding; --i) {
        if (plain[i - 1] != padding) {
            std::memset(plain, 0, length);
            std::cout.write(kDamagedPaddingMessage, sizeof kDamagedPaddingMessage);
            std::cout << std::endl;
            return;
        }
        plain[i - 1] = 0;
    }
}

}  // namespace

// One buffer serves as plain and cipher bytes (CBC enciphers in place), and the
// opened payload is the output buffer itself, cut at its first NUL: each byte is
// copied as few times as the work allows.
std::string EncryptionAES(std::string keyText, std::string ivText, const std::string& payload) {
    const std::size_t length = payload.size();
    if (!KeyTextsUsable(keyText, ivText) || length > kMaxPayloadBytes) return std::string();

    const std::size_t padding = kBlock - length % kBlock;
    const std::size_t padded = length + padding;
    std::vector<unsigned char> sealed(padded, 0);
    std::memcpy(sealed.data(), payload.c_str(), std::strlen(payload.c_str()));
    std::memset(sealed.data() + length, static_cast<int>(padding), padding);

    AesEncrypt cipher;
    KeyCipher(cipher, keyText, ivText);
    cipher.Encrypt(sealed.data(), sealed.data(), padded, AesEncrypt::CBC);
    return Base64UrlEncode(sealed.data(), static_cast<std::uint32_t>(padded));
}

std::string DecryptionAES(std::string keyText, std::string ivText, const std::string& body) {
    if (!KeyTextsUsable(keyText, ivText)) return std::string();
    const std::string decoded = Base64UrlDecode(body);
    const std::size_t length = decoded.size();
    if (length == 0 || length % kBlock != 0) return std::string();

    std::string plain(length, '\0');
    auto* plainBytes = reinterpret_cast<unsigned char*>(&plain[0]);
    AesEncrypt cipher;
    KeyCipher(cipher, keyText, ivText);
    cipher.Decrypt(reinterpret_cast<const unsigned char*>(decoded.data()), plainBytes, length,
                   AesEncrypt::CBC);
    RemovePadding(plainBytes, length);
    plain.resize(std::strlen(plain.c_str()));
    return plain;
}

}  // namespace divovivazezo::request
