#include "compat/LenientEnvelope.h"

#include <cstring>
#include <iostream>

#include "crypto/AesEncrypt.h"
#include "shortcode/EnvelopePieces.h"
#include "shortcode/RequestEnvelope.h"

namespace divovivazezo::compat {

using crypto::AesEncrypt;
using request::DecipheredPieces;
using request::DecipherInPieces;
using request::kEnvelopeBlock;
using request::KeyEnvelopeCipher;

// "Removing the padding failed! Decryption error!!"
const char kDamagedPaddingMessage[24] = {
    '\xC8', '\xA5', '\xCC', '\xEE', '\xB3', '\xE4', '\xCA', '\xA7', '\xB0', '\xDC', '\xA3', '\xA1',
    '\xBD', '\xE2', '\xC3', '\xDC', '\xB3', '\xF6', '\xB4', '\xED', '\xA3', '\xA1', '\xA3', '\xA1',
};

namespace {

// Strips a PKCS#7 padding in place. A final byte of 1 to 16 whose run is broken
// wipes the whole buffer and reports the damage; any other final byte is left.
void RemovePadding(unsigned char* plain, std::size_t length) {
    const unsigned char padding = plain[length - 1];
    if (padding < 1 || padding > kEnvelopeBlock || padding > length) return;
    for (std::size_t i = length; i > length - padding; --i) {
        if (plain[i - 1] != padding) {
            std::memset(plain, 0, length);
            std::cout.write(kDamagedPaddingMessage, sizeof kDamagedPaddingMessage);
            std::cout << std::endl;
            return;
        }
        plain[i - 1] = 0;
    }
}

}  // namespace

// The opened payload is the output buffer itself, cut at its first NUL: each byte
// is copied as few times as the work allows.
std::string DecryptionAES(std::string keyText, std::string ivText, const std::string& body) {
    AesEncrypt cipher;
    if (!KeyEnvelopeCipher(cipher, keyText, ivText)) return std::string();
    std::string plain(LenientOpeningRoom(body.size()), '\0');
    plain.resize(OpenLeniently(cipher, body.data(), body.size(), &plain[0]));
    return plain;
}

std::size_t OpenLeniently(AesEncrypt& cipher, const char* body, std::size_t size, char* out) {
    auto* plain = reinterpret_cast<unsigned char*>(out);
    const DecipheredPieces done =
        DecipherInPieces(cipher, std::string_view(body, size), plain, LenientOpeningRoom(size) - 1);
    // No whole number of blocks: nothing deciphered is kept.
    if (done.decoded == 0 || done.decoded != done.deciphered) {
        std::memset(out, 0, done.deciphered + 1);
        return 0;
    }
    const std::size_t length = done.deciphered;
    RemovePadding(plain, length);
    out[length] = '\0';
    return std::strlen(out);
}

}  // namespace divovivazezo::compat
