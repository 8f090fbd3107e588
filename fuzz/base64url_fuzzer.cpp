// The base64url codec: decoding an encoding gives back the bytes, and any text
// decodes to at most three bytes for every four characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crypto/Base64Url.h"

using divovivazezo::crypto::Base64ToUrlSafe;
using divovivazezo::crypto::Base64UrlAlphabet;
using divovivazezo::crypto::Base64UrlDecode;
using divovivazezo::crypto::Base64UrlEncode;

namespace {

bool IsAlphabetCharacter(char c) { return Base64UrlAlphabet.find(c) != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = Base64UrlEncode(data, static_cast<std::uint32_t>(size));

    if (text.size() != (size + 2) / 3 * 4) std::abort();
    const std::size_t padding = size % 3 == 0 ? 0 : 3 - size % 3;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool padded = i >= text.size() - padding;
        if (padded ? text[i] != '=' : !IsAlphabetCharacter(text[i])) std::abort();
    }
    if (Base64UrlDecode(text) != bytes) std::abort();
    if (Base64UrlDecode(Base64ToUrlSafe(text)) != bytes) std::abort();

    // The input read as text: decoding stops quietly wherever it must.
    if (Base64UrlDecode(bytes).size() > size / 4 * 3 + 2) std::abort();
    return 0;
}
