#include "crypto/X25519.h"

#include <cstdint>
#include <cstring>

#include "crypto/SecretMemory.h"
#include "crypto/Uint128.h"

namespace divovivazezo::crypto {

namespace {

// An element of GF(2^255 - 19) as five limbs of 51 bits (radix 2^51). Limbs may
// run a few bits over 51 between operations; the bounds are noted at each one.
struct Fe {
    std::uint64_t v[5];
};

constexpr std::uint64_t kMask51 = (std::uint64_t{1} << 51) - 1;

std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
    return word;
}

void Store64(unsigned char* p, std::uint64_t word) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(word >> (8 * i));
}

// The top bit of the 32 little-endian bytes is ignored.
Fe FromBytes(const unsigned char* bytes) {
    const std::uint64_t w0 = Load64(bytes), w1 = Load64(bytes + 8), w2 = Load64(bytes + 16),
                        w3 = Load64(bytes + 24);
    return {{w0 & kMask51, ((w0 >> 51) | (w1 << 13)) & kMask51, ((w1 >> 38) | (w2 << 26)) & kMask51,
             ((w2 >> 25) | (w3 << 39)) & kMask51, (w3 >> 12) & kMask51}};
}

// Limbs below 2^52 in, the canonical value (below p) out as 32 bytes.
void ToBytes(unsigned char* bytes, Fe f) {
    std::uint64_t* h = f.v;
    // Two carry passes leave every limb below 2^51.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            h[i + 1] += h[i] >> 51;
            h[i] &= kMask51;
        }
        h[0] += 19 * (h[4] >> 51);
        h[4] &= kMask51;
    }
    // The value is now below 2^255; it is at least p exactly when adding 19
    // carries out of bit 255. Then add 19 and drop that bit: that subtracts p.
    std::uint64_t q = (h[0] + 19) >> 51;
    for (int i = 1; i < 5; ++i) q = (h[i] + q) >> 51;
    h[0] += 19 * q;
    for (int i = 0; i < 4; ++i) {
        h[i + 1] += h[i] >> 51;
        h[i] &= kMask51;
    }
    h[4] &= kMask51;
    Store64(bytes, h[0] | (h[1] << 51));
    Store64(bytes + 8, (h[1] >> 13) | (h[2] << 38));
    Store64(bytes + 16, (h[2] >> 26) | (h[3] << 25));
    Store64(bytes + 24, (h[3] >> 39) | (h[4] << 12));
}

// Limbs below 2^52 in, below 2^53 out.
DIVOVIVAZEZO_ALWAYS_INLINE Fe Add(const Fe& f, const Fe& g) {
    Fe h;
    for (int i = 0; i < 5; ++i) h.v[i] = f.v[i] + g.v[i];
    return h;
}

// f + 2p - g: f below 2^52 and g below 2^52 - 38 in, below 2^53 out.
DIVOVIVAZEZO_ALWAYS_INLINE Fe Subtract(const Fe& f, const Fe& g) {
    constexpr std::uint64_t kTwoP0 = 2 * ((std::uint64_t{1} << 51) - 19);
    constexpr std::uint64_t kTwoP = 2 * kMask51;
    Fe h;
    h.v[0] = f.v[0] + kTwoP0 - g.v[0];
    for (int i = 1; i < 5; ++i) h.v[i] = f.v[i] + kTwoP - g.v[i];
    return h;
}

// Five column sums below 2^113 into limbs: limb 1 below 2^51 + 2^18, the others
// below 2^51.
DIVOVIVAZEZO_ALWAYS_INLINE Fe Carry(Uint128 (&t)[5]) {
    Fe h;
    for (int i = 0; i < 4; ++i) {
        h.v[i] = t[i].Low() & kMask51;
        t[i + 1] += t[i].ShiftedRight(51);
    }
    h.v[4] = t[4].Low() & kMask51;
    // 2^255 = 19 (mod p); 19 times the carry may need more than 64 bits.
    Uint128 low = Uint128::Product(t[4].ShiftedRight(51), 19);
    low += h.v[0];
    h.v[0] = low.Low() & kMask51;
    h.v[1] += low.ShiftedRight(51);
    return h;
}

