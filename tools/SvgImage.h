// Writes a QR symbol as an SVG image: a white square and one black path that
// holds the dark modules.
#ifndef SHORTCODE_SVGIMAGE_H
#define SHORTCODE_SVGIMAGE_H

#include <string>

#include "ImageLayout.h"
#include "QrSymbol.h"

// Throws a Failure when the file cannot be written; no partial file is left.
void WriteQrSvg(const std::string& path, const QrSymbol& symbol, const ImageLayout& layout);

#endif  // SHORTCODE_SVGIMAGE_H
