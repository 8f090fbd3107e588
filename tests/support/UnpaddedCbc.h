// Envelope bodies made and read around the padding: AES-128-CBC under a seed's key
// and IV, whole blocks in and out, for tests that need a body which deciphers to
// bytes of their choice, padding or not.
#ifndef DIVOVIVAZEZO_TESTS_UNPADDEDCBC_H
#define DIVOVIVAZEZO_TESTS_UNPADDEDCBC_H

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/AesEncrypt.h"
#include "crypto/Base64Url.h"
#include "shortcode/RequestKeys.h"

namespace unpaddedcbc {

inline divovivazezo::crypto::AesEncrypt CipherForSeed(const std::string& seed) {
    const divovivazezo::request::RequestKeys keys = divovivazezo::request::RequestKeysForSeed(seed);
    divovivazezo::crypto::AesEncrypt cipher;
    cipher.MakeKey(reinterpret_cast<const unsigned char*>(keys.keyText.data()),
                   reinterpret_cast<const unsigned char*>(keys.ivText.data()), 16, 16);
    return cipher;
}

// The body (base64url) whose deciphering under the seed is exactly `plain`, a whole
// number of blocks: no padding is added.
inline std::string BodyDecipheringTo(const std::vector<unsigned char>& plain, const std::string& seed) {
    divovivazezo::crypto::AesEncrypt cipher = CipherForSeed(seed);
    std::vector<unsigned char> sealed(plain.size());
    cipher.Encrypt(plain.data(), sealed.data(), plain.size(), divovivazezo::crypto::AesEncrypt::CBC);
    return divovivazezo::crypto::Base64UrlEncode(sealed.data(), static_cast<std::uint32_t>(sealed.size()));
}

// The deciphered bytes of a body, its padding included.
inline std::vector<unsigned char> Decipher(const std::string& body, const std::string& seed) {
    divovivazezo::crypto::AesEncrypt cipher = CipherForSeed(seed);
    const std::string sealed = divovivazezo::crypto::Base64UrlDecode(body);
    std::vector<unsigned char> plain(sealed.size());
    cipher.Decrypt(reinterpret_cast<const unsigned char*>(sealed.data()), plain.data(), sealed.size(),
                   divovivazezo::crypto::AesEncrypt::CBC);
    return plain;
}

}  // namespace unpaddedcbc

#endif  // DIVOVIVAZEZO_TESTS_UNPADDEDCBC_H
