#include "crypto/HmacSha256.h"

#include <cstring>

#include "crypto/SecretMemory.h"

namespace divovivazezo::crypto {

HmacSha256::HmacSha256(ByteView key) {
    unsigned char block[Sha256Stream::kBlockBytes] = {};
    if (key.size > sizeof block) {
        Sha256Stream digest;
        digest.Update(key);
        digest.Finish(block);
    } else if (key.size > 0) {
        std::memcpy(block, key.data, key.size);
    }
    for (unsigned char& b : block) b ^= 0x36;
    inner_.Update(block, sizeof block);
    for (unsigned char& b : block) b ^= 0x36 ^ 0x5c;
    outer_.Update(block, sizeof block);
    WipeBytes(block, sizeof block);
}

void HmacSha256::Finish(unsigned char* mac) {
    unsigned char innerDigest[Sha256Stream::kDigestBytes];
    inner_.Finish(innerDigest);
    outer_.Update(innerDigest, sizeof innerDigest);
    outer_.Finish(mac);
    WipeBytes(innerDigest, sizeof innerDigest);
}

}  // namespace divovivazezo::crypto
