#include "PngImage.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One row of pixels, packed 8 to a byte, most significant bit first; a set bit is white.
void FillRow(std::vector<png_byte>& row, const QrSymbol& symbol, const ImageLayout& layout, int pixelY) {
    std::fill(row.begin(), row.end(), png_byte{0});
    const int moduleY = pixelY / layout.moduleSize - layout.margin;
    const int side = layout.UnitsPerSide(symbol);
    for (int pixelX = 0; pixelX < side; ++pixelX) {
        const int moduleX = pixelX / layout.moduleSize - layout.margin;
        if (!symbol.IsDark(moduleX, moduleY)) row[pixelX / 8] |= static_cast<png_byte>(0x80u >> (pixelX % 8));
    }
}

// libpng's own handler would also print its message; the caller names the cause.
[[noreturn]] void JumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// libpng reports its errors by longjmp, so nothing with a destructor may live in
// this frame: the row buffer belongs to the caller.
bool WritePngStream(std::FILE* file, const QrSymbol& symbol, const ImageLayout& layout,
                    std::vector<png_byte>& row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const auto side = static_cast<png_uint_32>(layout.UnitsPerSide(symbol));
    png_init_io(png, file);
    png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < side; ++y) {
        FillRow(row, symbol, layout, static_cast<int>(y));
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteQrPng(std::FILE* file, const QrSymbol& symbol, const ImageLayout& layout) {
    std::vector<png_byte> row((static_cast<std::size_t>(layout.UnitsPerSide(symbol)) + 7) / 8);
    return WritePngStream(file, symbol, layout, row);
}
