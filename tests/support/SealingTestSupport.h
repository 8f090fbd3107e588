// Sealed requests through the C interface, for the tests: key pairs, key rings
// and the sealed builders, owned.
#ifndef DIVOVIVAZEZO_TESTS_SEALINGTESTSUPPORT_H
#define DIVOVIVAZEZO_TESTS_SEALINGTESTSUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "divovivazezo.h"
#include "support/CInterfaceTestSupport.h"

struct KeyPairTexts {
    std::string privateKey;
    std::string publicKey;
};

inline KeyPairTexts GenerateKeyPair() {
    char* privateKey = nullptr;
    char* publicKey = nullptr;
    if (dvz_generate_key_pair(&privateKey, &publicKey) != DVZ_OK) return {};
    KeyPairTexts pair{privateKey, publicKey};
    dvz_free_secret(privateKey);
    dvz_free(publicKey);
    return pair;
}

struct KeyRingFree {
    void operator()(dvz_key_ring* ring) const { dvz_key_ring_free(ring); }
};
using DvzKeyRing = std::unique_ptr<dvz_key_ring, KeyRingFree>;

struct MadeRing {
    dvz_status status;
    DvzKeyRing ring;
};

inline MadeRing MakeRing(const std::vector<std::string>& privateKeys) {
    std::vector<const char*> texts;
    for (const std::string& key : privateKeys) texts.push_back(key.c_str());
    dvz_key_ring* ring = reinterpret_cast<dvz_key_ring*>(1);
    const dvz_status status = dvz_key_ring_new(texts.data(), texts.size(), &ring);
    return {status, DvzKeyRing(ring)};
}

inline BuiltAddress BuildSealedBitanswer(const std::string& publicKey, const std::string& text, int kind) {
    char* address = reinterpret_cast<char*>(1);
    const dvz_status status = dvz_bitanswer_sealed_address(publicKey.c_str(), text.c_str(), kind, &address);
    const DvzText owned(address);
    return {status, owned ? std::string(owned.get()) : std::string()};
}

inline BuiltAddress BuildSealedFno(const std::string& publicKey, const std::string& requestCode,
                                   const std::string& licenseCode, const std::string& machineId,
                                   const std::string& productName, int kind) {
    char* address = reinterpret_cast<char*>(1);
    const dvz_status status =
        dvz_fno_sealed_address(publicKey.c_str(), requestCode.c_str(), licenseCode.c_str(), machineId.c_str(),
                               productName.c_str(), kind, &address);
    const DvzText owned(address);
    return {status, owned ? std::string(owned.get()) : std::string()};
}

inline OpenResult OpenWithKeys(const std::string& text, const dvz_key_ring* ring) {
    dvz_request* request = reinterpret_cast<dvz_request*>(1);
    const dvz_status status = dvz_open_with_keys(text.c_str(), ring, &request);
    return {status, DvzRequest(request)};
}

inline std::string KeyIdOf(const std::string& publicKey) {
    char* id = nullptr;
    if (dvz_key_id(publicKey.c_str(), &id) != DVZ_OK) return std::string();
    const DvzText owned(id);
    return owned.get();
}

#endif  // DIVOVIVAZEZO_TESTS_SEALINGTESTSUPPORT_H
