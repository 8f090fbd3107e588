#include "crypto/Hpke.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "crypto/Aes128Gcm.h"
#include "crypto/HkdfSha256.h"
#include "crypto/OsRandom.h"
#include "crypto/SecretMemory.h"
#include "crypto/X25519.h"

namespace divovivazezo::crypto {

namespace {

constexpr std::size_t kHashBytes = 32;

// suite_id of the KEM and of the whole suite (RFC 9180 sections 4.1 and 5.1).
constexpr unsigned char kKemSuite[] = {'K', 'E', 'M', 0x00, 0x20};
constexpr unsigned char kHpkeSuite[] = {'H', 'P', 'K', 'E', 0x00, 0x20, 0x00, 0x01, 0x00, 0x01};
constexpr std::string_view kVersionLabel = "HPKE-v1";

ByteView KemSuite() { return ByteView(kKemSuite, sizeof kKemSuite); }
ByteView HpkeSuite() { return ByteView(kHpkeSuite, sizeof kHpkeSuite); }

void LabeledExtract(ByteView suite, ByteView salt, std::string_view label, ByteView ikm, unsigned char* prk) {
    HkdfSha256Extract(salt, {kVersionLabel, suite, label, ikm}, prk);
}

void LabeledExpand(ByteView suite, ByteView prk, std::string_view label, ByteView info, unsigned char* out,
                   std::size_t length) {
    const unsigned char encodedLength[2] = {static_cast<unsigned char>(length >> 8),
                                            static_cast<unsigned char>(length)};
    HkdfSha256Expand(prk, {ByteView(encodedLength, 2), kVersionLabel, suite, label, info}, out, length);
}

// X25519 with the all-zero result refused; `out` is wiped then.
bool DiffieHellman(const unsigned char* privateKey, const unsigned char* publicKey, unsigned char* out) {
    X25519(out, privateKey, publicKey);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kX25519Bytes; ++i) bits |= out[i];
    // Whether it is zero is no secret: a peer's low-order point gives it.
    bool zero = ((ValueBarrier(bits) - 1) >> 8) & 1;
    Declassify(&zero, sizeof zero);
    if (zero) WipeBytes(out, kX25519Bytes);
    return !zero;
}

// ExtractAndExpand of DHKEM (RFC 9180 section 4.1), with kem_context = enc || pkR.
void SharedSecret(const unsigned char* dh, const unsigned char* enc, const unsigned char* recipientPublic,
                  unsigned char* sharedSecret) {
    unsigned char prk[kHashBytes];
    LabeledExtract(KemSuite(), ByteView(), "eae_prk", ByteView(dh, kX25519Bytes), prk);
    unsigned char context[2 * kHpkeKeyBytes];
    std::memcpy(context, enc, kHpkeKeyBytes);
    std::memcpy(context + kHpkeKeyBytes, recipientPublic, kHpkeKeyBytes);
    LabeledExpand(KemSuite(), ByteView(prk, sizeof prk), "shared_secret", ByteView(context, sizeof context),
                  sharedSecret, kHashBytes);
    WipeBytes(prk, sizeof prk);
}

// psk_id_hash of base mode (an empty psk_id): the same for every message.
const unsigned char* PskIdHash() {
    struct Hash {
        unsigned char bytes[kHashBytes];
        Hash() { LabeledExtract(HpkeSuite(), ByteView(), "psk_id_hash", ByteView(), bytes); }
    };
    static const Hash hash;
    return hash.bytes;
}

void KeySchedule(const unsigned char* sharedSecret, ByteView info, HpkeKeySchedule* schedule, bool exporter) {
    unsigned char context[1 + 2 * kHashBytes];
    context[0] = 0x00;  // mode_base
    std::memcpy(context + 1, PskIdHash(), kHashBytes);
    LabeledExtract(HpkeSuite(), ByteView(), "info_hash", info, context + 1 + kHashBytes);
    const ByteView contextView(context, sizeof context);

    unsigned char secret[kHashBytes];
    LabeledExtract(HpkeSuite(), ByteView(sharedSecret, kHashBytes), "secret", ByteView(), secret);
    const ByteView secretView(secret, sizeof secret);
    LabeledExpand(HpkeSuite(), secretView, "key", contextView, schedule->key, sizeof schedule->key);
    LabeledExpand(HpkeSuite(), secretView, "base_nonce", contextView, schedule->baseNonce,
                  sizeof schedule->baseNonce);
    if (exporter) {
        LabeledExpand(HpkeSuite(), secretView, "exp", contextView, schedule->exporterSecret,
                      sizeof schedule->exporterSecret);
    }
    WipeBytes(secret, sizeof secret);
}

// The one-message context of the shared secret (sequence number 0: the nonce is
// the base nonce) for `use`; the shared secret and the key schedule are wiped.
template <typename Use>
bool WithContext(unsigned char* sharedSecret, ByteView info, Use use) {
    HpkeKeySchedule schedule;
    KeySchedule(sharedSecret, info, &schedule, false);
    WipeBytes(sharedSecret, kHashBytes);
    bool done;
    {
        Aes128Gcm aead(schedule.key);
        done = use(aead, static_cast<const unsigned char*>(schedule.baseNonce));
    }
    WipeBytes(&schedule, sizeof schedule);
    return done;
}

}  // namespace

