#include "ServiceKeys.h"

#include <memory>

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

// The key id of the private key text read from path.
std::string KeyIdOf(const KeyFileText& text, const std::string& path) {
    LibraryText publicKey;
    dvz_status status = dvz_public_key(text.c_str(), &publicKey.text);
    if (status == DVZ_E_KEY) {
        throw KeyFileError(
            "the key file " + QuotedPath(path) +
            " holds no private key text (43 base64url characters, as shortcode keygen writes it)");
    }
    if (status != DVZ_OK) throw LibraryFailure(path, status);
    LibraryText keyId;
    status = dvz_key_id(publicKey.text, &keyId.text);
    if (status != DVZ_OK) throw LibraryFailure(path, status);
    return keyId.text;
}

}  // namespace

ServiceKeys ServiceKeys::Load(const std::vector<std::string>& files) {
    ServiceKeys keys;
    if (files.empty()) return keys;
    std::vector<std::unique_ptr<KeyFileText>> texts;
    std::vector<const char*> pointers;
    for (const std::string& path : files) {
        texts.push_back(std::make_unique<KeyFileText>());
        ReadKeyFile(path, *texts.back());
        std::string keyId = KeyIdOf(*texts.back(), path);
        for (std::size_t earlier = 0; earlier < keys.keyIds_.size(); ++earlier) {
            if (keys.keyIds_[earlier] == keyId) {
                throw KeyFileError("the key files " + QuotedPath(files[earlier]) + " and " +
                                   QuotedPath(path) + " hold keys of one key id (" + keyId +
                                   "): give each key once");
            }
        }
        keys.keyIds_.push_back(std::move(keyId));
        pointers.push_back(texts.back()->c_str());
    }
    try {
        keys.ring_.emplace(pointers.data(), pointers.size());
    } catch (const Error& error) {
        throw KeyFileError(std::string("cannot make the key ring: ") + error.what());
    }
    return keys;
}

}  // namespace divovivazezo::service
