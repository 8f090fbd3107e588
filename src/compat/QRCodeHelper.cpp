#include "QRCodeHelper.h"

#include <utility>

QRCodeHelper::QRCodeHelper() : loggerPath("DIvOvivaZezo.log") {}

QRCodeHelper::QRCodeHelper(const QRCodeHelper&) = default;

QRCodeHelper::~QRCodeHelper() = default;

void QRCodeHelper::SetLoggerPath(std::string path) {
    // The library writes no log; the path is accepted and dropped.
    std::string().swap(path);
}
