#pragma once
// Pixel formats of the frame buffer and their span operations: writing a span
// of split colours (with the 16-bit ordered dither, or the palette mapping of
// the palette formats), reading one back for compositing, and filling an
// opaque solid span from a fill's pattern.
//
// Formats: 0..3 are the palette formats (1, 2, 4 and 8 bits, indices packed
// from the most significant bit), 4 is 16-bit 5-5-5, 5 is 16-bit 5-6-5, 6 is
// 24-bit (blue, green, red bytes) and 7 is 32-bit (alpha << 24 | red << 16 |
// green << 8 | blue).

#include <cstdint>

#include "vimbo/render/raster_types.h"

namespace vimbo {

class PaletteCache;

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
  int32_t xOffset = 0;    // pixels before column 0 in each row
  const PaletteCache* palette = nullptr;  // palette formats: the colours the indices name

  uint8_t* Row(int32_t y) const { return bits + static_cast<int64_t>(bottomUp ? height - y - 1 : y) * stride; }
};

// How palette formats turn colours into indices.
enum PaletteMappingMode : int {
  kMappingNearest = 0,
  kMappingOrderedDither = 1,   // normal quality
  kMappingErrorDiffusion = 2,  // high quality
};

// Error diffusion rows: three sums (blue, green, red) per pixel for the
// current row and the next, made at first use and freed after each paint.
class ErrorRows {
 public:
  ErrorRows() = default;
  ~ErrorRows() { Free(); }
  ErrorRows(const ErrorRows&) = delete;
  ErrorRows& operator=(const ErrorRows&) = delete;
  // Rows for `pixels` pixels (plus one on either side); false without memory.
  bool Ensure(int32_t pixels);
  // A new row starts: the next row becomes current and a cleared one next.
  void NextRow();
  void Free();
  // Sums of pixel x (x from -1 to pixels).
  int32_t* Current(int32_t x) { return current_ + 3 * (x + 1); }
  int32_t* Next(int32_t x) { return next_ + 3 * (x + 1); }
  bool Ready() const { return current_ != nullptr; }

 private:
  int32_t* current_ = nullptr;
  int32_t* next_ = nullptr;
  int32_t pixels_ = 0;
};

// What a span operation needs besides the row: the palette and its mapping.
struct PixelContext {
  int32_t xOffset = 0;
  int32_t width = 0;  // pixels in a row (for the error rows)
  const PaletteCache* palette = nullptr;
  int mapping = kMappingOrderedDither;
  ErrorRows* errors = nullptr;
};

struct PixelFormatOps {
  // Writes `count` span pixels to x.. of a row (y selects the dither row).
  void (*writeSpan)(PixelContext& ctx, uint8_t* row, int32_t x, int32_t count, int32_t y, const SpanPixel* colours);
  // Reads `count` pixels from x.. as span pixels (alpha 255 where the format has none,
  // the palette colour with alpha 0 for palette formats).
  void (*readSpan)(const PixelContext& ctx, const uint8_t* row, int32_t x, int32_t count, SpanPixel* out);
  // Fills [x0, x1) of a row with the fill's solid pattern.
  void (*fillSolid)(const PixelContext& ctx, uint8_t* row, int32_t x0, int32_t x1, int32_t y, const RasterFill& fill);
  // Builds the fill's pattern pixels from its (premultiplied) colour.
  void (*makePattern)(const PixelContext& ctx, RasterFill& fill);
};

// The operations of a format, or null for a format without them.
const PixelFormatOps* FormatOps(int format);
// The palette formats' operations (formats 0 to 3), or null.
const PixelFormatOps* PaletteFormatOps(int format);

// The 4 x 4 ordered dither of the 16-bit formats, indexed (row & 3) * 4 + (x & 3).
uint8_t Dither16(int32_t x, int32_t y);
// 5- and 6-bit channels read back as 8 bits: 0 stays 0, k becomes 8k + 7 (4k + 3).
inline uint32_t Expand5(uint32_t k) { return k ? 8 * k + 7 : 0; }
inline uint32_t Expand6(uint32_t k) { return k ? 4 * k + 3 : 0; }

}  // namespace vimbo
