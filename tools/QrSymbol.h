// A QR code symbol: its version and its square of modules.
#ifndef SHORTCODE_QRSYMBOL_H
#define SHORTCODE_QRSYMBOL_H

#include <cstddef>
#include <string>
#include <vector>

#include "ErrorCorrection.h"

struct QrSymbol {
    int version = 0;
    int width = 0;                       // modules per side
    std::vector<unsigned char> modules;  // width * width, row by row; 1 is dark

    // Module (x, y); everything outside the symbol is the light quiet zone.
    bool IsDark(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < width &&
               modules[static_cast<std::size_t>(y) * width + x] != 0;
    }
};

// Phones struggle with codes larger than this.
constexpr int kLargestEasilyScannedVersion = 25;

// The most bytes that a QR code (version 40, byte mode) holds at the level.
std::size_t LargestQrText(ErrorCorrection level);

// Why a text of `size` bytes fits no QR code at the level, and whether a lower one holds it.
std::string TooLongForQr(std::size_t size, ErrorCorrection level);

// The text in byte mode at the level, in the smallest version that holds it.
// Throws a Failure when no version holds it.
QrSymbol EncodeQrSymbol(const std::string& text, ErrorCorrection level);

#endif  // SHORTCODE_QRSYMBOL_H
