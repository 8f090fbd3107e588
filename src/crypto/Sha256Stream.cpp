#include "crypto/Sha256Stream.h"

#include <cstring>

#include "crypto/ByteOrder.h"
#include "crypto/CryptoPaths.h"
#include "crypto/SecretMemory.h"
#include "crypto/Sha256Blocks.h"

namespace divovivazezo::crypto {

Sha256Stream::Sha256Stream() : buffer_(), hardware_(ChosenCryptoPaths().shaNi) {
    std::memcpy(state_, Sha256InitialHash(), sizeof state_);
}

Sha256Stream::~Sha256Stream() {
    WipeBytes(state_, sizeof state_);
    WipeBytes(buffer_, sizeof buffer_);
}

void Sha256Stream::Update(const unsigned char* bytes, std::size_t count) {
    if (count == 0) return;
    length_ += count;
    if (buffered_ > 0) {
        const std::size_t taken = count < kBlockBytes - buffered_ ? count : kBlockBytes - buffered_;
        std::memcpy(buffer_ + buffered_, bytes, taken);
        buffered_ += taken;
        bytes += taken;
        count -= taken;
        if (buffered_ < kBlockBytes) return;
        Sha256CompressBlocks(hardware_, state_, buffer_, 1);
        buffered_ = 0;
    }
    const std::size_t whole = count / kBlockBytes;
    Sha256CompressBlocks(hardware_, state_, bytes, whole);
    bytes += whole * kBlockBytes;
    count -= whole * kBlockBytes;
    std::memcpy(buffer_, bytes, count);
    buffered_ = count;
}

void Sha256Stream::Finish(unsigned char* digest) {
    const std::uint64_t bits = length_ * 8;  // modulo 2^64
    buffer_[buffered_++] = 0x80;
    if (buffered_ > kBlockBytes - 8) {
        std::memset(buffer_ + buffered_, 0, kBlockBytes - buffered_);
        Sha256CompressBlocks(hardware_, state_, buffer_, 1);
        buffered_ = 0;
    }
    std::memset(buffer_ + buffered_, 0, kBlockBytes - 8 - buffered_);
    for (int i = 0; i < 8; ++i) buffer_[kBlockBytes - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    Sha256CompressBlocks(hardware_, state_, buffer_, 1);
    for (std::size_t i = 0; i < 8; ++i) StoreBigEndian32(digest + 4 * i, state_[i]);
}

}  // namespace divovivazezo::crypto
