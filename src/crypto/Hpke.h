// HPKE (RFC 9180) in base mode with one cipher suite: DHKEM(X25519, HKDF-SHA256),
// HKDF-SHA256 and AES-128-GCM (KEM 0x0020, KDF 0x0001, AEAD 0x0001), one message
// per context (sequence number 0), single shot. Every secret on the way (the
// Diffie-Hellman value, the shared secret, the key schedule) is wiped before the
// functions return.
#ifndef DIVOVIVAZEZO_CRYPTO_HPKE_H
#define DIVOVIVAZEZO_CRYPTO_HPKE_H

#include <cstddef>

#include "crypto/ByteView.h"

namespace divovivazezo::crypto {

constexpr std::size_t kHpkeKeyBytes = 32;  // private and public keys, enc
constexpr std::size_t kHpkeTagBytes = 16;

// A new key pair from the operating system's random source; false, with both
// wiped, when that gives nothing.
bool HpkeGenerateKeyPair(unsigned char* privateKey, unsigned char* publicKey);

// The public key of a private key.
void HpkePublicKey(const unsigned char* privateKey, unsigned char* publicKey);

enum class HpkeSealStatus {
    Sealed,
    NoRandom,         // the random source gave nothing
    ZeroSharedValue,  // a low-order public key (RFC 9180 section 7.1.4)
    TooLong,          // more than AES-GCM encrypts under one nonce
};

// Seals `plain` for the recipient's public key under a fresh ephemeral key from
// the operating system's random source: writes enc (32 bytes) and the cipher
// text with its tag (plain.size + 16 bytes). Anything but Sealed writes nothing
// that counts.
HpkeSealStatus HpkeSeal(const unsigned char* recipientPublic, ByteView info, ByteView aad, ByteView plain,
                        unsigned char* enc, unsigned char* sealed);

// HpkeSeal with the ephemeral private key given: for tests against published
// vectors. The library itself never chooses an ephemeral key but by HpkeSeal.
HpkeSealStatus HpkeSealWithEphemeralKey(const unsigned char* ephemeralPrivate,
                                        const unsigned char* recipientPublic, ByteView info, ByteView aad,
                                        ByteView plain, unsigned char* enc, unsigned char* sealed);

// Opens what HpkeSeal sealed for the key pair: writes sealed.size - 16 bytes of
// plain text. False, writing nothing, when enc yields the all-zero shared value,
// when the tag does not verify (any changed byte of enc, aad, info or sealed)
// or when sealed is shorter than a tag.
bool HpkeOpen(const unsigned char* recipientPrivate, const unsigned char* recipientPublic,
              const unsigned char* enc, ByteView info, ByteView aad, ByteView sealed, unsigned char* plain);

// The steps, for the tests of RFC 9180's intermediate values: Encap with a given
// ephemeral key (enc and the 32-byte shared secret), Decap, and the key
// schedule of base mode.
bool HpkeEncapsulate(const unsigned char* ephemeralPrivate, const unsigned char* recipientPublic,
                     unsigned char* enc, unsigned char* sharedSecret);
bool HpkeDecapsulate(const unsigned char* recipientPrivate, const unsigned char* recipientPublic,
                     const unsigned char* enc, unsigned char* sharedSecret);

struct HpkeKeySchedule {
    unsigned char key[16];
    unsigned char baseNonce[12];
    unsigned char exporterSecret[32];
};
void HpkeBaseKeySchedule(const unsigned char* sharedSecret, ByteView info, HpkeKeySchedule* schedule);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_HPKE_H
