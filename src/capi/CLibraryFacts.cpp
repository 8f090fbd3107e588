// What the library says about itself, its statuses and its request paths.
#include <cstddef>
#include <iterator>
#include <optional>

#include "capi/LibraryVersion.h"
#include "capi/RawEnumValue.h"
#include "divovivazezo.h"
#include "shortcode/RequestAddress.h"
#include "shortcode/RequestPaths.h"

namespace {

struct StatusText {
    dvz_status status;
    const char* text;
};

// One row per status, in the order of their values: a new status is one value in
// divovivazezo.h and one row here.
constexpr StatusText kStatusTexts[] = {
    {DVZ_OK, "the call succeeded"},
    {DVZ_E_ARGUMENT, "an argument is a null pointer, or the request kind is neither activation nor return"},
    {DVZ_E_EMPTY, "a value that must not be empty is empty"},
    {DVZ_E_NO_MEMORY, "the library ran out of memory"},
    {DVZ_E_NOT_REQUEST,
     "the text holds no request data (one request= value, a 4-letter seed and a base64url body of whole "
     "cipher blocks, or sealed data: 2 and canonical base64url)"},
    {DVZ_E_DOES_NOT_OPEN,
     "the envelope does not open: its padding is damaged, so the seed is wrong or the body changed (sealed: "
     "its tag does not verify, so a byte of it or its path changed)"},
    {DVZ_E_LAYOUT, "the payload is neither the Bitanswer nor the FNO layout"},
    {DVZ_E_IDENTIFY_CODE, "the identifyCode does not fit the request text: the payload is damaged"},
    {DVZ_E_PATH, "the address path is not a request path, or names the other back end"},
    {DVZ_E_AMBIGUOUS, "the FNO values can be read more than one way"},
    {DVZ_E_NO_KEY_RING, "the request is sealed, and no key ring was given to open it"},
    {DVZ_E_UNKNOWN_KEY, "the request is sealed for a key that is not in the key ring"},
    {DVZ_E_KEY, "a key text is not a key (43 base64url characters), or the public key cannot be sealed for"},
    {DVZ_E_DUPLICATE_KEY, "two keys of the key ring have one key id"},
    {DVZ_E_RANDOM, "the operating system's random source failed"},
};

constexpr bool RowsInStatusOrder() {
    for (std::size_t i = 0; i < std::size(kStatusTexts); ++i) {
        if (static_cast<std::size_t>(kStatusTexts[i].status) != i) return false;
    }
    return true;
}
static_assert(RowsInStatusOrder(), "kStatusTexts holds the statuses in the order of their values");

}  // namespace

extern "C" DIVOVIVAZEZO_API const char* dvz_status_text(dvz_status s) {
    const int status = divovivazezo::capi::RawEnumValue(s);
    if (status < 0 || static_cast<std::size_t>(status) >= std::size(kStatusTexts)) return "unknown status";
    return kStatusTexts[status].text;
}

extern "C" DIVOVIVAZEZO_API const char* dvz_version(void) { return kLibraryVersion; }

extern "C" DIVOVIVAZEZO_API const char* dvz_service_address(void) {
    return divovivazezo::request::ServiceBaseAddress();
}

extern "C" DIVOVIVAZEZO_API const char* dvz_request_path(int backend, int kind) {
    using divovivazezo::request::Backend;
    using divovivazezo::request::Kind;
    const std::optional<Backend> requestBackend = divovivazezo::request::BackendOf(backend);
    const std::optional<Kind> requestKind = divovivazezo::request::KindOf(kind);
    if (!requestBackend || !requestKind) return nullptr;
    return divovivazezo::request::RequestPath(*requestBackend, *requestKind);
}
