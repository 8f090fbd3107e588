// dvz_bitanswer_address and dvz_fno_address, and their sealed forms: the request
// core's addresses and statuses, handed to a C caller.
#include <optional>

#include "capi/ReturnedText.h"
#include "divovivazezo.h"
#include "shortcode/RequestBuilders.h"
#include "shortcode/RequestPaths.h"
#include "shortcode/SealingKeys.h"

namespace {

using divovivazezo::capi::ReturnedText;
using divovivazezo::request::AmbiguousValues;
using divovivazezo::request::Backend;
using divovivazezo::request::BuildRequestAddress;
using divovivazezo::request::BuildSealedRequestAddress;
using divovivazezo::request::BuiltAddress;
using divovivazezo::request::Kind;
using divovivazezo::request::KindOf;
using divovivazezo::request::RequestValues;

dvz_status Deliver(const BuiltAddress& built, char** address) {
    if (built.status != DVZ_OK) return built.status;
    *address = ReturnedText(built.address);
    return *address == nullptr ? DVZ_E_NO_MEMORY : DVZ_OK;
}

// Sealed for the public key text when one is given (not null), else as the
// library was built.
dvz_status BuildAndDeliver(const char* publicKeyText, Backend backend, Kind kind, const RequestValues& values,
                           char** address) {
    if (publicKeyText == nullptr) {
        return Deliver(BuildRequestAddress(backend, kind, values, AmbiguousValues::Refuse), address);
    }
    unsigned char publicKey[divovivazezo::request::kKeyBytes];
    if (!divovivazezo::request::ReadKeyText(publicKeyText, publicKey)) return DVZ_E_KEY;
    return Deliver(BuildSealedRequestAddress(publicKey, backend, kind, values, AmbiguousValues::Refuse),
                   address);
}

dvz_status BitanswerAddress(const char* publicKeyText, const char* request_text, int kind, char** address) {
    if (address == nullptr) return DVZ_E_ARGUMENT;
    *address = nullptr;
    const std::optional<Kind> requestKind = KindOf(kind);
    if (request_text == nullptr || !requestKind) return DVZ_E_ARGUMENT;
    RequestValues values;
    values.requestText = request_text;
    return BuildAndDeliver(publicKeyText, Backend::Bitanswer, *requestKind, values, address);
}

dvz_status FnoAddress(const char* publicKeyText, const char* request_code, const char* license_code,
                      const char* machine_id, const char* product_name, int kind, char** address) {
    if (address == nullptr) return DVZ_E_ARGUMENT;
    *address = nullptr;
    const std::optional<Kind> requestKind = KindOf(kind);
    if (request_code == nullptr || license_code == nullptr || machine_id == nullptr ||
        product_name == nullptr || !requestKind) {
        return DVZ_E_ARGUMENT;
    }
    RequestValues values;
    values.requestCode = request_code;
    values.licenseCode = license_code;
    values.machineId = machine_id;
    values.productName = product_name;
    return BuildAndDeliver(publicKeyText, Backend::Fno, *requestKind, values, address);
}

}  // namespace

extern "C" DIVOVIVAZEZO_API dvz_status dvz_bitanswer_address(const char* request_text, int kind,
                                                             char** address) {
    return BitanswerAddress(nullptr, request_text, kind, address);
}

extern "C" DIVOVIVAZEZO_API dvz_status dvz_fno_address(const char* request_code, const char* license_code,
                                                       const char* machine_id, const char* product_name,
                                                       int kind, char** address) {
    return FnoAddress(nullptr, request_code, license_code, machine_id, product_name, kind, address);
}

// A null key text is no key here.
extern "C" DIVOVIVAZEZO_API dvz_status dvz_bitanswer_sealed_address(const char* public_key_text,
                                                                    const char* request_text, int kind,
                                                                    char** address) {
    if (public_key_text == nullptr) {
        if (address != nullptr) *address = nullptr;
        return DVZ_E_ARGUMENT;
    }
    return BitanswerAddress(public_key_text, request_text, kind, address);
}

extern "C" DIVOVIVAZEZO_API dvz_status
dvz_fno_sealed_address(const char* public_key_text, const char* request_code, const char* license_code,
                       const char* machine_id, const char* product_name, int kind, char** address) {
    if (public_key_text == nullptr) {
        if (address != nullptr) *address = nullptr;
        return DVZ_E_ARGUMENT;
    }
    return FnoAddress(public_key_text, request_code, license_code, machine_id, product_name, kind, address);
}
