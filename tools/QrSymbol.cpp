#include "QrSymbol.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "ToolError.h"

namespace {

QRecLevel LevelFor(char errorCorrection) {
    switch (errorCorrection) {
        case 'L': return QR_ECLEVEL_L;
        case 'Q': return QR_ECLEVEL_Q;
        case 'H': return QR_ECLEVEL_H;
        default: return QR_ECLEVEL_M;
    }
}

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

QrSymbol EncodeQrSymbol(const std::string& text, char errorCorrection) {
    errno = 0;
    // Version 0 lets the encoder pick the smallest version that holds the text.
    const std::unique_ptr<QRcode, QrCodeFree> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          LevelFor(errorCorrection)));
    if (!code) {
        if (errno == ERANGE) {
            throw Failure("the address (" + std::to_string(text.size()) +
                          " bytes) is too long for a QR code at error correction level " + errorCorrection +
                          (errorCorrection == 'L' ? "" : " (a lower --ec level holds more)"));
        }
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
