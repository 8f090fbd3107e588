#include "IdentifyCodeCheck.h"

#include <zlib.h>

std::string ExpectedIdentifyCode(const std::string& requestText) {
    const unsigned long crc =
        crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(requestText.data()), requestText.size());
    return std::to_string(crc & 0x7FFFFFFFul);
}
