#include "OpenedRequest.h"

#include <array>
#include <memory>

#include "divovivazezo.h"

namespace divovivazezo::service {

namespace {

constexpr const char* kRequestPaths[] = {
    "/Activation/linuxActive",
    "/Activation/linuxReturn",
    "/Activation/FnoActive",
    "/Activation/FnoReturn",
};

struct FieldInfo {
    dvz_field field;
    const char* label;
    const char* jsonKey;
};

constexpr FieldInfo kBitanswerFields[] = {
    {DVZ_FIELD_REQUEST_TEXT, "Request text", "requestText"},
    {DVZ_FIELD_IDENTIFY_CODE, "Identify code", "identifyCode"},
};

constexpr FieldInfo kFnoFields[] = {
    {DVZ_FIELD_REQUEST_CODE, "Request code", "requestCode"},
    {DVZ_FIELD_LICENSE_CODE, "Licence code", "licenseCode"},
    {DVZ_FIELD_MACHINE_ID, "Machine id", "machineId"},
    {DVZ_FIELD_PRODUCT_NAME, "Product name", "productName"},
    {DVZ_FIELD_IDENTIFY_CODE, "Identify code", "identifyCode"},
};

struct RequestDeleter {
    void operator()(dvz_request* request) const { dvz_request_free(request); }
};

// Request data is the seed's letters and the body's base64url: nothing else may
// reach the address handed to the library, where "&" or "#" would change its
// reading.
bool IsRequestData(std::string_view data) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_=";
    static const auto kAllowed = [] {
        std::array<bool, 256> allowed{};
        for (const char c : kAlphabet) allowed[static_cast<unsigned char>(c)] = true;
        return allowed;
    }();
    if (data.empty()) return false;
    for (const char c : data) {
        if (!kAllowed[static_cast<unsigned char>(c)]) return false;
    }
    return true;
}

template <std::size_t N>
void CopyFields(const dvz_request* opened, const FieldInfo (&infos)[N], OpenedRequest& request) {
    for (const FieldInfo& info : infos) {
        const char* value = dvz_request_field(opened, info.field);
        if (value != nullptr) request.fields.push_back({info.label, info.jsonKey, value});
    }
}

}  // namespace

const char* RequestPathOf(std::string_view path) {
    for (const char* known : kRequestPaths) {
        if (path == known) return known;
    }
    return nullptr;
}

OpenResult OpenRequest(std::string_view path, std::string_view requestData, const dvz_key_ring* ring) {
    OpenResult result;
    if (RequestPathOf(path) == nullptr || !IsRequestData(requestData)) return result;

    // The library reads whole addresses and checks the path against the payload.
    std::string address = dvz_service_address();
    address.append(path).append("?request=").append(requestData);
    dvz_request* raw = nullptr;
    const dvz_status status = dvz_open_with_keys(address.c_str(), ring, &raw);
    const std::unique_ptr<dvz_request, RequestDeleter> opened(raw);
    if (status != DVZ_OK || !opened) {
        result.failure = status == DVZ_E_NO_MEMORY ? OpenFailure::NoMemory : OpenFailure::Unreadable;
        return result;
    }

    OpenedRequest request;
    request.backend = dvz_request_backend(opened.get()) == DVZ_FNO ? Backend::Fno : Backend::Bitanswer;
    request.kind = dvz_request_kind(opened.get()) == DVZ_RETURN ? Kind::Return : Kind::Activation;
    request.sealed = dvz_request_sealed(opened.get()) != 0;
    if (request.sealed) {
        request.keyId = dvz_request_key_id(opened.get());
    } else {
        request.seed = dvz_request_seed(opened.get());
    }
    const char* identifyCode = dvz_request_field(opened.get(), DVZ_FIELD_IDENTIFY_CODE);
    request.identifyCode = identifyCode != nullptr ? identifyCode : "";
    if (request.backend == Backend::Fno) {
        CopyFields(opened.get(), kFnoFields, request);
    } else {
        CopyFields(opened.get(), kBitanswerFields, request);
    }
    result.request = std::move(request);
    return result;
}

const char* BackendWord(Backend backend) { return backend == Backend::Fno ? "fno" : "bitanswer"; }
const char* BackendName(Backend backend) { return backend == Backend::Fno ? "FNO" : "Bitanswer"; }
const char* KindWord(Kind kind) { return kind == Kind::Return ? "return" : "activation"; }

std::string Description(const OpenedRequest& request) {
    return std::string(BackendName(request.backend)) + " " + KindWord(request.kind) + " request";
}

std::string SupportReference(const OpenedRequest& request) {
    return (request.sealed ? request.keyId : request.seed) + "-" + request.identifyCode;
}

}  // namespace divovivazezo::service
