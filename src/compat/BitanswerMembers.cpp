#include <exception>

#include "QRCodeHelper.h"
#include "compat/RequestTypeKind.h"
#include "shortcode/BitanswerLayout.h"
#include "shortcode/RequestBuilders.h"

namespace request = divovivazezo::request;

// Every refusal of the core is the empty text, a request text holding a NUL byte
// among them: the envelope would carry it only up to the NUL, without its
// identifyCode. Only a whole address is a result.
std::string QRCodeHelper::CreateBitanswerQRCodeData(std::string requestInfo, QrCodeRequestType requestType) {
    request::RequestValues values;
    values.requestText = requestInfo;
    return request::BuildRequestAddress(request::Backend::Bitanswer,
                                        divovivazezo::compat::KindOfRequestType(requestType), values,
                                        request::AmbiguousValues::Build)
        .address;
}

std::string QRCodeHelper::CreateBitanswerJsonData(std::string requestInfo, int identifyCode) {
    std::string result;
    try {
        result = request::WriteBitanswerPayload(requestInfo, identifyCode);
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}
