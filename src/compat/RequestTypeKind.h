// The request kind that a QrCodeRequestType asks for: a return for exactly
// QrCodeReturn, an activation for every other value.
#ifndef DIVOVIVAZEZO_COMPAT_REQUESTTYPEKIND_H
#define DIVOVIVAZEZO_COMPAT_REQUESTTYPEKIND_H

#include "QRCodeHelper.h"
#include "shortcode/RequestKinds.h"

namespace divovivazezo::compat {

inline request::Kind KindOfRequestType(QrCodeRequestType requestType) {
    return requestType == QrCodeReturn ? request::Kind::Return : request::Kind::Activation;
}

}  // namespace divovivazezo::compat

#endif  // DIVOVIVAZEZO_COMPAT_REQUESTTYPEKIND_H
