// The private keys that a service opens sealed requests with: one or more (an
// old and a new key during a rotation), each found by its key id.
#ifndef DIVOVIVAZEZO_SHORTCODE_KEYRING_H
#define DIVOVIVAZEZO_SHORTCODE_KEYRING_H

#include <string_view>
#include <vector>

#include "divovivazezo.h"
#include "shortcode/SealingKeys.h"

namespace divovivazezo::request {

struct RingKey {
    KeyId id;
    unsigned char publicKey[kKeyBytes];
    unsigned char privateKey[kKeyBytes];
};

class KeyRing {
public:
    KeyRing() = default;
    // The private keys are wiped.
    ~KeyRing();
    KeyRing(const KeyRing&) = delete;
    KeyRing& operator=(const KeyRing&) = delete;

    // From private key texts (each as a key file holds it, ReadKeyFileText):
    // DVZ_E_EMPTY for none, DVZ_E_KEY for a text that is no private key text,
    // DVZ_E_DUPLICATE_KEY for two keys of one key id (the same key twice, or
    // the rare two keys whose ids collide). The ring holds nothing unless DVZ_OK.
    // Throws std::bad_alloc only.
    dvz_status Add(const std::vector<std::string_view>& privateKeyTexts);

    // The key of that id, or null.
    const RingKey* Find(const KeyId& id) const;

private:
    void Clear();
    std::vector<RingKey> keys_;
};

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_KEYRING_H
