#include "shortcode/IdentifyCode.h"

#include <array>
#include <cstdint>

namespace divovivazezo::request {

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

void IdentifyCodeSum::Add(const char* bytes, std::size_t count) {
    std::uint32_t crc = crc_;
    for (std::size_t i = 0; i < count; ++i) {
        crc = kCrcTable[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xff] ^ (crc >> 8);
    }
    crc_ = crc;
}

int IdentifyCodeSum::Value() const { return static_cast<int>((crc_ ^ 0xFFFFFFFFu) & 0x7FFFFFFFu); }

int IdentifyCode(const std::string& requestText) {
    IdentifyCodeSum sum;
    sum.Add(requestText.data(), requestText.size());
    return sum.Value();
}

}  // namespace divovivazezo::request
