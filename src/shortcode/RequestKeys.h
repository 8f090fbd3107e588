// The key text and IV text of an envelope, cut from its seed's digest text.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTKEYS_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTKEYS_H

#include <string>

namespace divovivazezo::request {

struct RequestKeys {
    std::string keyText;  // the first 32 characters of the digest text
    std::string ivText;   // the first 16: the cipher uses 16 bytes of each, so key == IV

    // An empty seed has an empty digest text, from which no key can be cut.
    bool Usable() const { return !ivText.empty(); }
};

RequestKeys RequestKeysForSeed(const std::string& seed);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTKEYS_H
