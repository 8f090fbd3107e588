// The integer that lets the service check that a request text arrived whole.
#ifndef DIVOVIVAZEZO_SHORTCODE_IDENTIFYCODE_H
#define DIVOVIVAZEZO_SHORTCODE_IDENTIFYCODE_H

#include <string>

namespace divovivazezo::request {

// CRC-32 of the text's bytes (zlib's crc32: reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF) with bit 31 cleared, so never negative.
int IdentifyCode(const std::string& requestText);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_IDENTIFYCODE_H
