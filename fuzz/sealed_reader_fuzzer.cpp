// dvz_open_with_keys, with a ring of one fixed key, on any text, and on
// addresses around any payload sealed for that key under any of the four paths
// (so that the payload reader behind the seal sees what a fuzzer could never
// seal and tag). No input may crash it, and a sealed request that opens must
// open so again: sealing its payload anew for its path gives request data that
// opens to the same back end, kind, key id, payload and fields; without the ring
// it is DVZ_E_NO_KEY_RING, and under each of the other paths it does not open.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "divovivazezo.h"
#include "shortcode/RequestPaths.h"
#include "shortcode/SealedRequestData.h"
#include "shortcode/SealingKeys.h"

namespace {

namespace request = divovivazezo::request;

void Check(bool condition) {
    if (!condition) std::abort();
}

struct FixedKey {
    unsigned char privateKey[request::kKeyBytes];
    char privateText[request::kKeyTextLength + 1];
    char publicText[request::kKeyTextLength + 1];
    unsigned char publicKey[request::kKeyBytes];
    dvz_key_ring* ring = nullptr;
    FixedKey() {
        for (std::size_t i = 0; i < sizeof privateKey; ++i)
            privateKey[i] = static_cast<unsigned char>(7 * i + 1);
        request::WriteKeyText(privateKey, privateText);
        char* text = nullptr;
        Check(dvz_public_key(privateText, &text) == DVZ_OK);
        std::copy(text, text + request::kKeyTextLength + 1, publicText);
        dvz_free(text);
        Check(request::ReadKeyText(publicText, publicKey));
        const char* texts[] = {privateText};
        Check(dvz_key_ring_new(texts, 1, &ring) == DVZ_OK);
    }
};

const FixedKey& Key() {
    static const FixedKey key;
    return key;
}

std::string Opened(dvz_request* r, const char* (*accessor)(const dvz_request*)) {
    const char* value = accessor(r);
    return value == nullptr ? std::string("(none)") : std::string(value);
}

void CheckSealed(dvz_request* opened) {
    const int backend = dvz_request_backend(opened), kind = dvz_request_kind(opened);
    const char* path = dvz_request_path(backend, kind);
    Check(path != nullptr);
    Check(dvz_request_seed(opened) == nullptr);
    Check(Opened(opened, dvz_request_key_id) == request::KeyIdText(request::KeyIdOf(Key().publicKey)));

    std::string data;
    Check(request::SealRequestDataFor(Key().publicKey, path, dvz_request_payload(opened), data) == DVZ_OK);
    for (const request::RequestRoute& route : request::kRequestRoutes) {
        const char* other = route.path;
        dvz_request* again = nullptr;
        const dvz_status status =
            dvz_open_with_keys((std::string(other) + "?request=" + data).c_str(), Key().ring, &again);
        if (std::string(other) != path) {
            Check(status == DVZ_E_DOES_NOT_OPEN && again == nullptr);
            continue;
        }
        Check(status == DVZ_OK);
        Check(dvz_request_backend(again) == backend && dvz_request_kind(again) == kind);
        Check(Opened(again, dvz_request_key_id) == Opened(opened, dvz_request_key_id));
        Check(Opened(again, dvz_request_payload) == Opened(opened, dvz_request_payload));
        for (int field = DVZ_FIELD_REQUEST_TEXT; field <= DVZ_FIELD_IDENTIFY_CODE; ++field) {
            const char* a = dvz_request_field(opened, static_cast<dvz_field>(field));
            const char* b = dvz_request_field(again, static_cast<dvz_field>(field));
            Check((a == nullptr) == (b == nullptr) && (a == nullptr || std::string(a) == b));
        }
        dvz_request_free(again);
    }
    dvz_request* unopened = reinterpret_cast<dvz_request*>(&unopened);
    Check(dvz_open((std::string(path) + "?request=" + data).c_str(), &unopened) == DVZ_E_NO_KEY_RING);
    Check(unopened == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string text;
    if (input.ConsumeBool()) {
        const std::size_t at =
            input.ConsumeIntegralInRange<std::size_t>(0, std::size(request::kRequestRoutes) - 1);
        const char* path = request::kRequestRoutes[at].path;
        std::string sealed;
        if (request::SealRequestDataFor(Key().publicKey, path, input.ConsumeRemainingBytesAsString(),
                                        sealed) != DVZ_OK) {
            return 0;
        }
        text = std::string("https://h.test") + path + "?request=" + sealed;
    } else {
        text = input.ConsumeRemainingBytesAsString();
    }
    text = text.c_str();  // a C caller's text ends at its first NUL

    dvz_request* opened = reinterpret_cast<dvz_request*>(&opened);
    const dvz_status status = dvz_open_with_keys(text.c_str(), Key().ring, &opened);
    Check(status >= DVZ_OK && status <= DVZ_E_UNKNOWN_KEY && status != DVZ_E_ARGUMENT &&
          status != DVZ_E_NO_KEY_RING);
    if (status != DVZ_OK) {
        Check(opened == nullptr);
        return 0;
    }
    if (dvz_request_sealed(opened) == 1) CheckSealed(opened);
    dvz_request_free(opened);
    return 0;
}
