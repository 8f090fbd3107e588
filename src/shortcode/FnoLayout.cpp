#include "shortcode/FnoLayout.h"

#include "shortcode/DecimalText.h"

namespace divovivazezo::request {

std::string WriteFnoPayload(const std::string& requestCode, const std::string& licenseCode, int identifyCode,
                            const std::string& machineId, const std::string& productName) {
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
