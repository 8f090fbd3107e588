#include "shortcode/EnvelopePieces.h"

#include <algorithm>

#include "crypto/Base64Url.h"
#include "shortcode/RequestEnvelope.h"

namespace divovivazezo::request {

namespace {

using crypto::AesEncrypt;
using crypto::Base64UrlDecodeInto;
using crypto::Base64UrlDecodeRoom;

// A whole number of base64 groups and of cipher blocks, small enough for the stack.
constexpr std::size_t kPieceBytes = 3072;
constexpr std::size_t kPieceCharacters = kPieceBytes / 3 * 4;
static_assert(kPieceBytes % 3 == 0 && kPieceBytes % kEnvelopeBlock == 0, "whole groups and blocks");

}  // namespace

DecipheredPieces DecipherInPieces(AesEncrypt& cipher, std::string_view body, unsigned char* plain,
                                  std::size_t room) {
    unsigned char piece[Base64UrlDecodeRoom(kPieceCharacters)];
    DecipheredPieces done{0, 0};
    // A piece that decodes short ends the decoding, as one that reaches the end does.
    for (std::size_t at = 0; at < body.size(); at += kPieceCharacters) {
        const std::size_t characters = std::min(kPieceCharacters, body.size() - at);
        const std::size_t bytes = Base64UrlDecodeInto(body.data() + at, characters, piece);
        done.decoded += bytes;
        if (done.decoded > room) return done;
        const std::size_t blocks = bytes / kEnvelopeBlock * kEnvelopeBlock;
        cipher.Decrypt(piece, plain + done.deciphered, blocks, AesEncrypt::CBC);
        done.deciphered += blocks;
        if (bytes < kPieceBytes) break;
    }
    return done;
}

}  // namespace divovivazezo::request
