#include "shortcode/SealingKeys.h"

#include <vector>

#include "crypto/Base64UrlUnpadded.h"
#include "crypto/Sha256.h"
#include "shortcode/SealingKeyText.h"

namespace divovivazezo::request {

bool ReadKeyText(std::string_view text, unsigned char* key) {
    return crypto::DecodeBase64UrlUnpadded(text.data(), text.size(), key, kKeyBytes);
}

bool ReadKeyFileText(std::string_view text, unsigned char* key) {
    if (text.size() > kKeyTextLength && text.back() == '\n') {
        text.remove_suffix(1);
        if (text.size() > kKeyTextLength && text.back() == '\r') text.remove_suffix(1);
    }
    return ReadKeyText(text, key);
}

void WriteKeyText(const unsigned char* key, char* text) {
    crypto::EncodeBase64UrlUnpadded(key, kKeyBytes, text);
    text[kKeyTextLength] = '\0';
}

KeyId KeyIdOf(const unsigned char* publicKey) {
    std::vector<std::uint8_t> digest;
    crypto::Sha256().ComputeDigest(std::vector<std::uint8_t>(publicKey, publicKey + kKeyBytes), &digest);
    return {digest[0], digest[1], digest[2], digest[3]};
}

std::string KeyIdText(const KeyId& id) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : id) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

namespace {

struct CompiledKey {
    bool present = false;
    unsigned char bytes[kKeyBytes] = {};
    CompiledKey() {
        // The configuration checked the text; an empty one means none.
        present = kSealingKeyText[0] != '\0' && ReadKeyText(kSealingKeyText, bytes);
    }
};

const CompiledKey& Compiled() {
    static const CompiledKey key;
    return key;
}

}  // namespace

const unsigned char* CompiledSealingKey() { return Compiled().present ? Compiled().bytes : nullptr; }

const char* CompiledSealingKeyText() { return kSealingKeyText[0] != '\0' ? kSealingKeyText : nullptr; }

}  // namespace divovivazezo::request
