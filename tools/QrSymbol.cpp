#include "QrSymbol.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "ToolError.h"

namespace {

QRecLevel LevelFor(char errorCorrection) {
    switch (errorCorrection) {
        case 'L':
            return QR_ECLEVEL_L;
        case 'Q':
            return QR_ECLEVEL_Q;
        case 'H':
            return QR_ECLEVEL_H;
        default:
            return QR_ECLEVEL_M;
    }
}

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

constexpr char kLevels[] = "LMQH";

}  // namespace

std::size_t LargestQrText(char errorCorrection) {
    switch (errorCorrection) {
        case 'L':
            return 2953;
        case 'Q':
            return 1663;
        case 'H':
            return 1273;
        default:
            return 2331;
    }
}

std::string TooLongForQr(std::size_t size, char errorCorrection) {
    std::string message = "the address (" + std::to_string(size) +
                          " bytes) is too long for a QR code at error " + "correction level " +
                          errorCorrection + ", which holds at most " +
                          std::to_string(LargestQrText(errorCorrection)) + " bytes";
    // The strongest lower level that holds it, if any.
    const std::string levels = kLevels;
    for (std::size_t at = levels.find(errorCorrection); at-- > 0;) {
        if (size <= LargestQrText(levels[at])) {
            return message + " (--ec " + levels[at] + " holds up to " +
                   std::to_string(LargestQrText(levels[at])) + ")";
        }
    }
    return message;
}

QrSymbol EncodeQrSymbol(const std::string& text, char errorCorrection) {
    if (text.size() > LargestQrText(errorCorrection))
        throw Failure(TooLongForQr(text.size(), errorCorrection));
    errno = 0;
    // Version 0 lets the encoder pick the smallest version that holds the text.
    const std::unique_ptr<QRcode, QrCodeFree> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                          0, LevelFor(errorCorrection)));
    if (!code) {
        if (errno == ERANGE) throw Failure(TooLongForQr(text.size(), errorCorrection));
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
