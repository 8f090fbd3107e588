#include <exception>

#include "QRCodeHelper.h"
#include "compat/RequestTypeKind.h"
#include "shortcode/FnoLayout.h"
#include "shortcode/RequestBuilders.h"

namespace request = divovivazezo::request;

// Every kind but a return is an activation, and an activation needs a licence
// code. Values that the reader cannot tell apart are built all the same, and a
// value holding a NUL byte gives the empty text as every other refusal does.
std::string QRCodeHelper::CreateFnoQRCodeData(std::string requestCode, std::string licenseCode,
                                              std::string machineId, std::string productName,
                                              QrCodeRequestType requestType) {
    request::RequestValues values;
    values.requestCode = requestCode;
    values.licenseCode = licenseCode;
    values.machineId = machineId;
    values.productName = productName;
    return request::BuildRequestAddress(request::Backend::Fno,
                                        divovivazezo::compat::KindOfRequestType(requestType), values,
                                        request::AmbiguousValues::Build)
        .address;
}

// Values are written as they stand, without JSON escaping: the service reads
// this fixed layout, not a JSON parser's view of it.
std::string QRCodeHelper::CreateFNOJsonData(std::string requestCode, std::string licenseCode,
                                            int identifyCode, std::string machineId,
                                            std::string productName) {
    std::string result;
    try {
        result = request::WriteFnoPayload(requestCode, licenseCode, identifyCode, machineId, productName);
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}
