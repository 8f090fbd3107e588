// The request envelope: AES-128-CBC with PKCS#7 padding, written in base64url.
// The builders seal with EncryptionAES; the strict reader (StrictEnvelope.h) and
// the lenient opening of DecryptionAES_Export key their cipher as it does.
#ifndef DIVOVIVAZEZO_SHORTCODE_REQUESTENVELOPE_H
#define DIVOVIVAZEZO_SHORTCODE_REQUESTENVELOPE_H

#include <cstddef>
#include <string>

#include "crypto/AesEncrypt.h"

namespace divovivazezo::request {

// The cipher's block, and so the padding's unit.
inline constexpr std::size_t kEnvelopeBlock = 16;

// The longest payload an envelope carries: its padded length must fit an int.
constexpr std::size_t kMaxPayloadBytes = 2147483647u - 16u;

// Keys `cipher` for an envelope with the first 16 bytes of each text (so with one
// 16-byte key and IV when both are cut from one digest text). Returns false, and
// leaves the cipher unkeyed, when either text is shorter than 16 characters.
bool KeyEnvelopeCipher(crypto::AesEncrypt& cipher, const std::string& keyText, const std::string& ivText);

// Seals the payload's bytes before its first NUL (the padding counts the whole
// payload). Returns the empty text when keyText or ivText is shorter than 16
// characters or the payload is longer than kMaxPayloadBytes.
std::string EncryptionAES(std::string keyText, std::string ivText, const std::string& payload);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_REQUESTENVELOPE_H
