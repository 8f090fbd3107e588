// The key ring that opens sealed requests, made once at start from the key files
// that --key names.
#ifndef SHORTCODE_SERVICE_SERVICEKEYS_H
#define SHORTCODE_SERVICE_SERVICEKEYS_H

#include <optional>
#include <string>
#include <vector>

#include "divovivazezo.hpp"

namespace divovivazezo::service {

class ServiceKeys {
public:
    // Reads every file (KeyFile.h) and makes one ring of their keys; the texts
    // read are wiped before it returns. Throws KeyFileError for a file that cannot
    // be used, that holds no private key text, or whose key has the key id of
    // another file's.
    static ServiceKeys Load(const std::vector<std::string>& files);

    const KeyRing* Ring() const { return ring_ ? &*ring_ : nullptr; }  // null without keys
    // The key ids of the ring, in the order of the files ("1a2b3c4d").
    const std::vector<std::string>& KeyIds() const { return keyIds_; }

private:
    std::optional<KeyRing> ring_;
    std::vector<std::string> keyIds_;
};

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_SERVICEKEYS_H
