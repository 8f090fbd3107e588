// Reaches the private members of QRCodeHelper for the library's own tests
// (the public header names this struct a friend).
#ifndef DIVOVIVAZEZO_TESTS_QRCODEHELPERINTERNALS_H
#define DIVOVIVAZEZO_TESTS_QRCODEHELPERINTERNALS_H

#include <string>

#include "QRCodeHelper.h"

struct QRCodeHelperInternals {
    static std::string Randstr(QRCodeHelper& helper, int count) { return helper.Randstr(count); }

    static std::string BitanswerPayload(QRCodeHelper& helper, const std::string& requestInfo,
                                        int identifyCode) {
        return helper.CreateBitanswerJsonData(requestInfo, identifyCode);
    }

    static std::string FnoPayload(QRCodeHelper& helper, const std::string& requestCode,
                                  const std::string& licenseCode, int identifyCode,
                                  const std::string& machineId, const std::string& productName) {
        return helper.CreateFNOJsonData(requestCode, licenseCode, identifyCode, machineId, productName);
    }

    static const std::string& LoggerPath(const QRCodeHelper& helper) { return helper.loggerPath; }
};

#endif  // DIVOVIVAZEZO_TESTS_QRCODEHELPERINTERNALS_H
