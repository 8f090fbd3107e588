// Unsigned 128-bit sums of 64 x 64-bit products, for the field arithmetic of
// X25519: the compiler's unsigned __int128 where it has one, _umul128 (or
// __umulh) on MSVC, and 32-bit halves elsewhere. Defining DIVOVIVAZEZO_NO_INT128
// takes the last form on any compiler, so that it is built and tested too.
// Every form is free of branches and of memory accesses that depend on values.
#ifndef DIVOVIVAZEZO_CRYPTO_UINT128_H
#define DIVOVIVAZEZO_CRYPTO_UINT128_H

#include <cstdint>

#if !defined(DIVOVIVAZEZO_NO_INT128) && defined(__SIZEOF_INT128__)
#define DIVOVIVAZEZO_UINT128_NATIVE 1
#elif !defined(DIVOVIVAZEZO_NO_INT128) && defined(_MSC_VER) && (defined(_M_X64) || defined(_M_ARM64))
#define DIVOVIVAZEZO_UINT128_MSVC 1
#include <intrin.h>
#endif

// The field arithmetic is made of many tiny functions: inlined even where the
// build does not optimise (Debug, the valgrind tree), which would otherwise call
// each of them.
#if defined(__GNUC__) || defined(__clang__)
#define DIVOVIVAZEZO_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define DIVOVIVAZEZO_ALWAYS_INLINE __forceinline
#else
#define DIVOVIVAZEZO_ALWAYS_INLINE inline
#endif

namespace divovivazezo::crypto {

#if defined(DIVOVIVAZEZO_UINT128_NATIVE)

__extension__ typedef unsigned __int128 NativeUint128;

class Uint128 {
public:
    DIVOVIVAZEZO_ALWAYS_INLINE static Uint128 Product(std::uint64_t a, std::uint64_t b) {
        return Uint128(static_cast<NativeUint128>(a) * b);
    }
    DIVOVIVAZEZO_ALWAYS_INLINE Uint128& operator+=(Uint128 other) {
        value_ += other.value_;
        return *this;
    }
    DIVOVIVAZEZO_ALWAYS_INLINE Uint128& operator+=(std::uint64_t other) {
        value_ += other;
        return *this;
    }
    DIVOVIVAZEZO_ALWAYS_INLINE std::uint64_t Low() const { return static_cast<std::uint64_t>(value_); }
    // The low 64 bits of the value shifted right by 0 < n < 64.
    DIVOVIVAZEZO_ALWAYS_INLINE std::uint64_t ShiftedRight(unsigned n) const {
        return static_cast<std::uint64_t>(value_ >> n);
    }

private:
    DIVOVIVAZEZO_ALWAYS_INLINE explicit Uint128(NativeUint128 value) : value_(value) {}
    NativeUint128 value_;
};

#else

class Uint128 {
public:
    DIVOVIVAZEZO_ALWAYS_INLINE static Uint128 Product(std::uint64_t a, std::uint64_t b) {
#if defined(DIVOVIVAZEZO_UINT128_MSVC) && defined(_M_X64)
        std::uint64_t high;
        const std::uint64_t low = _umul128(a, b, &high);
        return Uint128(low, high);
#elif defined(DIVOVIVAZEZO_UINT128_MSVC)
        return Uint128(a * b, __umulh(a, b));
#else
        const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
        const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        return Uint128((middle << 32) | (p00 & 0xffffffffu),
                       p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32));
#endif
    }
    DIVOVIVAZEZO_ALWAYS_INLINE Uint128& operator+=(Uint128 other) {
        const std::uint64_t low = low_ + other.low_;
        high_ += other.high_ + Carry(low_, other.low_, low);
        low_ = low;
        return *this;
    }
    DIVOVIVAZEZO_ALWAYS_INLINE Uint128& operator+=(std::uint64_t other) {
        const std::uint64_t low = low_ + other;
        high_ += Carry(low_, other, low);
        low_ = low;
        return *this;
    }
    DIVOVIVAZEZO_ALWAYS_INLINE std::uint64_t Low() const { return low_; }
    DIVOVIVAZEZO_ALWAYS_INLINE std::uint64_t ShiftedRight(unsigned n) const {
        return (low_ >> n) | (high_ << (64 - n));
    }

private:
    DIVOVIVAZEZO_ALWAYS_INLINE Uint128(std::uint64_t low, std::uint64_t high) : low_(low), high_(high) {}
    // The carry out of sum = a + b, from the top bits alone.
    DIVOVIVAZEZO_ALWAYS_INLINE static std::uint64_t Carry(std::uint64_t a, std::uint64_t b,
                                                          std::uint64_t sum) {
        return ((a & b) | ((a | b) & ~sum)) >> 63;
    }
    std::uint64_t low_;
    std::uint64_t high_;
};

#endif

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_UINT128_H
