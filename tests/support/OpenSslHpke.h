// HPKE (RFC 9180) base mode with DHKEM(X25519, HKDF-SHA256), HKDF-SHA256 and
// AES-128-GCM, sequence number 0, composed from OpenSSL's X25519 (EVP_PKEY),
// HKDF (EVP_KDF) and AES-128-GCM (EVP_CIPHER), written from the RFC with no use
// of the library: the oracle of the sealing tests, and what the benchmark
// measures sealing and opening against. Keys are held as OpenSSL objects made
// once, as a service holds its key and a client the service's public key.
#ifndef DIVOVIVAZEZO_TESTS_SUPPORT_OPENSSLHPKE_H
#define DIVOVIVAZEZO_TESTS_SUPPORT_OPENSSLHPKE_H

#include <optional>

#include "support/Bytes.h"

typedef struct evp_pkey_st EVP_PKEY;

// X25519(scalar, u); empty when OpenSSL refuses (the all-zero result).
Bytes OpenSslX25519(const Bytes& scalar, const Bytes& u);

// AES-128-GCM with a 12-byte nonce: cipher text and 16-byte tag; the open gives
// nullopt when the tag does not verify.
Bytes OpenSslAes128GcmSeal(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& plain);
std::optional<Bytes> OpenSslAes128GcmOpen(const Bytes& key, const Bytes& nonce, const Bytes& aad,
                                          const Bytes& sealed);

struct OpenSslHpkeSealed {
    Bytes enc;
    Bytes sealed;  // cipher text and tag
};

class OpenSslHpkeSender {
public:
    explicit OpenSslHpkeSender(const Bytes& recipientPublic);
    ~OpenSslHpkeSender();
    OpenSslHpkeSender(const OpenSslHpkeSender&) = delete;
    OpenSslHpkeSender& operator=(const OpenSslHpkeSender&) = delete;

    // Under a new ephemeral key from OpenSSL's generator, or the one given.
    std::optional<OpenSslHpkeSealed> Seal(const Bytes& info, const Bytes& aad, const Bytes& plain,
                                          const Bytes& ephemeralPrivate = Bytes()) const;

private:
    Bytes recipientPublic_;
    EVP_PKEY* recipient_;
};

class OpenSslHpkeRecipient {
public:
    // A new key pair from OpenSSL's generator, or the private key given.
    explicit OpenSslHpkeRecipient(const Bytes& privateKey = Bytes());
    ~OpenSslHpkeRecipient();
    OpenSslHpkeRecipient(const OpenSslHpkeRecipient&) = delete;
    OpenSslHpkeRecipient& operator=(const OpenSslHpkeRecipient&) = delete;

    const Bytes& PublicKey() const { return public_; }
    const Bytes& PrivateKey() const { return private_; }

    std::optional<Bytes> Open(const Bytes& enc, const Bytes& info, const Bytes& aad,
                              const Bytes& sealed) const;

private:
    EVP_PKEY* key_;
    Bytes private_;
    Bytes public_;
};

#endif  // DIVOVIVAZEZO_TESTS_SUPPORT_OPENSSLHPKE_H
