#include "ServiceKeys.h"

#include <memory>
#include <utility>

#include "KeyFile.h"

namespace divovivazezo::service {

namespace {

// A text that the library returned, released with dvz_free.
struct LibraryText {
    char* text = nullptr;
    ~LibraryText() { dvz_free(text); }
};

KeyFileError LibraryFailure(const std::string& path, dvz_status status) {
    return KeyFileError("cannot use the key file " + QuotedPath(path) + ": " + dvz_status_text(status));
}

}  // namespace

ServiceKeys::~ServiceKeys() { dvz_key_ring_free(ring_); }

ServiceKeys::ServiceKeys(ServiceKeys&& other) noexcept
    : ring_(std::exchange(other.ring_, nullptr)), keyIds_(std::move(other.keyIds_)) {}

ServiceKeys& ServiceKeys::operator=(ServiceKeys&& other) noexcept {
    if (this != &other) {
        dvz_key_ring_free(ring_);
        ring_ = std::exchange(other.ring_, nullptr);
        keyIds_ = std::move(other.keyIds_);
    }
    return *this;
}

ServiceKeys ServiceKeys::Load(const std::vector<std::string>& files) {
    ServiceKeys keys;
    if (files.empty()) return keys;
    std::vector<std::unique_ptr<KeyFileText>> texts;
    std::vector<const char*> pointers;
    for (const std::string& path : files) {
        texts.push_back(std::make_unique<KeyFileText>());
        ReadKeyFile(path, *texts.back());
        LibraryText publicKey;
        dvz_status status = dvz_public_key(texts.back()->c_str(), &publicKey.text);
        if (status == DVZ_E_KEY) {
            throw KeyFileError("the key file " + QuotedPath(path) +
                               " holds no private key text (43 base64url characters, as shortcode keygen "
                               "writes it)");
        }
        if (status != DVZ_OK) throw LibraryFailure(path, status);
        LibraryText keyId;
        status = dvz_key_id(publicKey.text, &keyId.text);
        if (status != DVZ_OK) throw LibraryFailure(path, status);
        for (std::size_t earlier = 0; earlier < keys.keyIds_.size(); ++earlier) {
            if (keys.keyIds_[earlier] == keyId.text) {
                throw KeyFileError("the key files " + QuotedPath(files[earlier]) + " and " +
                                   QuotedPath(path) + " hold keys of one key id (" + keyId.text +
                                   "): give each key once");
            }
        }
        keys.keyIds_.emplace_back(keyId.text);
        pointers.push_back(texts.back()->c_str());
    }
    const dvz_status status = dvz_key_ring_new(pointers.data(), pointers.size(), &keys.ring_);
    if (status != DVZ_OK) {
        throw KeyFileError(std::string("cannot make the key ring: ") + dvz_status_text(status));
    }
    return keys;
}

}  // namespace divovivazezo::service
