// AES with 16-byte blocks on the AES instructions of x86-64 processors: the key
// schedule and whole blocks in AesEncrypt's modes. Called only where
// ChosenCryptoPaths().aesNi holds; on builds without the x86-64 paths these
// functions do nothing.
#ifndef DIVOVIVAZEZO_CRYPTO_AESNI_H
#define DIVOVIVAZEZO_CRYPTO_AESNI_H

#include <cstddef>

namespace divovivazezo::crypto {

// The round keys as the instructions take them: the cipher's, and the equivalent
// inverse cipher's (reversed, the inner ones through InvMixColumns).
struct AesNiKeys {
    alignas(16) unsigned char encrypt[15][16];
    alignas(16) unsigned char decrypt[15][16];
    int rounds;
};

// keyBytes is 16, 24 or 32.
void AesNiExpandKey(const unsigned char* key, int keyBytes, AesNiKeys* keys);

// `blocks` whole blocks in mode AesEncrypt::ECB, CBC or CFB (any other value is
// ECB), carrying the chain block `chain` over as AesEncrypt does. Every input
// block is read before the output block at its place is written, so in and out
// may be one buffer in every mode.
void AesNiEncrypt(const AesNiKeys& keys, int mode, unsigned char* chain, const unsigned char* in,
                  unsigned char* out, std::size_t blocks);
void AesNiDecrypt(const AesNiKeys& keys, int mode, unsigned char* chain, const unsigned char* in,
                  unsigned char* out, std::size_t blocks);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_AESNI_H
