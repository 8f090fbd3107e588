// Reads an opened payload by the fixed layouts of the two back ends:
//   Bitanswer: requestInfo:TEXT,identifyCode:N
//   FNO:       {"requestCode": "C","licenseCode": "L","identifyCode": "N","machineId": "M","productName": "P"}
#ifndef SHORTCODE_PAYLOADLAYOUT_H
#define SHORTCODE_PAYLOADLAYOUT_H

#include <optional>
#include <string>

#include "RequestParts.h"

struct PayloadReading {
    Backend backend = Backend::Unknown;
    std::string requestText;   // what the identifyCode covers (FNO: request code + licence code)
    std::string identifyCode;  // its decimal digits as written
};

// Nothing for a text of neither layout, such as the noise that a wrong seed or
// a changed body deciphers to.
std::optional<PayloadReading> ReadPayload(const std::string& payload);

#endif  // SHORTCODE_PAYLOADLAYOUT_H
