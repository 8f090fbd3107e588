// The key ring that opens sealed requests, made once at start from the key files
// that --key names.
#ifndef SHORTCODE_SERVICE_SERVICEKEYS_H
#define SHORTCODE_SERVICE_SERVICEKEYS_H

#include <string>
#include <vector>

#include "divovivazezo.h"

namespace divovivazezo::service {

class ServiceKeys {
public:
    ServiceKeys() = default;  // no key: sealed requests do not open
    ~ServiceKeys();
    ServiceKeys(const ServiceKeys&) = delete;
    ServiceKeys& operator=(const ServiceKeys&) = delete;
    ServiceKeys(ServiceKeys&& other) noexcept;
    ServiceKeys& operator=(ServiceKeys&& other) noexcept;

    // Reads every file (KeyFile.h) and makes one ring of their keys; the texts
    // read are wiped before it returns. Throws KeyFileError for a file that cannot
    // be used, that holds no private key text, or whose key has the key id of
    // another file's.
    static ServiceKeys Load(const std::vector<std::string>& files);

    const dvz_key_ring* Ring() const { return ring_; }  // null without keys
    // The key ids of the ring, in the order of the files ("1a2b3c4d").
    const std::vector<std::string>& KeyIds() const { return keyIds_; }

private:
    dvz_key_ring* ring_ = nullptr;
    std::vector<std::string> keyIds_;
};

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_SERVICEKEYS_H
