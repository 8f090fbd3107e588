// Rijndael block cipher: AES (FIPS 197) for 16-byte blocks, and the 24- and
// 32-byte block variants, each with 16-, 24- or 32-byte keys.
#ifndef DIVOVIVAZEZO_CRYPTO_AESENCRYPT_H
#define DIVOVIVAZEZO_CRYPTO_AESENCRYPT_H

#include <cstddef>
#include <cstdint>

#include "crypto/AesNi.h"

namespace divovivazezo::crypto {

// Misuse is answered by doing nothing: an invalid MakeKey leaves the object as it
// was, and on an unkeyed object, or for a count that is zero or not a whole
// number of blocks, no output is written and the chain stays as it is.
class AesEncrypt {
public:
    enum { ECB = 0, CBC = 1, CFB = 2 };

    // The largest round count and block (in 32-bit words and in bytes) of any
    // supported size.
    static constexpr int kMaxRounds = 14;
    static constexpr int kMaxWords = 8;
    static constexpr int kMaxBytes = 32;

    AesEncrypt();

    // Reads keyLength bytes of key and blockSize bytes of iv (16, 24 or 32 each).
    void MakeKey(const unsigned char* key, const unsigned char* iv, int keyLength, int blockSize);

    void EncryptBlock(const unsigned char* in, unsigned char* out);
    void DecryptBlock(const unsigned char* in, unsigned char* out);

    // Whole blocks in ECB, CBC or CFB (full-block feedback); any other mode value
    // is ECB. The chain carries over from call to call until the next MakeKey.
    // In and out may be one buffer for ECB and for CBC enciphering only.
    void Encrypt(const unsigned char* in, unsigned char* out, std::size_t count, int mode);
    void Decrypt(const unsigned char* in, unsigned char* out, std::size_t count, int mode);

    // target ^= other over one block.
    void XorBlock(unsigned char* target, const unsigned char* other) const;

    // For inspection (tests): the running chain block and the stored IV.
    const unsigned char* Chain() const { return chain_; }
    const unsigned char* InitialChain() const { return initialChain_; }
    bool IsKeyed() const { return keyInitialized_; }
    // Whether the last MakeKey chose the AES instructions (see CryptoPaths.h).
    bool UsesAesNi() const { return hardware_; }

private:
    void EncryptBlock16(const unsigned char* in, unsigned char* out) const;
    void DecryptBlock16(const unsigned char* in, unsigned char* out) const;
    void EncryptBlockWide(const unsigned char* in, unsigned char* out);
    void DecryptBlockWide(const unsigned char* in, unsigned char* out);

    bool keyInitialized_;
    std::uint32_t encryptRoundKeys_[kMaxRounds + 1][kMaxWords];
    std::uint32_t decryptRoundKeys_[kMaxRounds + 1][kMaxWords];
    int keyLength_;
    int blockSize_;
    int rounds_;
    unsigned char initialChain_[kMaxBytes];
    unsigned char chain_[kMaxBytes];
    std::uint32_t keyWords_[kMaxWords];
    std::uint32_t nextState_[kMaxWords];
    std::uint32_t state_[kMaxWords];
    // Keyed for the AES instructions (16-byte blocks, where ChosenCryptoPaths() has
    // them): then hardwareKeys_ holds the schedule and the tables are not used.
    bool hardware_ = false;
    AesNiKeys hardwareKeys_{};
};

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_AESENCRYPT_H
