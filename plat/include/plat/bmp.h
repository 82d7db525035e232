#pragma once
// BMP files: our own decoder (outside input: every offset and length is checked
// against the data, sizes are bounded) and loading a file as a DIB section.
//
// Read: BITMAPCOREHEADER (12 bytes), BITMAPINFOHEADER (40), its 52- and 56-byte
// extensions, V4 (108) and V5 (124); 1, 4, 8, 16, 24 and 32 bits; BI_RGB,
// BI_RLE8, BI_RLE4, BI_BITFIELDS (and the alpha variant); rows either order.
// Refused: a truncated header, palette or pixel block; a header that does not
// fit the file; an unknown depth or compression; RLE in top-down files or cut
// off inside a command; images over 16384 pixels a side or 2^26 pixels.
// Pixel indices beyond the palette read as black; RLE pixels never written are
// index 0.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/gdi.h"

namespace plat {

enum class BmpError { None, Truncated, BadSignature, BadHeader, Unsupported, TooLarge, BadRle };

struct BmpImage {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // as stored in the file
  bool topDown = false;  // as stored in the file
  bool hasAlpha = false; // the file gives an alpha mask
  std::vector<RGBQUAD> palette;   // files of 1 to 8 bits
  std::vector<uint8_t> indices;   // files of 1 to 8 bits: width x height, top row first
  std::vector<uint32_t> pixels;   // every file: 0xAARRGGBB, top row first (alpha 0xFF without a mask)
};

struct BmpDecodeResult {
  BmpError error = BmpError::None;
  BmpImage image;
  bool ok() const { return error == BmpError::None; }
};

// Decodes a whole BMP file held in memory.
[[nodiscard]] BmpDecodeResult decodeBmp(const uint8_t* data, size_t size);

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_DEFAULTCOLOR = 0;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// A DIB section from a decoded image, scaled (nearest) to width x height when
// both are non-zero: 8 bits with the file's palette for files of 1-8 bits,
// 32 bits otherwise; top row first. Null when the size is out of range
// (over 16384 a side or 2^26 pixels).
[[nodiscard]] HBITMAP bitmapFromBmp(const BmpImage& image, int width, int height);
// Loads a BMP file (UTF-8 path) as IMAGE_BITMAP with LR_LOADFROMFILE; module
// resources are not searched here. Null when the file is missing or refused.
[[nodiscard]] HBITMAP loadImage(HINSTANCE instance, const char* path, UINT type, int width, int height, UINT flags);

}  // namespace plat
