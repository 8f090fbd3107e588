// dvz_open and the accessors of the opened request it hands out.
#include <new>
#include <string>

#include "capi/CKeyRing.h"
#include "capi/RawEnumValue.h"
#include "divovivazezo.h"
#include "shortcode/OpenedRequest.h"

struct dvz_request {
    divovivazezo::request::OpenedRequest opened;
};

namespace divovivazezo::capi {

namespace {

dvz_status Open(const char* text, const dvz_key_ring* ring, dvz_request** request) {
    if (text == nullptr) return DVZ_E_ARGUMENT;
    request::OpenedRequest opened;
    const dvz_status status = request::OpenRequest(text, ring == nullptr ? nullptr : &ring->keys, opened);
    if (status != DVZ_OK) return status;
    *request = new (std::nothrow) dvz_request{std::move(opened)};
    return *request == nullptr ? DVZ_E_NO_MEMORY : DVZ_OK;
}

}  // namespace

}  // namespace divovivazezo::capi

extern "C" DIVOVIVAZEZO_API dvz_status dvz_open_with_keys(const char* address_or_request_data,
                                                          const dvz_key_ring* ring, dvz_request** request) {
    if (request == nullptr) return DVZ_E_ARGUMENT;
    *request = nullptr;
    try {
        return divovivazezo::capi::Open(address_or_request_data, ring, request);
    } catch (...) {
        return DVZ_E_NO_MEMORY;
    }
}

extern "C" DIVOVIVAZEZO_API dvz_status dvz_open(const char* address_or_request_data, dvz_request** request) {
    return dvz_open_with_keys(address_or_request_data, nullptr, request);
}

extern "C" DIVOVIVAZEZO_API int dvz_request_backend(const dvz_request* r) {
    return r == nullptr ? 0 : static_cast<int>(r->opened.backend);
}

extern "C" DIVOVIVAZEZO_API int dvz_request_kind(const dvz_request* r) {
    if (r == nullptr || !r->opened.kind) return -1;
    return static_cast<int>(*r->opened.kind);
}

extern "C" DIVOVIVAZEZO_API const char* dvz_request_seed(const dvz_request* r) {
    return r == nullptr || r->opened.sealed ? nullptr : r->opened.seed.c_str();
}

extern "C" DIVOVIVAZEZO_API int dvz_request_sealed(const dvz_request* r) {
    return r != nullptr && r->opened.sealed ? 1 : 0;
}

extern "C" DIVOVIVAZEZO_API const char* dvz_request_key_id(const dvz_request* r) {
    return r == nullptr || !r->opened.sealed ? nullptr : r->opened.keyId.c_str();
}

extern "C" DIVOVIVAZEZO_API const char* dvz_request_payload(const dvz_request* r) {
    return r == nullptr ? nullptr : r->opened.payload.c_str();
}

extern "C" DIVOVIVAZEZO_API const char* dvz_request_field(const dvz_request* r, dvz_field f) {
    const int field = divovivazezo::capi::RawEnumValue(f);
    if (r == nullptr || field < 0 || static_cast<std::size_t>(field) >= divovivazezo::request::kFieldCount) {
        return nullptr;
    }
    return r->opened.fields.Text(static_cast<divovivazezo::request::Field>(field));
}

extern "C" DIVOVIVAZEZO_API void dvz_request_free(dvz_request* r) { delete r; }
