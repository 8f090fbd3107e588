#include "shortcode/SealedRequestData.h"

#include <algorithm>

#include "crypto/Base64UrlUnpadded.h"
#include "crypto/Hpke.h"

namespace divovivazezo::request {

namespace {

constexpr std::size_t kHeaderBytes = kKeyIdBytes + crypto::kHpkeKeyBytes;  // key id, enc

crypto::ByteView View(const std::string& bytes) {
    return crypto::ByteView(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

unsigned char* Bytes(std::string& bytes) { return reinterpret_cast<unsigned char*>(&bytes[0]); }

}  // namespace

namespace {

dvz_status Seal(const unsigned char* ephemeralPrivate, const unsigned char* publicKey, std::string_view path,
                const std::string& payload, std::string& data) {
    std::string sealed(kHeaderBytes + payload.size() + crypto::kHpkeTagBytes, '\0');
    const KeyId id = KeyIdOf(publicKey);
    std::copy(id.begin(), id.end(), sealed.begin());
    unsigned char* enc = Bytes(sealed) + kKeyIdBytes;
    unsigned char* cipher = Bytes(sealed) + kHeaderBytes;
    const crypto::HpkeSealStatus status =
        ephemeralPrivate == nullptr
            ? crypto::HpkeSeal(publicKey, kSealingInfo, path, View(payload), enc, cipher)
            : crypto::HpkeSealWithEphemeralKey(ephemeralPrivate, publicKey, kSealingInfo, path, View(payload),
                                               enc, cipher);
    switch (status) {
        case crypto::HpkeSealStatus::Sealed:
            break;
        case crypto::HpkeSealStatus::NoRandom:
            return DVZ_E_RANDOM;
        case crypto::HpkeSealStatus::ZeroSharedValue:
            return DVZ_E_KEY;
        case crypto::HpkeSealStatus::TooLong:
            return DVZ_E_NO_MEMORY;
    }
    data.assign(1 + crypto::Base64UrlUnpaddedLength(sealed.size()), kSealedDataMark);
    crypto::EncodeBase64UrlUnpadded(Bytes(sealed), sealed.size(), &data[1]);
    return DVZ_OK;
}

}  // namespace

dvz_status SealRequestDataFor(const unsigned char* publicKey, std::string_view path,
                              const std::string& payload, std::string& data) {
    return Seal(nullptr, publicKey, path, payload, data);
}

dvz_status SealRequestDataWithEphemeralKey(const unsigned char* ephemeralPrivate,
                                           const unsigned char* publicKey, std::string_view path,
                                           const std::string& payload, std::string& data) {
    return Seal(ephemeralPrivate, publicKey, path, payload, data);
}

dvz_status OpenSealedRequestData(std::string_view sealed, std::string_view path, const KeyRing* ring,
                                 std::string& payload, KeyId& keyId) {
    std::size_t count = 0;
    if (!crypto::Base64UrlUnpaddedBytes(sealed.size(), &count) ||
        count < kHeaderBytes + crypto::kHpkeTagBytes) {
        return DVZ_E_NOT_REQUEST;
    }
    std::string bytes(count, '\0');
    if (!crypto::DecodeBase64UrlUnpadded(sealed.data(), sealed.size(), Bytes(bytes), count)) {
        return DVZ_E_NOT_REQUEST;
    }
    if (ring == nullptr) return DVZ_E_NO_KEY_RING;
    std::copy(bytes.begin(), bytes.begin() + kKeyIdBytes, keyId.begin());
    const RingKey* key = ring->Find(keyId);
    if (key == nullptr) return DVZ_E_UNKNOWN_KEY;

    std::string plain(count - kHeaderBytes - crypto::kHpkeTagBytes, '\0');
    const crypto::ByteView cipher(Bytes(bytes) + kHeaderBytes, count - kHeaderBytes);
    if (!crypto::HpkeOpen(key->privateKey, key->publicKey, Bytes(bytes) + kKeyIdBytes, kSealingInfo, path,
                          cipher, Bytes(plain))) {
        return DVZ_E_DOES_NOT_OPEN;
    }
    payload.swap(plain);
    return DVZ_OK;
}

}  // namespace divovivazezo::request
