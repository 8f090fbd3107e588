// AES-128-GCM (NIST SP 800-38D) with 12-byte nonces and 16-byte tags, single
// shot: the AEAD of sealed requests. The block cipher is AesEncrypt (the AES
// instructions where chosen, else its tables: see docs/internals.md), the
// authenticator Ghash.
#ifndef DIVOVIVAZEZO_CRYPTO_AES128GCM_H
#define DIVOVIVAZEZO_CRYPTO_AES128GCM_H

#include <cstddef>
#include <cstdint>

#include "crypto/AesEncrypt.h"
#include "crypto/ByteView.h"

namespace divovivazezo::crypto {

class Aes128Gcm {
public:
    static constexpr std::size_t kKeyBytes = 16;
    static constexpr std::size_t kNonceBytes = 12;
    static constexpr std::size_t kTagBytes = 16;
    // What one nonce can encrypt: 2^32 - 2 blocks.
    static constexpr std::uint64_t kMaxTextBytes = (std::uint64_t{0xffffffff} - 1) * 16;

    explicit Aes128Gcm(const unsigned char* key);
    // The key schedule and the hash key are wiped.
    ~Aes128Gcm();
    Aes128Gcm(const Aes128Gcm&) = delete;
    Aes128Gcm& operator=(const Aes128Gcm&) = delete;

    // Writes the cipher text and then the tag, plain.size + 16 bytes; out may be
    // plain.data. False, writing nothing, for a text above kMaxTextBytes.
    bool Seal(const unsigned char* nonce, ByteView aad, ByteView plain, unsigned char* out);

    // Checks the tag (the last 16 bytes of sealed) in constant time and only then
    // writes the sealed.size - 16 bytes of plain text; out may be sealed.data.
    // False, writing nothing, when the tag is wrong or sealed is shorter than a
    // tag.
    bool Open(const unsigned char* nonce, ByteView aad, ByteView sealed, unsigned char* out);

private:
    // Counter mode from counter block 2 on (1 masks the tag).
    void Counter(const unsigned char* nonce, const unsigned char* in, unsigned char* out, std::size_t count);
    void Tag(const unsigned char* nonce, ByteView aad, ByteView cipher, unsigned char* tag);

    // AesEncrypt is not plain bytes: kept in storage of its own, which the
    // destructor wipes after ending the object's life.
    alignas(AesEncrypt) unsigned char aesStorage_[sizeof(AesEncrypt)];
    AesEncrypt* aes_;
    unsigned char hashKey_[16];
};

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_AES128GCM_H
