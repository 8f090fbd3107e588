// Opens request data with OpenSSL alone (SHA-256, base64, AES-128-CBC with
// PKCS#7): the second implementation that the C interface's tests compare with.
#ifndef DIVOVIVAZEZO_TESTS_OPENSSLENVELOPE_H
#define DIVOVIVAZEZO_TESTS_OPENSSLENVELOPE_H

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <optional>
#include <string>

// The payload of `body` sealed under `seed`, or nullopt when OpenSSL refuses it.
inline std::optional<std::string> OpenSslOpen(const std::string& seed, std::string body) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), digest);
    unsigned char digestText[64] = {};
    EVP_EncodeBlock(digestText, digest, sizeof digest);
    for (unsigned char& c : digestText) c = c == '+' ? '-' : c == '/' ? '_' : c;
    const unsigned char* key = digestText;  // its first 16 characters, also the IV

    std::replace(body.begin(), body.end(), '-', '+');
    std::replace(body.begin(), body.end(), '_', '/');
    std::string cipher(body.size(), '\0');
    const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&cipher[0]),
                                        reinterpret_cast<const unsigned char*>(body.data()),
                                        static_cast<int>(body.size()));
    if (decoded < 0) return std::nullopt;
    cipher.resize(static_cast<std::size_t>(decoded) -
                  static_cast<std::size_t>(std::count(body.end() - std::min<std::size_t>(2, body.size()),
                                                      body.end(), '=')));

    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::string plain(cipher.size() + 16, '\0');
    int length = 0;
    int final = 0;
    const bool opened =
        EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key, key) == 1 &&
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(&plain[0]), &length,
                          reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size())) == 1 &&
        EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(&plain[0]) + length, &final) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!opened) return std::nullopt;
    plain.resize(static_cast<std::size_t>(length + final));
    return plain;
}

#endif  // DIVOVIVAZEZO_TESTS_OPENSSLENVELOPE_H
