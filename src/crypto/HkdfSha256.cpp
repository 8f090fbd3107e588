#include "crypto/HkdfSha256.h"

#include <cstring>

#include "crypto/HmacSha256.h"
#include "crypto/SecretMemory.h"

namespace divovivazezo::crypto {

void HkdfSha256Extract(ByteView salt, std::initializer_list<ByteView> ikm, unsigned char* prk) {
    HmacSha256 mac(salt);
    for (const ByteView piece : ikm) mac.Update(piece);
    mac.Finish(prk);
}

bool HkdfSha256Expand(ByteView prk, std::initializer_list<ByteView> info, unsigned char* out,
                      std::size_t length) {
    if (length > kHkdfSha256MaxOutput) return false;
    const HmacSha256 keyed(prk);
    unsigned char block[HmacSha256::kMacBytes];
    std::size_t blockBytes = 0;  // T(0) is empty
    for (unsigned char counter = 1; length > 0; ++counter) {
        HmacSha256 mac = keyed;
        mac.Update(ByteView(block, blockBytes));
        for (const ByteView piece : info) mac.Update(piece);
        mac.Update(ByteView(&counter, 1));
        mac.Finish(block);
        blockBytes = sizeof block;
        const std::size_t taken = length < sizeof block ? length : sizeof block;
        std::memcpy(out, block, taken);
        out += taken;
        length -= taken;
    }
    WipeBytes(block, sizeof block);
    return true;
}

}  // namespace divovivazezo::crypto
