// Writes a QR symbol as an SVG image: a white square and one black path that
// holds the dark modules.
#ifndef SHORTCODE_SVGIMAGE_H
#define SHORTCODE_SVGIMAGE_H

#include <cstdio>

#include "ImageLayout.h"
#include "QrSymbol.h"

// False when the stream cannot be written (errno then tells why).
bool WriteQrSvg(std::FILE* file, const QrSymbol& symbol, const ImageLayout& layout);

#endif  // SHORTCODE_SVGIMAGE_H
