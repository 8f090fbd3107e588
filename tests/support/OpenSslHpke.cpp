#include "support/OpenSslHpke.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>
#include <string>

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kTagBytes = 16;

// Fetched once, as OpenSSL 3 recommends for repeated use; contexts are per call.
struct Algorithms {
    EVP_KDF* hkdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_CIPHER* aes128Gcm = EVP_CIPHER_fetch(nullptr, "AES-128-GCM", nullptr);
    ~Algorithms() {
        EVP_KDF_free(hkdf);
        EVP_CIPHER_free(aes128Gcm);
    }
};

const Algorithms& Fetched() {
    static const Algorithms algorithms;
    return algorithms;
}

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using KdfContext = std::unique_ptr<EVP_KDF_CTX, Freer<EVP_KDF_CTX, EVP_KDF_CTX_free>>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, Freer<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Freer<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;

Bytes Join(std::initializer_list<Bytes> pieces) {
    Bytes joined;
    for (const Bytes& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

// HKDF in one of OpenSSL's modes: extract only (the PRK) or expand only.
Bytes Hkdf(int mode, const Bytes& key, const Bytes& saltOrInfo, std::size_t length) {
    KdfContext context(EVP_KDF_CTX_new(Fetched().hkdf));
    char digest[] = "SHA256";
    unsigned char none = 0;
    const Bytes& input = key;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY,
                                          input.empty() ? &none : const_cast<unsigned char*>(input.data()),
                                          input.size()),
        OSSL_PARAM_construct_octet_string(
            mode == EVP_KDF_HKDF_MODE_EXTRACT_ONLY ? OSSL_KDF_PARAM_SALT : OSSL_KDF_PARAM_INFO,
            saltOrInfo.empty() ? &none : const_cast<unsigned char*>(saltOrInfo.data()), saltOrInfo.size()),
        OSSL_PARAM_construct_end(),
    };
    Bytes out(length);
    if (!context || EVP_KDF_derive(context.get(), out.data(), out.size(), params) != 1) return Bytes();
    return out;
}

const Bytes kVersion = BytesOf("HPKE-v1");
const Bytes kKemSuite = {'K', 'E', 'M', 0x00, 0x20};
const Bytes kHpkeSuite = {'H', 'P', 'K', 'E', 0x00, 0x20, 0x00, 0x01, 0x00, 0x01};

Bytes LabeledExtract(const Bytes& suite, const Bytes& salt, const std::string& label, const Bytes& ikm) {
    return Hkdf(EVP_KDF_HKDF_MODE_EXTRACT_ONLY, Join({kVersion, suite, BytesOf(label), ikm}), salt, 32);
}

Bytes LabeledExpand(const Bytes& suite, const Bytes& prk, const std::string& label, const Bytes& info,
                    std::size_t length) {
    const Bytes encodedLength = {static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    return Hkdf(EVP_KDF_HKDF_MODE_EXPAND_ONLY, prk,
                Join({encodedLength, kVersion, suite, BytesOf(label), info}), length);
}

Bytes Derive(EVP_PKEY* own, EVP_PKEY* peer) {
    KeyContext context(EVP_PKEY_CTX_new(own, nullptr));
    Bytes out(kKeyBytes);
    std::size_t length = out.size();
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
        EVP_PKEY_derive_set_peer(context.get(), peer) != 1 ||
        EVP_PKEY_derive(context.get(), out.data(), &length) != 1 || length != kKeyBytes) {
        return Bytes();
    }
    return out;
}

Bytes RawPublic(EVP_PKEY* key) {
    Bytes out(kKeyBytes);
    std::size_t length = out.size();
    if (EVP_PKEY_get_raw_public_key(key, out.data(), &length) != 1) return Bytes();
    return out;
}

Key PublicKeyObject(const Bytes& bytes) {
    return Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes.data(), bytes.size()));
}

Key PrivateKeyObject(const Bytes& bytes) {
    if (bytes.empty()) {
        KeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
        EVP_PKEY* key = nullptr;
        if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
            EVP_PKEY_keygen(context.get(), &key) != 1) {
            return Key();
        }
        return Key(key);
    }
    return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytes.data(), bytes.size()));
}

// DHKEM's ExtractAndExpand, then the key schedule of base mode: key and nonce.
struct Schedule {
    Bytes key;
    Bytes nonce;
};

