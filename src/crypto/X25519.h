// X25519 (RFC 7748 section 5): the Diffie-Hellman function on Curve25519. The
// field arithmetic and the Montgomery ladder run in time and with memory
// accesses that do not depend on the scalar or on the point.
#ifndef DIVOVIVAZEZO_CRYPTO_X25519_H
#define DIVOVIVAZEZO_CRYPTO_X25519_H

#include <cstddef>

namespace divovivazezo::crypto {

constexpr std::size_t kX25519Bytes = 32;

// out = X25519(scalar, u): the scalar is clamped as RFC 7748 says, the top bit of
// u is ignored, and u need not be below p. out may be scalar or u.
void X25519(unsigned char* out, const unsigned char* scalar, const unsigned char* u);

// The public key of a private key: X25519(scalar, 9).
void X25519PublicKey(unsigned char* out, const unsigned char* scalar);

}  // namespace divovivazezo::crypto

#endif  // DIVOVIVAZEZO_CRYPTO_X25519_H
