// The request data (seed and envelope body) and the request address around it.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTADDRESS_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTADDRESS_H

#include <string>

namespace divovivazezo::request {

// The seed followed by the envelope body of the payload, or the empty text when
// nothing could be sealed (a payload longer than kMaxPayloadBytes).
std::string SealRequestData(const std::string& seed, const std::string& payload);

// The service base address, `path` (RequestPath), "?request=" and the
// request data, joined without escaping.
std::string JoinRequestAddress(const char* path, const std::string& requestData);

// The service base address compiled into the library.
const char* ServiceBaseAddress();

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTADDRESS_H
