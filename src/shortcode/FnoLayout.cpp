#include "shortcode/FnoLayout.h"

#include "shortcode/DecimalText.h"

namespace divovivazezo::request {

std::string WriteFnoPayload(std::string_view requestCode, std::string_view licenseCode, int identifyCode,
                            std::string_view machineId, std::string_view productName) {
    std::string payload = kFnoOpening;
    payload += requestCode;
    payload += kFnoLicenseSeparator;
    payload += licenseCode;
    payload += kFnoIdentifySeparator;
    payload += DecimalText(identifyCode);
    payload += kFnoMachineSeparator;
    payload += machineId;
    payload += kFnoProductSeparator;
    payload += productName;
    payload += kFnoClosing;
    return payload;
}

}  // namespace divovivazezo::request
