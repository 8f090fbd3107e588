#include "crypto/SecretMemory.h"

namespace divovivazezo::crypto {

void WipeBytes(void* bytes, std::size_t count) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) p[i] = 0;
#if defined(__GNUC__) || defined(__clang__)
    // The memory counts as read, so the stores above are not dead.
    __asm__ __volatile__("" : : "r"(bytes) : "memory");
#endif
}

bool BytesEqualInConstantTime(const unsigned char* a, const unsigned char* b, std::size_t count) {
    std::uint64_t difference = 0;
    for (std::size_t i = 0; i < count; ++i) difference |= static_cast<std::uint64_t>(a[i] ^ b[i]);
    // 1 exactly when no byte differed: difference is at most 255.
    return static_cast<bool>(((ValueBarrier(difference) - 1) >> 8) & 1);
}

}  // namespace divovivazezo::crypto
