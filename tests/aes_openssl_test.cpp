// AesEncrypt in CBC and CFB (full-block feedback) against OpenSSL's AES, for
// random keys, IVs and lengths of every key size.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crypto/AesEncrypt.h"

using divovivazezo::crypto::AesEncrypt;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kBlock = 16;

Bytes RandomBytes(std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(random));
    return bytes;
}

const EVP_CIPHER* OpenSslCipher(int keyLength, int mode) {
    if (mode == AesEncrypt::CBC) {
        return keyLength == 16 ? EVP_aes_128_cbc() : keyLength == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
    }
    return keyLength == 16 ? EVP_aes_128_cfb128() : keyLength == 24 ? EVP_aes_192_cfb128() : EVP_aes_256_cfb128();
}

// OpenSSL's result for the whole input in one go, without padding.
Bytes OpenSslCrypt(bool encrypt, int keyLength, int mode, const Bytes& key, const Bytes& iv, const Bytes& input) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                              &EVP_CIPHER_CTX_free);
    Bytes output(input.size() + kBlock);
    int written = 0;
    int finalWritten = 0;
    if (!context ||
        EVP_CipherInit_ex(context.get(), OpenSslCipher(keyLength, mode), nullptr, key.data(), iv.data(),
                          encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
        ADD_FAILURE() << "OpenSSL refused the operation";
        return Bytes();
    }
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

// Our result for the same input, handed to one object in pieces of whole blocks
// (one piece when `pieces` is empty). CBC enciphering runs in place.
Bytes OurCrypt(bool encrypt, int keyLength, int mode, const Bytes& key, const Bytes& iv, const Bytes& input,
               const std::vector<std::size_t>& pieces) {
    AesEncrypt aes;
    aes.MakeKey(key.data(), iv.data(), keyLength, static_cast<int>(kBlock));
    const bool inPlace = encrypt && mode == AesEncrypt::CBC;
    Bytes output = inPlace ? input : Bytes(input.size());
    const unsigned char* source = inPlace ? output.data() : input.data();
    std::size_t at = 0;
    const auto run = [&](std::size_t count) {
        if (encrypt) {
            aes.Encrypt(source + at, output.data() + at, count, mode);
        } else {
            aes.Decrypt(source + at, output.data() + at, count, mode);
        }
        at += count;
    };
    for (const std::size_t piece : pieces) run(piece);
    run(input.size() - at);
    return output;
}

TEST(AesAgainstOpenSsl, CbcAndCfbForRandomKeysIvsAndLengths) {
    std::mt19937 random(20240613u);
    std::uniform_int_distribution<std::size_t> blockCount(1, 64);
    for (const int mode : {int{AesEncrypt::CBC}, int{AesEncrypt::CFB}}) {
        for (const int keyLength : {16, 24, 32}) {
            for (int trial = 0; trial < 25; ++trial) {
                const Bytes key = RandomBytes(random, static_cast<std::size_t>(keyLength));
                const Bytes iv = RandomBytes(random, kBlock);
                const std::size_t blocks = blockCount(random);
                const Bytes plain = RandomBytes(random, blocks * kBlock);
                std::vector<std::size_t> pieces;
                for (std::size_t left = blocks; left > 1;) {
                    const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, left - 1)(random);
                    pieces.push_back(piece * kBlock);
                    left -= piece;
                }
                SCOPED_TRACE((mode == AesEncrypt::CBC ? "CBC" : "CFB") + std::string(", key ") +
                             std::to_string(keyLength) + ", trial " + std::to_string(trial) + ", " +
                             std::to_string(blocks) + " blocks");

                const Bytes cipher = OpenSslCrypt(true, keyLength, mode, key, iv, plain);
                ASSERT_EQ(cipher.size(), plain.size());
                EXPECT_EQ(OurCrypt(true, keyLength, mode, key, iv, plain, {}), cipher) << "Encrypt, one call";
                EXPECT_EQ(OurCrypt(true, keyLength, mode, key, iv, plain, pieces), cipher) << "Encrypt, in pieces";
                EXPECT_EQ(OurCrypt(false, keyLength, mode, key, iv, cipher, {}), plain) << "Decrypt, one call";
                EXPECT_EQ(OurCrypt(false, keyLength, mode, key, iv, cipher, pieces), plain) << "Decrypt, in pieces";
                // Deciphering bytes that were not made by enciphering checks the
                // inverse cipher on its own.
                EXPECT_EQ(OurCrypt(false, keyLength, mode, key, iv, plain, {}),
                          OpenSslCrypt(false, keyLength, mode, key, iv, plain))
                    << "Decrypt of arbitrary bytes";
            }
        }
    }
}

}  // namespace
