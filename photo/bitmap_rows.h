#pragma once
// Bitmaps pad every row to a whole number of 32-bit words, in a BMP file as in
// a QImage's memory.
#include <cstdint>

// The bytes of one row `width` pixels wide at `bitsPerPixel`, padding included.
constexpr int64_t BitmapRowBytes(int64_t width, int64_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }
