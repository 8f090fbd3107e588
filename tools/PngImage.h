// Writes a QR symbol as a black-and-white PNG image (1 bit per pixel).
#ifndef SHORTCODE_PNGIMAGE_H
#define SHORTCODE_PNGIMAGE_H

#include <cstdio>

#include "ImageLayout.h"
#include "QrSymbol.h"

// False when the stream cannot be written (errno then tells why).
bool WriteQrPng(std::FILE* file, const QrSymbol& symbol, const ImageLayout& layout);

#endif  // SHORTCODE_PNGIMAGE_H