Schedule KeySchedule(const Bytes& dh, const Bytes& enc, const Bytes& recipientPublic, const Bytes& info) {
    const Bytes prk = LabeledExtract(kKemSuite, Bytes(), "eae_prk", dh);
    const Bytes shared = LabeledExpand(kKemSuite, prk, "shared_secret", Join({enc, recipientPublic}), 32);
    const Bytes context = Join({Bytes{0x00}, LabeledExtract(kHpkeSuite, Bytes(), "psk_id_hash", Bytes()),
                                LabeledExtract(kHpkeSuite, Bytes(), "info_hash", info)});
    const Bytes secret = LabeledExtract(kHpkeSuite, shared, "secret", Bytes());
    return {LabeledExpand(kHpkeSuite, secret, "key", context, 16),
            LabeledExpand(kHpkeSuite, secret, "base_nonce", context, 12)};
}

}  // namespace

Bytes OpenSslX25519(const Bytes& scalar, const Bytes& u) {
    const Key own = PrivateKeyObject(scalar);
    const Key peer = PublicKeyObject(u);
    if (!own || !peer) return Bytes();
    return Derive(own.get(), peer.get());
}

Bytes OpenSslAes128GcmSeal(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& plain) {
    CipherContext context(EVP_CIPHER_CTX_new());
    Bytes out(plain.size() + kTagBytes);
    int written = 0, final = 0;
    if (!context ||
        EVP_EncryptInit_ex2(context.get(), Fetched().aes128Gcm, key.data(), nonce.data(), nullptr) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, aad.data(), static_cast<int>(aad.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), out.data(), &written, plain.data(),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out.data() + written, &final) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kTagBytes),
                            out.data() + plain.size()) != 1) {
        return Bytes();
    }
    return out;
}

std::optional<Bytes> OpenSslAes128GcmOpen(const Bytes& key, const Bytes& nonce, const Bytes& aad,
                                          const Bytes& sealed) {
    if (sealed.size() < kTagBytes) return std::nullopt;
    const std::size_t size = sealed.size() - kTagBytes;
    CipherContext context(EVP_CIPHER_CTX_new());
    Bytes plain(size + 1);  // never an empty buffer
    Bytes tag(sealed.begin() + static_cast<std::ptrdiff_t>(size), sealed.end());
    int written = 0, final = 0;
    if (!context ||
        EVP_DecryptInit_ex2(context.get(), Fetched().aes128Gcm, key.data(), nonce.data(), nullptr) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &written, aad.data(), static_cast<int>(aad.size())) != 1 ||
        EVP_DecryptUpdate(context.get(), plain.data(), &written, sealed.data(), static_cast<int>(size)) !=
            1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(kTagBytes), tag.data()) !=
            1 ||
        EVP_DecryptFinal_ex(context.get(), plain.data() + written, &final) != 1) {
        return std::nullopt;
    }
    plain.resize(size);
    return plain;
}

OpenSslHpkeSender::OpenSslHpkeSender(const Bytes& recipientPublic)
    : recipientPublic_(recipientPublic), recipient_(PublicKeyObject(recipientPublic).release()) {}

OpenSslHpkeSender::~OpenSslHpkeSender() { EVP_PKEY_free(recipient_); }

std::optional<OpenSslHpkeSealed> OpenSslHpkeSender::Seal(const Bytes& info, const Bytes& aad,
                                                         const Bytes& plain,
                                                         const Bytes& ephemeralPrivate) const {
    const Key ephemeral = PrivateKeyObject(ephemeralPrivate);
    if (!ephemeral || recipient_ == nullptr) return std::nullopt;
    const Bytes dh = Derive(ephemeral.get(), recipient_);
    if (dh.empty()) return std::nullopt;
    const Bytes enc = RawPublic(ephemeral.get());
    const Schedule schedule = KeySchedule(dh, enc, recipientPublic_, info);
    Bytes sealed = OpenSslAes128GcmSeal(schedule.key, schedule.nonce, aad, plain);
    if (sealed.empty()) return std::nullopt;
    return OpenSslHpkeSealed{enc, sealed};
}

OpenSslHpkeRecipient::OpenSslHpkeRecipient(const Bytes& privateKey)
    : key_(PrivateKeyObject(privateKey).release()) {
    if (key_ == nullptr) return;
    private_.resize(kKeyBytes);
    std::size_t length = private_.size();
    EVP_PKEY_get_raw_private_key(key_, private_.data(), &length);
    public_ = RawPublic(key_);
}

OpenSslHpkeRecipient::~OpenSslHpkeRecipient() { EVP_PKEY_free(key_); }

std::optional<Bytes> OpenSslHpkeRecipient::Open(const Bytes& enc, const Bytes& info, const Bytes& aad,
                                                const Bytes& sealed) const {
    const Key ephemeral = PublicKeyObject(enc);
    if (!ephemeral || key_ == nullptr) return std::nullopt;
    const Bytes dh = Derive(key_, ephemeral.get());
    if (dh.empty()) return std::nullopt;
    const Schedule schedule = KeySchedule(dh, enc, public_, info);
    return OpenSslAes128GcmOpen(schedule.key, schedule.nonce, aad, sealed);
}
