// dvz_open and the accessors of the opened request it hands out.
#include <new>
#include <string>

#include "divovivazezo.h"
#include "shortcode/OpenedRequest.h"

struct dvz_request {
    divovivazezo::request::OpenedRequest opened;
};

namespace divovivazezo::capi {

namespace {

dvz_status StatusOf(request::Fault fault) {
    switch (fault) {
        case request::Fault::None:
            return DVZ_OK;
        case request::Fault::NotRequest:
            return DVZ_E_NOT_REQUEST;
        case request::Fault::Path:
            return DVZ_E_PATH;
        case request::Fault::DoesNotOpen:
            return DVZ_E_DOES_NOT_OPEN;
        case request::Fault::Layout:
            return DVZ_E_LAYOUT;
        case request::Fault::IdentifyCode:
            return DVZ_E_IDENTIFY_CODE;
        case request::Fault::Ambiguous:
            return DVZ_E_AMBIGUOUS;
        case request::Fault::Empty:
            return DVZ_E_EMPTY;
    }
    return DVZ_E_LAYOUT;
}

dvz_status Open(const char* text, dvz_request** request) {
    if (text == nullptr) return DVZ_E_ARGUMENT;
    request::OpenedRequest opened = request::OpenRequest(text);
    if (opened.fault != request::Fault::None) return StatusOf(opened.fault);
    *request = new (std::nothrow) dvz_request{std::move(opened)};
    return *request == nullptr ? DVZ_E_NO_MEMORY : DVZ_OK;
}

}  // namespace

}  // namespace divovivazezo::capi

extern "C" DIVOVIVAZEZO_API dvz_status dvz_open(const char* address_or_request_data, dvz_request** request) {
    if (request == nullptr) return DVZ_E_ARGUMENT;
    *request = nullptr;
    try {
        return divovivazezo::capi::Open(address_or_request_data, request);
    } catch (...) {
        return DVZ_E_NO_MEMORY;
    }
}

extern "C" DIVOVIVAZEZO_API int dvz_request_backend(const dvz_request* r) {
    return r == nullptr ? 0 : static_cast<int>(r->opened.backend);
}

extern "C" DIVOVIVAZEZO_API int dvz_request_kind(const dvz_request* r) {
    return r == nullptr ? divovivazezo::request::kNoKind : r->opened.kind;
}

extern "C" DIVOVIVAZEZO_API const char* dvz_request_seed(const dvz_request* r) {
    return r == nullptr ? nullptr : r->opened.seed.c_str();
}

extern "C" DIVOVIVAZEZO_API const char* dvz_request_payload(const dvz_request* r) {
    return r == nullptr ? nullptr : r->opened.payload.c_str();
}

extern "C" DIVOVIVAZEZO_API const char* dvz_request_field(const dvz_request* r, dvz_field f) {
    const auto index = static_cast<std::size_t>(f);
    if (r == nullptr || index >= divovivazezo::request::kFieldCount) return nullptr;
    const std::optional<std::string>& value = r->opened.fields[index];
    return value ? value->c_str() : nullptr;
}

extern "C" DIVOVIVAZEZO_API void dvz_request_free(dvz_request* r) { delete r; }
