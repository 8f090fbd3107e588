// The key text and IV text of an envelope, cut from its seed's digest text.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTKEYS_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTKEYS_H

#include <cstddef>
#include <string>
#include <string_view>

namespace divovivazezo::request {

struct RequestKeys {
    std::string keyText;  // the first 32 characters of the digest text
    std::string ivText;   // the first 16: the cipher uses 16 bytes of each, so key == IV

    // An empty seed has an empty digest text, from which no key can be cut.
    bool Usable() const { return !ivText.empty(); }
};

RequestKeys RequestKeysForSeed(const std::string& seed);

// The bytes that key the cipher and are its IV too: the first 16 characters of
// the seed's digest text, as RequestKeysForSeed cuts them, without making a text.
// False, writing nothing, for a seed with no bytes before a NUL (no digest text).
inline constexpr std::size_t kEnvelopeKeyBytes = 16;
bool EnvelopeKeyBytes(std::string_view seed, unsigned char (&key)[kEnvelopeKeyBytes]);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTKEYS_H
