#include <exception>

#include "QRCodeHelper.h"
#include "shortcode/DecimalText.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/RequestAddress.h"
#include "shortcode/RequestPaths.h"

namespace {

using divovivazezo::request::DecimalText;
using divovivazezo::request::IdentifyCode;
using divovivazezo::request::JoinRequestAddress;
using divovivazezo::request::SealRequestData;

using divovivazezo::request::kBitanswerActivePath;
using divovivazezo::request::kBitanswerReturnPath;

}  // namespace

std::string QRCodeHelper::CreateBitanswerQRCodeData(std::string requestInfo, QrCodeRequestType requestType) {
    std::string result;
    try {
        if (requestInfo.empty()) return result;
        // The envelope carries a payload only up to its first NUL: such a request would
        // reach the service cut short, without its identifyCode.
        if (requestInfo.find('\0') != std::string::npos) return result;
        const std::string seed = Randstr(4);
        if (seed.size() != 4) return result;
        const int identifyCode = IdentifyCode(requestInfo);
        const std::string payload = CreateBitanswerJsonData(requestInfo, identifyCode);
        if (payload.empty()) return result;
        const std::string requestData = SealRequestData(seed, payload);
        if (requestData.empty()) return result;
        // Only a whole address is a result: a failure while joining leaves it empty.
        result = JoinRequestAddress(requestType == QrCodeReturn ? kBitanswerReturnPath : kBitanswerActivePath,
                                    requestData);
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

std::string QRCodeHelper::CreateBitanswerJsonData(std::string requestInfo, int identifyCode) {
    std::string result;
    try {
        result = "requestInfo:" + requestInfo + ",identifyCode:" + DecimalText(identifyCode);
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}
