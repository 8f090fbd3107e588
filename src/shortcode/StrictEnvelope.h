// Opening an envelope as strictly as the builders seal it, beside the lenient
// DecryptionAES that DecryptionAES_Export keeps.
#ifndef DIVOVIVAZEZO_SHORTCODE_STRICTENVELOPE_H
#define DIVOVIVAZEZO_SHORTCODE_STRICTENVELOPE_H

#include <string>
#include <string_view>

#include "divovivazezo.h"

namespace divovivazezo::request {

// The body must be exactly what Base64UrlEncode writes for whole cipher blocks
// ("=" padding included, no characters after it), else DVZ_E_NOT_REQUEST; the
// deciphered bytes must end in 1 to 16 bytes that each hold their count, else
// DVZ_E_DOES_NOT_OPEN. On DVZ_OK `payload` holds the bytes before the padding.
dvz_status OpenEnvelopeStrictly(std::string_view seed, std::string_view body, std::string& payload);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_STRICTENVELOPE_H
