// The private keys that open sealed requests, read from their files once at
// start: each file must be readable by the service alone, as systemd's
// LoadCredential= leaves it (mode 0400 or 0600), and hold one private key text.
#ifndef SHORTCODE_SERVICE_SERVICEKEYS_H
#define SHORTCODE_SERVICE_SERVICEKEYS_H

#include <optional>
#include <string>
#include <vector>

#include "divovivazezo.hpp"

namespace divovivazezo::service {

// Nothing for no files. Throws std::runtime_error naming the file and what is
// wrong with it: missing, not a regular file, readable or writable by the group
// or others, or not a key; or two keys of one key id.
std::optional<KeyRing> LoadServiceKeys(const std::vector<std::string>& paths);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_SERVICEKEYS_H
