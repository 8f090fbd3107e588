// The lenient opening of an envelope that DecryptionAES_Export keeps: it reads
// past what the builders never write and reports a damaged padding only by a
// message on standard output. The strict reader (shortcode/StrictEnvelope.h) is
// what the rest of the library opens with.
#ifndef DIVOVIVAZEZO_COMPAT_LENIENTENVELOPE_H
#define DIVOVIVAZEZO_COMPAT_LENIENTENVELOPE_H

#include <cstddef>
#include <string>

#include "crypto/AesEncrypt.h"

namespace divovivazezo::compat {

// The 24 bytes, in GBK, that opening writes to std::cout when the padding is damaged.
extern const char kDamagedPaddingMessage[24];

// Opens a body sealed by EncryptionAES; reading ends at its first "=" or first
// character outside the base64url alphabet. Returns the payload up to its first
// NUL, or the empty text when the padding is damaged (after writing the message),
// when the body is not a whole number of blocks, or when a key text is too short.
std::string DecryptionAES(std::string keyText, std::string ivText, const std::string& body);

// The same opening of `size` characters of `body` under the keyed `cipher`, into
// `out`, which holds LenientOpeningRoom(size) bytes: there it leaves the payload
// up to its first NUL, NUL-terminated. Returns the payload's length.
std::size_t OpenLeniently(crypto::AesEncrypt& cipher, const char* body, std::size_t size, char* out);

// The most bytes that `size` characters decode to, and a NUL.
inline constexpr std::size_t LenientOpeningRoom(std::size_t size) { return size / 4 * 3 + 3; }

}  // namespace divovivazezo::compat

#endif  // DIVOVIVAZEZO_COMPAT_LENIENTENVELOPE_H
