#include "shortcode/RequestKeys.h"

#include "crypto/Sha256.h"

namespace divovivazezo::request {

RequestKeys RequestKeysForSeed(const std::string& seed) {
    const std::string digestText = crypto::Sha256Base64Url(seed);
    return RequestKeys{digestText.substr(0, 32), digestText.substr(0, 16)};
}

}  // namespace divovivazezo::request
