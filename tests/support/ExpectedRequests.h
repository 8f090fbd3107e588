// What a request should hold, written out from the documented payload layouts
// rather than taken from the builders: the oracle of the builder tests and fuzzer.
// Only the identify code comes from the library (IdentifyCode, which the
// builders' tests check against published CRC-32 values on their own).
#ifndef DIVOVIVAZEZO_TESTS_EXPECTEDREQUESTS_H
#define DIVOVIVAZEZO_TESTS_EXPECTEDREQUESTS_H

#include <string>

#include "shortcode/IdentifyCode.h"

inline std::string ExpectedBitanswerPayload(const std::string& requestInfo) {
    return "requestInfo:" + requestInfo +
           ",identifyCode:" + std::to_string(divovivazezo::request::IdentifyCode(requestInfo));
}

inline std::string ExpectedFnoPayload(const std::string& requestCode, const std::string& licenseCode,
                                      const std::string& machineId, const std::string& productName) {
    return "{\"requestCode\": \"" + requestCode + "\",\"licenseCode\": \"" + licenseCode +
           "\",\"identifyCode\": \"" +
           std::to_string(divovivazezo::request::IdentifyCode(requestCode + licenseCode)) +
           "\",\"machineId\": \"" + machineId + "\",\"productName\": \"" + productName + "\"}";
}

// Seeds are drawn from A to Z and a to z only.
inline bool IsSeedLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

#endif  // DIVOVIVAZEZO_TESTS_EXPECTEDREQUESTS_H
