#include "shortcode/RequestKeys.h"

#include <algorithm>

#include "crypto/Base64UrlUnpadded.h"
#include "crypto/Sha256.h"

namespace divovivazezo::request {

RequestKeys RequestKeysForSeed(const std::string& seed) {
    const std::string digestText = crypto::Sha256Base64Url(seed);
    return RequestKeys{digestText.substr(0, 32), digestText.substr(0, 16)};
}

bool EnvelopeKeyBytes(std::string_view seed, unsigned char (&key)[kEnvelopeKeyBytes]) {
    const std::size_t length = std::min(seed.find('\0'), seed.size());
    if (length == 0) return false;
    // The seed stands in the clear beside the envelope: nothing here to wipe.
    unsigned char bytes[32];
    crypto::Sha256Digest(reinterpret_cast<const unsigned char*>(seed.data()), length, bytes);
    // 12 bytes are the first 16 characters.
    static_assert(crypto::Base64UrlUnpaddedLength(12) == kEnvelopeKeyBytes, "whole groups");
    crypto::EncodeBase64UrlUnpadded(bytes, 12, reinterpret_cast<char*>(key));
    return true;
}

}  // namespace divovivazezo::request
