#include <exception>

#include "QRCodeHelper.h"
#include "compat/RequestTypeKind.h"
#include "shortcode/BitanswerLayout.h"
#include "shortcode/RequestBuilders.h"

namespace {

using divovivazezo::compat::KindOfRequestType;
using divovivazezo::request::AmbiguousValues;
using divovivazezo::request::Backend;
using divovivazezo::request::BuildRequestAddress;
using divovivazezo::request::RequestValues;

}  // namespace

// Every refusal of the core is the empty text, a request text holding a NUL byte
// among them: the envelope would carry it only up to the NUL, without its
// identifyCode. Only a whole address is a result.
std::string QRCodeHelper::CreateBitanswerQRCodeData(std::string requestInfo, QrCodeRequestType requestType) {
    RequestValues values;
    values.requestText = requestInfo;
    return BuildRequestAddress(Backend::Bitanswer, KindOfRequestType(requestType), values,
                               AmbiguousValues::Build)
        .address;
}

std::string QRCodeHelper::CreateBitanswerJsonData(std::string requestInfo, int identifyCode) {
    std::string result;
    try {
        result = divovivazezo::request::WriteBitanswerPayload(requestInfo, identifyCode);
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}
