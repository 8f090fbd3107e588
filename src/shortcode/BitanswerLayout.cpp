#include "shortcode/BitanswerLayout.h"

#include "shortcode/DecimalText.h"

namespace divovivazezo::request {

std::string WriteBitanswerPayload(std::string_view requestText, int identifyCode) {
    std::string payload = kBitanswerOpening;
    payload += requestText;
    payload += kBitanswerIdentifyKey;
    payload += DecimalText(identifyCode);
    return payload;
}

}  // namespace divovivazezo::request
