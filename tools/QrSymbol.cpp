#include "QrSymbol.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "ToolError.h"

namespace {

constexpr QRecLevel kEncoderLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
constexpr std::size_t kLargestTexts[] = {2953, 2331, 1663, 1273};

constexpr std::size_t Index(ErrorCorrection level) { return static_cast<std::size_t>(level); }

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

std::size_t LargestQrText(ErrorCorrection level) { return kLargestTexts[Index(level)]; }

std::string TooLongForQr(std::size_t size, ErrorCorrection level) {
    std::string message = "the address (" + std::to_string(size) +
                          " bytes) is too long for a QR code at error correction level " +
                          LevelLetter(level) + ", which holds at most " +
                          std::to_string(LargestQrText(level)) + " bytes";
    // The strongest lower level that holds it, if any.
    for (std::size_t at = Index(level); at-- > 0;) {
        const ErrorCorrection lower = kErrorCorrectionLevels[at];
        if (size <= LargestQrText(lower)) {
            return message + " (--ec " + LevelLetter(lower) + " holds up to " +
                   std::to_string(LargestQrText(lower)) + ")";
        }
    }
    return message;
}

QrSymbol EncodeQrSymbol(const std::string& text, ErrorCorrection level) {
    if (text.size() > LargestQrText(level)) throw Failure(TooLongForQr(text.size(), level));
    errno = 0;
    // Version 0 lets the encoder pick the smallest version that holds the text.
    const std::unique_ptr<QRcode, QrCodeFree> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                          0, kEncoderLevels[Index(level)]));
    if (!code) {
        if (errno == ERANGE) throw Failure(TooLongForQr(text.size(), level));
        throw Failure(std::string("cannot make the QR code: ") + std::strerror(errno));
    }

    QrSymbol symbol;
    symbol.version = code->version;
    symbol.width = code->width;
    const std::size_t count = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
    symbol.modules.resize(count);
    // The encoder's low bit marks a dark module; the other bits describe its role.
    for (std::size_t i = 0; i < count; ++i) symbol.modules[i] = code->data[i] & 1u;
    return symbol;
}
