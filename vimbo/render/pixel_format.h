#pragma once
// Pixel formats of the frame buffer and their span operations: writing a span
// of split colours (with the 16-bit ordered dither), reading one back for
// compositing, and filling an opaque solid span from a fill's pattern.
//
// Formats: 0..3 are the palette formats (1, 2, 4 and 8 bits), 4 is 16-bit
// 5-5-5, 5 is 16-bit 5-6-5, 6 is 24-bit (blue, green, red bytes) and 7 is
// 32-bit (alpha << 24 | red << 16 | green << 8 | blue). Only the true-colour
// formats 4..7 have operations here; the palette formats come with palettes.

#include <cstdint>

#include "vimbo/render/raster_types.h"

namespace vimbo {

enum PixelFormat : int {
  kFormat1Bit = 0,
  kFormat2Bit = 1,
  kFormat4Bit = 2,
  kFormat8Bit = 3,
  kFormat555 = 4,
  kFormat565 = 5,
  kFormat24 = 6,
  kFormat32 = 7,
};

int BitsPerPixel(int format);
// ((bits per pixel x width + 31) >> 3) & ~3 bytes.
int32_t FormatStride(int format, int32_t width);

// Where the rasterizer draws: plain memory, a DIB section's bits or a test buffer.
struct PixelTarget {
  uint8_t* bits = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
  int format = kFormat32;
  bool bottomUp = false;  // rows stored bottom row first
  int32_t xOffset = 0;

  uint8_t* Row(int32_t y) const { return bits + static_cast<int64_t>(bottomUp ? height - y - 1 : y) * stride; }
};

struct PixelFormatOps {
  // Writes `count` span pixels to x.. of a row (y selects the dither row).
  void (*writeSpan)(uint8_t* row, int32_t x, int32_t count, int32_t y, const SpanPixel* colours);
  // Reads `count` pixels from x.. as span pixels (alpha 255 where the format has none).
  void (*readSpan)(const uint8_t* row, int32_t x, int32_t count, SpanPixel* out);
  // Fills [x0, x1) of a row with the fill's solid pattern.
  void (*fillSolid)(uint8_t* row, int32_t x0, int32_t x1, int32_t y, const RasterFill& fill);
  // Builds the fill's pattern pixels from its (premultiplied) colour.
  void (*makePattern)(RasterFill& fill);
};

// The operations of a format, or null for a format without them.
const PixelFormatOps* FormatOps(int format);

// The 4 x 4 ordered dither of the 16-bit formats, indexed (row & 3) * 4 + (x & 3).
uint8_t Dither16(int32_t x, int32_t y);
// 5- and 6-bit channels read back as 8 bits: 0 stays 0, k becomes 8k + 7 (4k + 3).
inline uint32_t Expand5(uint32_t k) { return k ? 8 * k + 7 : 0; }
inline uint32_t Expand6(uint32_t k) { return k ? 4 * k + 3 : 0; }

}  // namespace vimbo
