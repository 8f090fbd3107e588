// The integer that lets the service check that a request text arrived whole.
#ifndef DIVOVIVAZEZO_SHORTCODE_IDENTIFYCODE_H
#define DIVOVIVAZEZO_SHORTCODE_IDENTIFYCODE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/Crc32.h"

namespace divovivazezo::request {

// CRC-32 of the text's bytes (zlib's crc32: reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF) with bit 31 cleared, so never negative.
int IdentifyCode(const std::string& requestText);

// The same integer over a text that arrives in pieces.
class IdentifyCodeSum {
public:
    void Add(const char* bytes, std::size_t count);
    int Value() const;
    std::uint32_t Crc32() const;  // the whole CRC-32 so far, bit 31 included

private:
    std::uint32_t crc_ = 0;
};

// The linear map behind zlib's crc32_combine: for texts A and B,
// crc32(A B) == Crc32Shift(crc32(A), size of B) ^ crc32(B). It is one-to-one for
// every count of bytes, so it can move both sides of an equation of CRCs. A reader
// that tries many ways to cut a payload compares CRCs of its pieces with it instead
// of summing every candidate text again.
using crypto::Crc32Shift;

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_IDENTIFYCODE_H
