// The integer that lets the service check that a request text arrived whole.
#ifndef DIVOVIVAZEZO_SHORTCODE_IDENTIFYCODE_H
#define DIVOVIVAZEZO_SHORTCODE_IDENTIFYCODE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace divovivazezo::request {

// CRC-32 of the text's bytes (zlib's crc32: reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF) with bit 31 cleared, so never negative.
int IdentifyCode(const std::string& requestText);

// The same integer over a text that arrives in pieces: a reader that tries many
// ways to cut a payload extends one sum instead of summing every candidate again.
class IdentifyCodeSum {
public:
    void Add(const char* bytes, std::size_t count);
    int Value() const;

private:
    std::uint32_t crc_ = 0xFFFFFFFFu;
};

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_IDENTIFYCODE_H
