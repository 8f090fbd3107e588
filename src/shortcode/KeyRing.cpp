#include "shortcode/KeyRing.h"

#include "crypto/Hpke.h"
#include "crypto/SecretMemory.h"

namespace divovivazezo::request {

KeyRing::~KeyRing() { Clear(); }

void KeyRing::Clear() {
    if (!keys_.empty()) crypto::WipeBytes(keys_.data(), keys_.size() * sizeof(RingKey));
    keys_.clear();
}

dvz_status KeyRing::Add(const std::vector<std::string_view>& privateKeyTexts) {
    Clear();
    if (privateKeyTexts.empty()) return DVZ_E_EMPTY;
    // Reserved first: a reallocation would leave copies of the keys behind.
    keys_.reserve(privateKeyTexts.size());
    for (const std::string_view text : privateKeyTexts) {
        RingKey key;
        if (!ReadKeyFileText(text, key.privateKey)) {
            crypto::WipeBytes(&key, sizeof key);
            Clear();
            return DVZ_E_KEY;
        }
        crypto::HpkePublicKey(key.privateKey, key.publicKey);
        key.id = KeyIdOf(key.publicKey);
        const bool taken = Find(key.id) != nullptr;
        if (!taken) keys_.push_back(key);
        crypto::WipeBytes(&key, sizeof key);
        if (taken) {
            Clear();
            return DVZ_E_DUPLICATE_KEY;
        }
    }
    return DVZ_OK;
}

const RingKey* KeyRing::Find(const KeyId& id) const {
    for (const RingKey& key : keys_) {
        if (key.id == id) return &key;
    }
    return nullptr;
}

}  // namespace divovivazezo::request
