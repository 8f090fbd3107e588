// The request envelope: AES-128-CBC with PKCS#7 padding, written in base64url.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTENVELOPE_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTENVELOPE_H

#include <cstddef>
#include <string>

namespace divovivazezo::request {

// The longest payload an envelope carries: its padded length must fit an int.
constexpr std::size_t kMaxPayloadBytes = 2147483647u - 16u;

// The 24 bytes, in GBK, that opening writes to std::cout when the padding is damaged.
extern const char kDamagedPaddingMessage[24];

// Seals the payload's bytes before its first NUL (the padding counts the whole
// payload). The cipher takes the first 16 bytes of each of keyText and ivText.
// Returns the empty text when either is shorter than 16 characters or the payload
// is longer than kMaxPayloadBytes.
std::string EncryptionAES(std::string keyText, std::string ivText, const std::string& payload);

// Opens a body sealed by EncryptionAES; reading ends at its first "=" or first
// character outside the base64url alphabet. Returns the payload up to its first
// NUL, or the empty text when the padding is damaged (after writing the message),
// when the body is not a whole number of blocks, or when a key text is too short.
std::string DecryptionAES(std::string keyText, std::string ivText, const std::string& body);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTENVELOPE_H
