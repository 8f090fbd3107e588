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

int IdentifyCode(const std::string& requestText) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : requestText) crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xff] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    return static_cast<int>(crc & 0x7FFFFFFFu);
}

}  // namespace divovivazezo::request
