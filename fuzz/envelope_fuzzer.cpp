// The request envelope: sealing a payload under a seed and opening it again
// gives back the payload up to its first NUL, and opening any body, altered,
// shortened or made up, gives no more than the bytes that body decodes to.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QRCodeHelper.h"
#include "compat/LenientEnvelope.h"
#include "crypto/Base64Url.h"
#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"
#include "support/StandardOutput.h"

using divovivazezo::compat::DecryptionAES;
using divovivazezo::crypto::Base64UrlDecode;
using divovivazezo::crypto::Base64UrlEncode;
using divovivazezo::request::EncryptionAES;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;

namespace {

std::string OpenForCaller(const std::string& seed, const std::string& body) {
    char* opened = DecryptionAES_Export(seed.c_str(), body.c_str());
    if (opened == nullptr) std::abort();
    std::string text(opened);
    std::free(opened);
    return text;
}

void CheckOpeningIsBounded(const RequestKeys& keys, const std::string& body) {
    const std::size_t decodedBytes = Base64UrlDecode(body).size();
    if (DecryptionAES(keys.keyText, keys.ivText, body).size() > decodedBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static DiscardedStdout discarded;  // for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // A seed travels as a NUL-terminated text, so only the bytes before a NUL count.
    const std::string seed = input.ConsumeRandomLengthString().c_str();
    const std::size_t cut = input.ConsumeIntegral<std::uint16_t>();
    const std::string payload = input.ConsumeRemainingBytesAsString();
    if (seed.empty()) return 0;

    const RequestKeys keys = RequestKeysForSeed(seed);
    if (keys.keyText.size() != 32 || keys.ivText.size() != 16) std::abort();
    const std::string body = EncryptionAES(keys.keyText, keys.ivText, payload);
    const std::size_t padded = payload.size() / 16 * 16 + 16;
    if (body.size() != (padded + 2) / 3 * 4) std::abort();

    const std::string carried = payload.c_str();
    if (DecryptionAES(keys.keyText, keys.ivText, body) != carried) std::abort();
    if (OpenForCaller(seed, body) != carried) std::abort();

    std::string cipherBytes = Base64UrlDecode(body);
    cipherBytes[cut % cipherBytes.size()] ^= static_cast<char>((cut >> 8) | 1);
    CheckOpeningIsBounded(keys, Base64UrlEncode(reinterpret_cast<const unsigned char*>(cipherBytes.data()),
                                                static_cast<std::uint32_t>(cipherBytes.size())));
    CheckOpeningIsBounded(keys, body.substr(0, cut % (body.size() + 1)));
    CheckOpeningIsBounded(keys, payload);
    return 0;
}
