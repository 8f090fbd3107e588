#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "QRCodeHelper.h"
#include "compat/LenientEnvelope.h"
#include "shortcode/RequestKeys.h"

namespace {

// Callers written for a fixed buffer may rely on these many bytes.
constexpr std::size_t kMinimumBufferBytes = 2048;

using divovivazezo::compat::DecryptionAES;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;

}  // namespace

extern "C" DIVOVIVAZEZO_API char* DecryptionAES_Export(const char* seed, const char* cipherText) {
    if (seed == nullptr || cipherText == nullptr) return nullptr;
    try {
        const RequestKeys keys = RequestKeysForSeed(seed);
        const std::string payload =
            keys.Usable() ? DecryptionAES(keys.keyText, keys.ivText, cipherText) : std::string();
        const std::size_t bufferBytes = std::max(kMinimumBufferBytes, payload.size() + 1);
        char* buffer = static_cast<char*>(std::malloc(bufferBytes));
        if (buffer == nullptr) return nullptr;
        std::memcpy(buffer, payload.c_str(), payload.size() + 1);
        return buffer;
    } catch (const std::exception&) {
        return nullptr;
    }
}
