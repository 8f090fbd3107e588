// What a request should hold, written out from the documented layouts rather
// than taken from the library: the oracle of the builder tests and fuzzer.
#ifndef DIVOVIVAZEZO_TESTS_EXPECTEDREQUESTS_H
#define DIVOVIVAZEZO_TESTS_EXPECTEDREQUESTS_H

#include <string>

#include "shortcode/IdentifyCode.h"

inline std::string ExpectedBitanswerPayload(const std::string& requestInfo) {
    return "requestInfo:" + requestInfo + ",identifyCode:" + std::to_string(IdentifyCode(requestInfo));
}

inline std::string ExpectedFnoPayload(const std::string& requestCode, const std::string& licenseCode,
                                      const std::string& machineId, const std::string& productName) {
    return "{\"requestCode\": \"" + requestCode + "\",\"licenseCode\": \"" + licenseCode + "\",\"identifyCode\": \"" +
           std::to_string(IdentifyCode(requestCode + licenseCode)) + "\",\"machineId\": \"" + machineId +
           "\",\"productName\": \"" + productName + "\"}";
}

// Seeds are drawn from A to Z and a to z only.
inline bool IsSeedLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

#endif  // DIVOVIVAZEZO_TESTS_EXPECTEDREQUESTS_H
