#include "RequestKeys.h"

#include "../crypto/Sha256.h"

RequestKeys RequestKeysForSeed(const std::string& seed) {
    const std::string digestText = Sha256Base64Url(seed);
    return RequestKeys{digestText.substr(0, 32), digestText.substr(0, 16)};
}
