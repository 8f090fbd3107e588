#include <exception>

#include "QRCodeHelper.h"
#include "shortcode/FnoLayout.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/RequestAddress.h"
#include "shortcode/RequestPaths.h"

namespace {

using divovivazezo::request::IdentifyCode;
using divovivazezo::request::JoinRequestAddress;
using divovivazezo::request::SealRequestData;

using divovivazezo::request::kFnoActivePath;
using divovivazezo::request::kFnoReturnPath;

}  // namespace

std::string QRCodeHelper::CreateFnoQRCodeData(std::string requestCode, std::string licenseCode,
                                              std::string machineId, std::string productName,
                                              QrCodeRequestType requestType) {
    std::string result;
    try {
        if (requestCode.empty()) return result;
        // Every kind but a return is an activation, and an activation needs a licence code.
        if (requestType != QrCodeReturn && licenseCode.empty()) return result;
        // The envelope carries a payload only up to its first NUL: such a request would
        // reach the service cut short.
        for (const std::string* value : {&requestCode, &licenseCode, &machineId, &productName}) {
            if (value->find('\0') != std::string::npos) return result;
        }
        const std::string seed = Randstr(4);
        if (seed.size() != 4) return result;
        const int identifyCode = IdentifyCode(requestCode + licenseCode);
        const std::string payload =
            CreateFNOJsonData(requestCode, licenseCode, identifyCode, machineId, productName);
        if (payload.empty()) return result;
        const std::string requestData = SealRequestData(seed, payload);
        if (requestData.empty()) return result;
        // Only a whole address is a result: a failure while joining leaves it empty.
        result =
            JoinRequestAddress(requestType == QrCodeReturn ? kFnoReturnPath : kFnoActivePath, requestData);
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

// Values are written as they stand, without JSON escaping: the service reads
// this fixed layout, not a JSON parser's view of it.
std::string QRCodeHelper::CreateFNOJsonData(std::string requestCode, std::string licenseCode,
                                            int identifyCode, std::string machineId,
                                            std::string productName) {
    std::string result;
    try {
        result = divovivazezo::request::WriteFnoPayload(requestCode, licenseCode, identifyCode, machineId,
                                                        productName);
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}
