/*
 * Turns runs of bitmap pixels straight into frame buffer pixels, with a separate loop compiled for
 * each pair of frame and bitmap format. DirectBitmapCopy picks the loop when a fill is set up, and
 * the span painter then calls it through the fill's state, once per piece of a span. The loop does
 * not check its reads: the caller must have cut the piece so that each position lies inside the
 * bitmap. Nothing is blended or colour-mapped on the way.
 */
#include "vimbo/render/bitmap_copy.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <cstring>

#include "vimbo/core/bitmap.h"
#include "vimbo/render/bitmap_samplers.h"
#include "vimbo/render/palette_mapping.h"
#include "vimbo/render/pixel_format.h"
#include "vimbo/render/rasterizer.h"

namespace vimbo {
namespace {

// Bitmap pixels as the frame formats want them.
template <int Frame, int32_t Bits>
inline auto Convert(const BitmapFillState& s, const uint8_t* line, int32_t column, int32_t x, int32_t y) {
  uint32_t c;  // frame colour of the pixel, or the 5-5-5 word
  if constexpr (Bits == kBitmap8Bit) {
    // An index beyond the table takes the last entry (index 200 of 16 colours reads entry 15), and
    // an empty table gives 0.
    c = s.colorCount > 0 ? s.colors[line[column] < s.colorCount ? line[column] : s.colorCount - 1] : 0;
  } else if constexpr (Bits == kBitmap555) {
    c = reinterpret_cast<const uint16_t*>(line)[column];
  } else {
    c = reinterpret_cast<const uint32_t*>(line)[column];
  }
  if constexpr (Frame == kFormat8Bit) {
    uint32_t r, g, b;
    if constexpr (Bits == kBitmap555) {
      // Shifted without filling the low bits, so 31 becomes 248 here, while the 32-bit frame goes
      // through Expand5.
      r = ((c >> 10) & 31) << 3, g = ((c >> 5) & 31) << 3, b = (c & 31) << 3;
    } else {
      r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    }
    return OrderedIndex(s.inverse, r, g, b, x, y);
  } else if constexpr (Frame == kFormat555) {
    if constexpr (Bits == kBitmap555) return static_cast<uint16_t>(c);
    else return static_cast<uint16_t>(((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31));
  } else if constexpr (Frame == kFormat565) {
    // 5-5-5 to 5-6-5: red and green move up a bit, green repeats its low bit.
    if constexpr (Bits == kBitmap555)
      return static_cast<uint16_t>((c & 0x7FE0) << 1 | (c & 0x20) | (c & 0x1F));
    else return static_cast<uint16_t>(((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31));
  } else {
    if constexpr (Bits == kBitmap8Bit) return c & 0x00FFFFFF;
    else if constexpr (Bits == kBitmap555)
      return 0xFF000000u | Expand5((c >> 10) & 31) << 16 | Expand5((c >> 5) & 31) << 8 | Expand5(c & 31);
    else return c;
  }
}

template <int Frame, int32_t Bits>
void Copy(const RasterFill& f, uint8_t* row, int32_t x, int32_t count, int32_t y, int64_t u, int64_t v) {
  using Pixel = std::conditional_t<Frame == kFormat8Bit, uint8_t, std::conditional_t<Frame == kFormat32, uint32_t, uint16_t>>;
  const BitmapFillState& s = f.bits;
  // The cast comes before the additions, so xOffset and x count pixels, not bytes.
  Pixel* out = reinterpret_cast<Pixel*>(row) + f.rasterizer->Context().xOffset + x;
  int64_t du = f.sampling.a, dv = f.sampling.b;
  constexpr bool sameFormat = (Frame == kFormat555 && Bits == kBitmap555) || (Frame == kFormat32 && Bits == kBitmap32);
  // The step is less than 256/65536 off 1, so over a piece of 256 pixels the drift is at most 255
  // * 255 = 65025, still under one bitmap pixel. A dv of 0 keeps the piece on one bitmap row.
  if (sameFormat && dv == 0 && std::llabs(du - 0x10000) < 256) {
    // Nearly 1:1 and not rotated: consecutive pixels from the start column,
    // within the row (a step a little below 1 could otherwise run one past it).
    int32_t column = static_cast<int32_t>(u >> 16);
    // For width 100, start column 98, du 0xFF01 and count 3, the run is 2 and the third pixel, at
    // 99.99, is left to the loop below, which reads column 99 again.
    int32_t run = std::max(0, std::min(count, s.width - column));
    const uint8_t* line = s.pixels + static_cast<int64_t>(v >> 16) * s.rowBytes;
    std::memcpy(out, line + static_cast<int64_t>(column) * sizeof(Pixel), static_cast<size_t>(run) * sizeof(Pixel));
    out += run;
    x += run;
    count -= run;
    u += du * run;
  }
  // Takes the whole piece, or what the block copy left; v needed no advance there because dv is 0.
  for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
    const uint8_t* line = s.pixels + static_cast<int64_t>(v >> 16) * s.rowBytes;
    out[i] = static_cast<Pixel>(Convert<Frame, Bits>(s, line, static_cast<int32_t>(u >> 16), x + i, y));
  }
}

template <int Frame>
BitmapCopy ForBitmap(int32_t bitmapFormat) {
  switch (bitmapFormat) {
    case kBitmap8Bit: return Copy<Frame, kBitmap8Bit>;
    case kBitmap555: return Copy<Frame, kBitmap555>;
    case kBitmap32: return Copy<Frame, kBitmap32>;
    // The smaller palette formats have no direct copy; with null the painter samples into spans
    // instead.
    default: return nullptr;
  }
}

}  // namespace

BitmapCopy DirectBitmapCopy(int frameFormat, int32_t bitmapFormat) {
  switch (frameFormat) {
    case kFormat8Bit: return ForBitmap<kFormat8Bit>(bitmapFormat);
    case kFormat555: return ForBitmap<kFormat555>(bitmapFormat);
    case kFormat565: return ForBitmap<kFormat565>(bitmapFormat);
    case kFormat32: return ForBitmap<kFormat32>(bitmapFormat);
    default: return nullptr;
  }
}

}  // namespace vimbo
