// AesEncrypt in CBC and CFB (full-block feedback) against OpenSSL's AES, for
// random keys, IVs and lengths of every key size.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "crypto/AesEncrypt.h"
#include "support/Bytes.h"
#include "support/OpenSslOracle.h"

using divovivazezo::crypto::AesEncrypt;

namespace {

constexpr std::size_t kBlock = 16;

// OpenSSL's result for the whole input in one go, without padding.
Bytes OpenSslCrypt(bool encrypt, int mode, const Bytes& key, const Bytes& iv, const Bytes& input) {
    return OpenSslAes(encrypt, mode == AesEncrypt::CBC ? OpenSslAesMode::Cbc : OpenSslAesMode::Cfb, key, iv,
                      input);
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

                const Bytes cipher = OpenSslCrypt(true, mode, key, iv, plain);
                ASSERT_EQ(cipher.size(), plain.size());
                EXPECT_EQ(OurCrypt(true, keyLength, mode, key, iv, plain, {}), cipher) << "Encrypt, one call";
                EXPECT_EQ(OurCrypt(true, keyLength, mode, key, iv, plain, pieces), cipher)
                    << "Encrypt, in pieces";
                EXPECT_EQ(OurCrypt(false, keyLength, mode, key, iv, cipher, {}), plain)
                    << "Decrypt, one call";
                EXPECT_EQ(OurCrypt(false, keyLength, mode, key, iv, cipher, pieces), plain)
                    << "Decrypt, in pieces";
                // Deciphering bytes that were not made by enciphering checks the
                // inverse cipher on its own.
                EXPECT_EQ(OurCrypt(false, keyLength, mode, key, iv, plain, {}),
                          OpenSslCrypt(false, mode, key, iv, plain))
                    << "Decrypt of arbitrary bytes";
            }
        }
    }
}

}  // namespace
