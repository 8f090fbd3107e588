// Deciphering an envelope body without a buffer for its cipher bytes: they are
// decoded a piece at a time into a buffer on the stack and deciphered from there,
// so that an opening reads the text once and writes the plain bytes once.
#ifndef DIVOVIVAZEZO_SHORTCODE_ENVELOPEPIECES_H
#define DIVOVIVAZEZO_SHORTCODE_ENVELOPEPIECES_H

#include <cstddef>
#include <string_view>

#include "crypto/AesEncrypt.h"

namespace divovivazezo::request {

struct DecipheredPieces {
    std::size_t decoded;     // the bytes that the body decodes to
    std::size_t deciphered;  // of them, the whole blocks written to `plain`
};

// Decodes `body` as Base64UrlDecode does and deciphers the whole blocks of the
// bytes (CBC, under the keyed `cipher`) into `plain`, which holds `room` bytes.
// Where the body decodes to more than `room` bytes, `decoded` says so and no
// more than `room` are written.
DecipheredPieces DecipherInPieces(crypto::AesEncrypt& cipher, std::string_view body, unsigned char* plain,
                                  std::size_t room);

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_ENVELOPEPIECES_H
