// dvz_bitanswer_address and dvz_fno_address: the C++ builders' addresses, with a
// status for each refusal instead of the empty text.
#include <exception>
#include <string>

#include "QRCodeHelper.h"
#include "capi/ReturnedText.h"
#include "divovivazezo.h"
#include "shortcode/FnoLayout.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/PayloadReader.h"

namespace divovivazezo::capi {

namespace {

bool IsKind(int kind) { return kind == DVZ_ACTIVATION || kind == DVZ_RETURN; }

// Hands a built address to the caller; an empty one means the builder ran out of memory.
dvz_status Deliver(const std::string& built, char** address) {
    if (built.empty()) return DVZ_E_NO_MEMORY;
    *address = ReturnedText(built);
    return *address == nullptr ? DVZ_E_NO_MEMORY : DVZ_OK;
}

dvz_status BuildBitanswer(const char* requestText, int kind, char** address) {
    if (requestText == nullptr || !IsKind(kind)) return DVZ_E_ARGUMENT;
    if (*requestText == '\0') return DVZ_E_EMPTY;
    QRCodeHelper helper;
    return Deliver(helper.CreateBitanswerQRCodeData(requestText, static_cast<QrCodeRequestType>(kind)),
                   address);
}

dvz_status BuildFno(const char* requestCode, const char* licenseCode, const char* machineId,
                    const char* productName, int kind, char** address) {
    if (requestCode == nullptr || licenseCode == nullptr || machineId == nullptr || productName == nullptr ||
        !IsKind(kind)) {
        return DVZ_E_ARGUMENT;
    }
    if (*requestCode == '\0' || (kind == DVZ_ACTIVATION && *licenseCode == '\0')) return DVZ_E_EMPTY;
    const std::string code = requestCode;
    const std::string license = licenseCode;
    const std::string payload = request::WriteFnoPayload(code, license, request::IdentifyCode(code + license),
                                                         machineId, productName);
    // The reader must find these values and no others in the payload.
    if (request::CountFittingFnoReadings(payload, 2) != 1) return DVZ_E_AMBIGUOUS;
    QRCodeHelper helper;
    return Deliver(helper.CreateFnoQRCodeData(code, license, machineId, productName,
                                              static_cast<QrCodeRequestType>(kind)),
                   address);
}

}  // namespace

}  // namespace divovivazezo::capi

extern "C" DIVOVIVAZEZO_API dvz_status dvz_bitanswer_address(const char* request_text, int kind,
                                                             char** address) {
    if (address == nullptr) return DVZ_E_ARGUMENT;
    *address = nullptr;
    try {
        return divovivazezo::capi::BuildBitanswer(request_text, kind, address);
    } catch (...) {
        return DVZ_E_NO_MEMORY;
    }
}

extern "C" DIVOVIVAZEZO_API dvz_status dvz_fno_address(const char* request_code, const char* license_code,
                                                       const char* machine_id, const char* product_name,
                                                       int kind, char** address) {
    if (address == nullptr) return DVZ_E_ARGUMENT;
    *address = nullptr;
    try {
        return divovivazezo::capi::BuildFno(request_code, license_code, machine_id, product_name, kind,
                                            address);
    } catch (...) {
        return DVZ_E_NO_MEMORY;
    }
}