void HpkePublicKey(const unsigned char* privateKey, unsigned char* publicKey) {
    X25519PublicKey(publicKey, privateKey);
    Declassify(publicKey, kHpkeKeyBytes);
}

bool HpkeGenerateKeyPair(unsigned char* privateKey, unsigned char* publicKey) {
    if (!FillWithOsRandom(privateKey, kHpkeKeyBytes)) {
        WipeBytes(publicKey, kHpkeKeyBytes);
        return false;
    }
    HpkePublicKey(privateKey, publicKey);
    return true;
}

bool HpkeEncapsulate(const unsigned char* ephemeralPrivate, const unsigned char* recipientPublic,
                     unsigned char* enc, unsigned char* sharedSecret) {
    unsigned char dh[kX25519Bytes];
    if (!DiffieHellman(ephemeralPrivate, recipientPublic, dh)) return false;
    HpkePublicKey(ephemeralPrivate, enc);
    SharedSecret(dh, enc, recipientPublic, sharedSecret);
    WipeBytes(dh, sizeof dh);
    return true;
}

bool HpkeDecapsulate(const unsigned char* recipientPrivate, const unsigned char* recipientPublic,
                     const unsigned char* enc, unsigned char* sharedSecret) {
    unsigned char dh[kX25519Bytes];
    if (!DiffieHellman(recipientPrivate, enc, dh)) return false;
    SharedSecret(dh, enc, recipientPublic, sharedSecret);
    WipeBytes(dh, sizeof dh);
    return true;
}

void HpkeBaseKeySchedule(const unsigned char* sharedSecret, ByteView info, HpkeKeySchedule* schedule) {
    KeySchedule(sharedSecret, info, schedule, true);
}

HpkeSealStatus HpkeSealWithEphemeralKey(const unsigned char* ephemeralPrivate,
                                        const unsigned char* recipientPublic, ByteView info, ByteView aad,
                                        ByteView plain, unsigned char* enc, unsigned char* sealed) {
    if (std::uint64_t{plain.size} > Aes128Gcm::kMaxTextBytes) return HpkeSealStatus::TooLong;
    unsigned char sharedSecret[kHashBytes];
    if (!HpkeEncapsulate(ephemeralPrivate, recipientPublic, enc, sharedSecret)) {
        return HpkeSealStatus::ZeroSharedValue;
    }
    const bool sealedOk = WithContext(sharedSecret, info, [&](Aes128Gcm& aead, const unsigned char* nonce) {
        return aead.Seal(nonce, aad, plain, sealed);
    });
    return sealedOk ? HpkeSealStatus::Sealed : HpkeSealStatus::TooLong;
}

HpkeSealStatus HpkeSeal(const unsigned char* recipientPublic, ByteView info, ByteView aad, ByteView plain,
                        unsigned char* enc, unsigned char* sealed) {
    unsigned char ephemeral[kHpkeKeyBytes];
    if (!FillWithOsRandom(ephemeral, sizeof ephemeral)) return HpkeSealStatus::NoRandom;
    const HpkeSealStatus status =
        HpkeSealWithEphemeralKey(ephemeral, recipientPublic, info, aad, plain, enc, sealed);
    WipeBytes(ephemeral, sizeof ephemeral);
    return status;
}

bool HpkeOpen(const unsigned char* recipientPrivate, const unsigned char* recipientPublic,
              const unsigned char* enc, ByteView info, ByteView aad, ByteView sealed, unsigned char* plain) {
    if (sealed.size < kHpkeTagBytes) return false;
    unsigned char sharedSecret[kHashBytes];
    if (!HpkeDecapsulate(recipientPrivate, recipientPublic, enc, sharedSecret)) return false;
    return WithContext(sharedSecret, info, [&](Aes128Gcm& aead, const unsigned char* nonce) {
        return aead.Open(nonce, aad, sealed, plain);
    });
}

}  // namespace divovivazezo::crypto