// Limbs below 2^53 in: 19 times a limb stays below 2^58, each column below 2^113.
DIVOVIVAZEZO_ALWAYS_INLINE Fe Multiply(const Fe& f, const Fe& g) {
    const std::uint64_t* a = f.v;
    const std::uint64_t* b = g.v;
    const std::uint64_t b1 = 19 * b[1], b2 = 19 * b[2], b3 = 19 * b[3], b4 = 19 * b[4];
    Uint128 t[5] = {Uint128::Product(a[0], b[0]), Uint128::Product(a[0], b[1]), Uint128::Product(a[0], b[2]),
                    Uint128::Product(a[0], b[3]), Uint128::Product(a[0], b[4])};
    t[0] += Uint128::Product(a[1], b4);
    t[0] += Uint128::Product(a[2], b3);
    t[0] += Uint128::Product(a[3], b2);
    t[0] += Uint128::Product(a[4], b1);
    t[1] += Uint128::Product(a[1], b[0]);
    t[1] += Uint128::Product(a[2], b4);
    t[1] += Uint128::Product(a[3], b3);
    t[1] += Uint128::Product(a[4], b2);
    t[2] += Uint128::Product(a[1], b[1]);
    t[2] += Uint128::Product(a[2], b[0]);
    t[2] += Uint128::Product(a[3], b4);
    t[2] += Uint128::Product(a[4], b3);
    t[3] += Uint128::Product(a[1], b[2]);
    t[3] += Uint128::Product(a[2], b[1]);
    t[3] += Uint128::Product(a[3], b[0]);
    t[3] += Uint128::Product(a[4], b4);
    t[4] += Uint128::Product(a[1], b[3]);
    t[4] += Uint128::Product(a[2], b[2]);
    t[4] += Uint128::Product(a[3], b[1]);
    t[4] += Uint128::Product(a[4], b[0]);
    return Carry(t);
}

// Limbs below 2^53 in.
DIVOVIVAZEZO_ALWAYS_INLINE Fe Square(const Fe& f) {
    const std::uint64_t* a = f.v;
    const std::uint64_t d0 = 2 * a[0], d1 = 2 * a[1], d2 = 2 * a[2], d3 = 2 * a[3];
    const std::uint64_t a3_19 = 19 * a[3], a4_19 = 19 * a[4];
    Uint128 t[5] = {Uint128::Product(a[0], a[0]), Uint128::Product(d0, a[1]), Uint128::Product(d0, a[2]),
                    Uint128::Product(d0, a[3]), Uint128::Product(d0, a[4])};
    t[0] += Uint128::Product(d1, a4_19);
    t[0] += Uint128::Product(d2, a3_19);
    t[1] += Uint128::Product(d2, a4_19);
    t[1] += Uint128::Product(a[3], a3_19);
    t[2] += Uint128::Product(a[1], a[1]);
    t[2] += Uint128::Product(d3, a4_19);
    t[3] += Uint128::Product(d1, a[2]);
    t[3] += Uint128::Product(a[4], a4_19);
    t[4] += Uint128::Product(d1, a[3]);
    t[4] += Uint128::Product(a[2], a[2]);
    return Carry(t);
}

inline Fe SquareTimes(Fe f, int times) {
    for (int i = 0; i < times; ++i) f = Square(f);
    return f;
}

// f times (A - 2) / 4 = 121665, the constant of the ladder's doubling.
DIVOVIVAZEZO_ALWAYS_INLINE Fe MultiplyA24(const Fe& f) {
    Uint128 t[5] = {Uint128::Product(f.v[0], 121665), Uint128::Product(f.v[1], 121665),
                    Uint128::Product(f.v[2], 121665), Uint128::Product(f.v[3], 121665),
                    Uint128::Product(f.v[4], 121665)};
    return Carry(t);
}

