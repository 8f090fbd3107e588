#include "shortcode/RequestAddress.h"

#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"
#include "shortcode/ServiceBaseAddress.h"

namespace divovivazezo::request {

std::string SealRequestData(const std::string& seed, const std::string& payload) {
    const RequestKeys keys = RequestKeysForSeed(seed);
    if (!keys.Usable()) return std::string();
    const std::string body = EncryptionAES(keys.keyText, keys.ivText, payload);
    if (body.empty()) return std::string();
    return seed + body;
}

std::string JoinRequestAddress(const char* path, const std::string& requestData) {
    std::string address = ServiceBaseAddress();
    address += path;
    address += "?request=";
    address += requestData;
    return address;
}

const char* ServiceBaseAddress() { return kServiceBaseAddress; }

}  // namespace divovivazezo::request
