// How a QR symbol is laid out in an image: module size and quiet zone.
#ifndef SHORTCODE_IMAGELAYOUT_H
#define SHORTCODE_IMAGELAYOUT_H

#include "QrSymbol.h"

struct ImageLayout {
    int moduleSize;  // pixels or user units per module
    int margin;      // quiet zone, in modules

    int ModulesPerSide(const QrSymbol& symbol) const { return symbol.width + 2 * margin; }
    int UnitsPerSide(const QrSymbol& symbol) const { return ModulesPerSide(symbol) * moduleSize; }
};

#endif  // SHORTCODE_IMAGELAYOUT_H
