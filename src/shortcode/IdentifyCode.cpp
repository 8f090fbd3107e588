#include "shortcode/IdentifyCode.h"

namespace divovivazezo::request {

void IdentifyCodeSum::Add(const char* bytes, std::size_t count) {
    crc_ = crypto::Crc32(crc_, reinterpret_cast<const unsigned char*>(bytes), count);
}

std::uint32_t IdentifyCodeSum::Crc32() const { return crc_; }

int IdentifyCodeSum::Value() const { return static_cast<int>(crc_ & 0x7FFFFFFFu); }

int IdentifyCode(const std::string& requestText) {
    IdentifyCodeSum sum;
    sum.Add(requestText.data(), requestText.size());
    return sum.Value();
}

}  // namespace divovivazezo::request
