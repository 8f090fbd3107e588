#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "QRCodeHelper.h"
#include "compat/LenientEnvelope.h"
#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"

namespace {

// Callers written for a fixed buffer may rely on these many bytes.
constexpr std::size_t kMinimumBufferBytes = 2048;

using divovivazezo::compat::LenientOpeningRoom;
using divovivazezo::compat::OpenLeniently;
using divovivazezo::crypto::AesEncrypt;
using divovivazezo::request::KeyEnvelopeCipher;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;

}  // namespace

extern "C" DIVOVIVAZEZO_API char* DecryptionAES_Export(const char* seed, const char* cipherText) {
    if (seed == nullptr || cipherText == nullptr) return nullptr;
    try {
        const RequestKeys keys = RequestKeysForSeed(seed);
        AesEncrypt cipher;
        const bool keyed = keys.Usable() && KeyEnvelopeCipher(cipher, keys.keyText, keys.ivText);
        // Opened straight into the buffer that the caller receives.
        const std::size_t size = keyed ? std::strlen(cipherText) : 0;
        char* buffer =
            static_cast<char*>(std::malloc(std::max(kMinimumBufferBytes, LenientOpeningRoom(size))));
        if (buffer == nullptr) return nullptr;
        buffer[0] = '\0';
        if (keyed) OpenLeniently(cipher, cipherText, size, buffer);
        return buffer;
    } catch (const std::exception&) {
        return nullptr;
    }
}