// z^(p - 2) = 1/z (0 for 0), by the usual chain of 254 squarings and 11 products.
Fe Invert(const Fe& z) {
    const Fe z2 = Square(z);
    const Fe z9 = Multiply(SquareTimes(z2, 2), z);
    const Fe z11 = Multiply(z9, z2);
    const Fe z2_5_0 = Multiply(Square(z11), z9);
    const Fe z2_10_0 = Multiply(SquareTimes(z2_5_0, 5), z2_5_0);
    const Fe z2_20_0 = Multiply(SquareTimes(z2_10_0, 10), z2_10_0);
    const Fe z2_40_0 = Multiply(SquareTimes(z2_20_0, 20), z2_20_0);
    const Fe z2_50_0 = Multiply(SquareTimes(z2_40_0, 10), z2_10_0);
    const Fe z2_100_0 = Multiply(SquareTimes(z2_50_0, 50), z2_50_0);
    const Fe z2_200_0 = Multiply(SquareTimes(z2_100_0, 100), z2_100_0);
    const Fe z2_250_0 = Multiply(SquareTimes(z2_200_0, 50), z2_50_0);
    return Multiply(SquareTimes(z2_250_0, 5), z11);
}

// Swaps f and g where mask is all ones, leaves them where it is zero.
DIVOVIVAZEZO_ALWAYS_INLINE void ConditionalSwap(Fe& f, Fe& g, std::uint64_t mask) {
    for (int i = 0; i < 5; ++i) {
        const std::uint64_t x = mask & (f.v[i] ^ g.v[i]);
        f.v[i] ^= x;
        g.v[i] ^= x;
    }
}

// The Montgomery ladder of RFC 7748 section 5 over the clamped scalar.
void Ladder(unsigned char* out, const unsigned char* clamped, const Fe& x1) {
    Fe x2 = {{1, 0, 0, 0, 0}}, z2 = {{0, 0, 0, 0, 0}};
    Fe x3 = x1, z3 = {{1, 0, 0, 0, 0}};
    std::uint64_t swap = 0;
    for (int t = 254; t >= 0; --t) {
        const std::uint64_t bit = (clamped[t >> 3] >> (t & 7)) & 1;
        swap ^= bit;
        const std::uint64_t mask = ValueBarrier(0 - swap);
        ConditionalSwap(x2, x3, mask);
        ConditionalSwap(z2, z3, mask);
        swap = bit;

        const Fe a = Add(x2, z2);
        const Fe aa = Square(a);
        const Fe b = Subtract(x2, z2);
        const Fe bb = Square(b);
        const Fe e = Subtract(aa, bb);
        const Fe c = Add(x3, z3);
        const Fe d = Subtract(x3, z3);
        const Fe da = Multiply(d, a);
        const Fe cb = Multiply(c, b);
        x3 = Square(Add(da, cb));
        z3 = Multiply(x1, Square(Subtract(da, cb)));
        x2 = Multiply(aa, bb);
        z2 = Multiply(e, Add(aa, MultiplyA24(e)));
    }
    const std::uint64_t mask = ValueBarrier(0 - swap);
    ConditionalSwap(x2, x3, mask);
    ConditionalSwap(z2, z3, mask);
    ToBytes(out, Multiply(x2, Invert(z2)));

    WipeBytes(&x2, sizeof x2);
    WipeBytes(&z2, sizeof z2);
    WipeBytes(&x3, sizeof x3);
    WipeBytes(&z3, sizeof z3);
}

}  // namespace

void X25519(unsigned char* out, const unsigned char* scalar, const unsigned char* u) {
    unsigned char clamped[kX25519Bytes];
    std::memcpy(clamped, scalar, sizeof clamped);
    clamped[0] &= 248;
    clamped[31] &= 127;
    clamped[31] |= 64;
    const Fe x1 = FromBytes(u);
    Ladder(out, clamped, x1);
    WipeBytes(clamped, sizeof clamped);
}

void X25519PublicKey(unsigned char* out, const unsigned char* scalar) {
    unsigned char basePoint[kX25519Bytes] = {9};
    X25519(out, scalar, basePoint);
}

}  // namespace divovivazezo::crypto
