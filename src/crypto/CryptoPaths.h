// Which code the primitives run: the portable code, or the AES instructions, the
// SHA extensions and the carry-less multiplication of x86-64 processors. The
// choice is made once, on first use, from CPUID and from the environment variable
// DIVOVIVAZEZO_CPU, whose value "generic" asks for the portable code only.
#ifndef DIVOVIVAZEZO_CRYPTO_CRYPTOPATHS_H
#define DIVOVIVAZEZO_CRYPTO_CRYPTOPATHS_H

namespace divovivazezo::crypto {

struct CryptoPaths {
    bool aesNi;   // AES with 16-byte blocks (any key size) on the AES instructions
    bool shaNi;   // SHA-256 on the SHA extensions
    bool pclmul;  // carry-less multiplication (PCLMULQDQ), for GHASH and CRC-32
};

// What the processor offers and this build can use; all false on builds without
// the hardware paths.
CryptoPaths SupportedCryptoPaths();

// The paths in use. An AesEncrypt keeps the path it was keyed on until its next
// MakeKey; a digest runs on one path from start to end.
CryptoPaths ChosenCryptoPaths();

// For tests: chooses again, as DIVOVIVAZEZO_CPU would: every supported path, or
// with portableOnly the portable code only.
void ChooseCryptoPaths(bool portableOnly);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_CRYPTOPATHS_H
