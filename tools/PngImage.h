// Writes a QR symbol as a black-and-white PNG image (1 bit per pixel).
#ifndef SHORTCODE_PNGIMAGE_H
#define SHORTCODE_PNGIMAGE_H

#include <string>

#include "ImageLayout.h"
#include "QrSymbol.h"

// Throws a Failure when the file cannot be written; no partial file is left.
void WriteQrPng(const std::string& path, const QrSymbol& symbol, const ImageLayout& layout);

#endif  // SHORTCODE_PNGIMAGE_H
