// Keys of sealed requests for a C caller: key pairs, public keys, key ids, key
// rings, and the release of texts that hold a private key.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "capi/CKeyRing.h"
#include "capi/ReturnedText.h"
#include "crypto/Hpke.h"
#include "crypto/SecretMemory.h"
#include "divovivazezo.h"
#include "shortcode/SealingKeys.h"

namespace {

namespace request = divovivazezo::request;
using divovivazezo::capi::ReturnedText;
using divovivazezo::crypto::WipeBytes;

// A malloc'ed copy of the key's text: for a private key, the only copy that
// leaves the library.
char* KeyText(const unsigned char* key) {
    auto* text = static_cast<char*>(std::malloc(request::kKeyTextLength + 1));
    if (text != nullptr) request::WriteKeyText(key, text);
    return text;
}

}  // namespace

extern "C" DIVOVIVAZEZO_API const char* dvz_sealing_key(void) { return request::CompiledSealingKeyText(); }

extern "C" DIVOVIVAZEZO_API dvz_status dvz_generate_key_pair(char** private_key_text,
                                                             char** public_key_text) {
    if (private_key_text != nullptr) *private_key_text = nullptr;
    if (public_key_text != nullptr) *public_key_text = nullptr;
    if (private_key_text == nullptr || public_key_text == nullptr) return DVZ_E_ARGUMENT;
    unsigned char privateKey[request::kKeyBytes], publicKey[request::kKeyBytes];
    if (!divovivazezo::crypto::HpkeGenerateKeyPair(privateKey, publicKey)) return DVZ_E_RANDOM;
    *private_key_text = KeyText(privateKey);
    WipeBytes(privateKey, sizeof privateKey);
    *public_key_text = KeyText(publicKey);
    if (*private_key_text == nullptr || *public_key_text == nullptr) {
        dvz_free_secret(*private_key_text);
        std::free(*public_key_text);
        *private_key_text = *public_key_text = nullptr;
        return DVZ_E_NO_MEMORY;
    }
    return DVZ_OK;
}

extern "C" DIVOVIVAZEZO_API dvz_status dvz_public_key(const char* private_key_text, char** public_key_text) {
    if (public_key_text == nullptr) return DVZ_E_ARGUMENT;
    *public_key_text = nullptr;
    if (private_key_text == nullptr) return DVZ_E_ARGUMENT;
    unsigned char privateKey[request::kKeyBytes], publicKey[request::kKeyBytes];
    const bool read = request::ReadKeyFileText(private_key_text, privateKey);
    if (read) divovivazezo::crypto::HpkePublicKey(privateKey, publicKey);
    WipeBytes(privateKey, sizeof privateKey);
    if (!read) return DVZ_E_KEY;
    *public_key_text = KeyText(publicKey);
    return *public_key_text == nullptr ? DVZ_E_NO_MEMORY : DVZ_OK;
}

extern "C" DIVOVIVAZEZO_API dvz_status dvz_key_id(const char* public_key_text, char** key_id) {
    if (key_id == nullptr) return DVZ_E_ARGUMENT;
    *key_id = nullptr;
    if (public_key_text == nullptr) return DVZ_E_ARGUMENT;
    unsigned char publicKey[request::kKeyBytes];
    if (!request::ReadKeyText(public_key_text, publicKey)) return DVZ_E_KEY;
    try {
        *key_id = ReturnedText(request::KeyIdText(request::KeyIdOf(publicKey)));
    } catch (...) {
        return DVZ_E_NO_MEMORY;
    }
    return *key_id == nullptr ? DVZ_E_NO_MEMORY : DVZ_OK;
}

extern "C" DIVOVIVAZEZO_API void dvz_free_secret(char* text) {
    if (text == nullptr) return;
    WipeBytes(text, std::strlen(text));
    std::free(text);
}

extern "C" DIVOVIVAZEZO_API dvz_status dvz_key_ring_new(const char* const* private_key_texts, size_t count,
                                                        dvz_key_ring** ring) {
    if (ring == nullptr) return DVZ_E_ARGUMENT;
    *ring = nullptr;
    if (private_key_texts == nullptr && count > 0) return DVZ_E_ARGUMENT;
    try {
        std::vector<std::string_view> texts;
        for (size_t i = 0; i < count; ++i) {
            if (private_key_texts[i] == nullptr) return DVZ_E_ARGUMENT;
            texts.emplace_back(private_key_texts[i]);
        }
        std::unique_ptr<dvz_key_ring> made(new dvz_key_ring);
        const dvz_status status = made->keys.Add(texts);
        if (status == DVZ_OK) *ring = made.release();
        return status;
    } catch (...) {
        return DVZ_E_NO_MEMORY;
    }
}

extern "C" DIVOVIVAZEZO_API void dvz_key_ring_free(dvz_key_ring* ring) { delete ring; }
