/*
 * Reads bitmap pixels at 16.16 positions and writes them as span pixels, either the nearest one or
 * a blend of four neighbours. The plain samplers trust the caller to keep positions inside the
 * bitmap, while the clamped ones take positions outside it and repeat the edge. The selectors at
 * the end return a function for a format, so the format is settled once per fill; the clamped
 * samplers look it up at each fetch. The blends share one table of weights in eighths, indexed by
 * the top three bits of each fraction.
 */
#include "vimbo/render/bitmap_samplers.h"

#include <algorithm>

#include "vimbo/core/bitmap.h"
#include "vimbo/render/color_math.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo {
namespace {

// Indexed by row fraction, column fraction and neighbour: top left, top right, bottom left, bottom
// right. Code that gathers the four pixels must keep this order.
struct WeightTable {
  uint8_t w[8][8][4];
};

// The products sum to 64 and are rounded to eighths, which can miss a total of 8. For fx = fy = 2
// they are 36, 12, 12, 4, rounded to 5, 2, 2, 1 with sum 10, and the largest gives up 2: 3, 2, 2,
// 1.
constexpr WeightTable MakeWeights() {
  WeightTable t{};
  for (int fy = 0; fy < 8; ++fy) {
    for (int fx = 0; fx < 8; ++fx) {
      int raw[4] = {(8 - fx) * (8 - fy), fx * (8 - fy), (8 - fx) * fy, fx * fy};
      int sum = 0, largest = 0;
      for (int k = 0; k < 4; ++k) {
        raw[k] = (raw[k] + 4) / 8;
        sum += raw[k];
        if (raw[k] > raw[largest]) largest = k;
      }
      // The sum must be exactly 8, since the blends divide by shifting right by 3. With a sum of
      // 10, a channel of 255 would give 318 and be masked to 62.
      raw[largest] += 8 - sum;
      for (int k = 0; k < 4; ++k) t.w[fy][fx][k] = static_cast<uint8_t>(raw[k]);
    }
  }
  return t;
}

constexpr WeightTable kWeights = MakeWeights();

// The mask also suits negative positions: -0x4000 has fraction 0xC000, index 6, measured from
// column -1, which is where the shift by 16 puts it.
inline const uint8_t* Weights(int64_t u, int64_t v) { return kWeights.w[(v & 0xFFFF) >> 13][(u & 0xFFFF) >> 13]; }

inline uint32_t Expand555(uint32_t v) {
  return 0xFF000000u | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
}

// The empty table is handled first, because colorCount - 1 would otherwise turn into a huge
// unsigned limit.
inline uint32_t TableColor(const BitmapFillState& s, uint32_t index) {
  // An index beyond the table takes its last entry.
  if (s.colorCount <= 0) return 0;
  return s.colors[std::min<uint32_t>(index, static_cast<uint32_t>(s.colorCount - 1))];
}

// Column and row are not checked here; each sampler wraps or clamps them, or relies on its caller.
template <int Format>
inline uint32_t Fetch(const BitmapFillState& s, int32_t column, int32_t row) {
  const uint8_t* line = s.pixels + static_cast<int64_t>(row) * s.rowBytes;
  if constexpr (Format == kBitmap8Bit) {
    return TableColor(s, line[column]);
  } else if constexpr (Format == kBitmap555) {
    return Expand555(reinterpret_cast<const uint16_t*>(line)[column]);
  } else if constexpr (Format == kBitmap32) {
    return reinterpret_cast<const uint32_t*>(line)[column];
  } else {
    constexpr int bits = 1 << Format;
    constexpr int perByte = 8 / bits;
    // The leftmost pixel sits in the highest bits. With 2 bits a pixel, column 5 is in byte 1 at
    // shift (4 - 1 - 1) * 2 = 4.
    int shift = (perByte - 1 - column % perByte) * bits;
    return TableColor(s, (line[column / perByte] >> shift) & ((1u << bits) - 1));
  }
}

template <int Format>
void Nearest(const RasterFill& f, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t count, SpanPixel* out) {
  const BitmapFillState& s = f.bits;
  for (int32_t i = 0; i < count; ++i, u += du, v += dv)
    out[i] = FrameColorToSpanPixel(Fetch<Format>(s, static_cast<int32_t>(u >> 16), static_cast<int32_t>(v >> 16)));
}

// Red, green and blue spread so that one weighted sum of eight-weights keeps them apart.
inline uint32_t Spread(uint32_t c) { return ((c >> 16) & 0xFF) << 21 | ((c >> 8) & 0xFF) << 10 | (c & 0xFF) >> 1; }

// The weighted sum of four neighbours (weights summing to 8).
template <bool WithAlpha>
inline SpanPixel Blend4(const uint32_t (&p)[4], const uint8_t* w) {
  if constexpr (WithAlpha) {
    SpanPixel sum;
    // Each word holds two channels 16 bits apart. A weighted channel reaches at most 255 * 8 =
    // 2040, so it cannot run into its neighbour before the shift and mask.
    for (int k = 0; k < 4; ++k) {
      SpanPixel c = FrameColorToSpanPixel(p[k]);
      sum.blueGreen += c.blueGreen * w[k];
      sum.redAlpha += c.redAlpha * w[k];
    }
    return {(sum.blueGreen >> 3) & 0x00FF00FF, (sum.redAlpha >> 3) & 0x00FF00FF};
  } else {
    // Red and green take 11 bits each, which leaves 10 for blue, hence its dropped low bit: a blue
    // of 255 comes out as 127 * 8 >> 2 = 254. Alpha is set to 255 whatever the pixels hold.
    uint32_t sum = Spread(p[0]) * w[0] + Spread(p[1]) * w[1] + Spread(p[2]) * w[2] + Spread(p[3]) * w[3];
    return {((sum >> 2) & 0xFF) | ((sum >> 13) & 0xFF) << 16, (sum >> 24) | 255u << 16};
  }
}

// The row of a bitmap row number.
template <int Format>
inline uint32_t FetchInRow(const BitmapFillState& s, const uint8_t* line, int32_t column) {
  if constexpr (Format == kBitmap32) return reinterpret_cast<const uint32_t*>(line)[column];
  else return Fetch<Format>(s, column, static_cast<int32_t>((line - s.pixels) / s.rowBytes));
}

// The neighbour past the last column or row is column or row 0, so a repeated bitmap blends across
// its seam. Clipped fills keep a pixel's margin before calling this, so they do not wrap.
template <int Format, bool WithAlpha>
void Bilinear(const RasterFill& f, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t count, SpanPixel* out) {
  const BitmapFillState& s = f.bits;
  // An ordinary if, so this branch is compiled for the other formats too; that is why FetchInRow
  // has a form for them.
  if (dv == 0 && Format == kBitmap32) {
    // Not turned: the two rows and their weights hold for the whole piece.
    int32_t y = static_cast<int32_t>(v >> 16), y1 = y + 1 < s.height ? y + 1 : 0;
    const uint8_t* top = s.pixels + static_cast<int64_t>(y) * s.rowBytes;
    const uint8_t* bottom = s.pixels + static_cast<int64_t>(y1) * s.rowBytes;
    for (int32_t i = 0; i < count; ++i, u += du) {
      int32_t x = static_cast<int32_t>(u >> 16), x1 = x + 1 < s.width ? x + 1 : 0;
      uint32_t p[4] = {FetchInRow<Format>(s, top, x), FetchInRow<Format>(s, top, x1), FetchInRow<Format>(s, bottom, x),
                       FetchInRow<Format>(s, bottom, x1)};
      out[i] = Blend4<WithAlpha>(p, Weights(u, v));
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
    int32_t x = static_cast<int32_t>(u >> 16), y = static_cast<int32_t>(v >> 16);
    int32_t x1 = x + 1 < s.width ? x + 1 : 0, y1 = y + 1 < s.height ? y + 1 : 0;
    uint32_t p[4] = {Fetch<Format>(s, x, y), Fetch<Format>(s, x1, y), Fetch<Format>(s, x, y1), Fetch<Format>(s, x1, y1)};
    out[i] = Blend4<WithAlpha>(p, Weights(u, v));
  }
}

// The format is chosen at run time for each pixel; a value not listed is read as 32-bit.
uint32_t FetchAny(const BitmapFillState& s, int32_t column, int32_t row) {
  switch (s.format) {
    case kBitmap1Bit: return Fetch<kBitmap1Bit>(s, column, row);
    case kBitmap2Bit: return Fetch<kBitmap2Bit>(s, column, row);
    case kBitmap4Bit: return Fetch<kBitmap4Bit>(s, column, row);
    case kBitmap8Bit: return Fetch<kBitmap8Bit>(s, column, row);
    case kBitmap555: return Fetch<kBitmap555>(s, column, row);
    default: return Fetch<kBitmap32>(s, column, row);
  }
}

// The shift rounds down before the limit applies: -0.25 becomes -1 and then 0, and 10.5 in a width
// of 10 becomes 9. The size must be at least 1, or the clamp's bounds cross.
int32_t ClampTo(int64_t position, int32_t size) {
  return static_cast<int32_t>(std::clamp<int64_t>(position >> 16, 0, size - 1));
}

void ClampedNearest(const RasterFill& f, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t count, SpanPixel* out) {
  const BitmapFillState& s = f.bits;
  for (int32_t i = 0; i < count; ++i, u += du, v += dv)
    out[i] = FrameColorToSpanPixel(FetchAny(s, ClampTo(u, s.width), ClampTo(v, s.height)));
}

// Each of the two columns (rows) is limited to the bitmap on its own, which
// moves the weight of one that falls outside onto the nearest inside one and
// also serves bitmaps one pixel wide.
void ClampedBilinear(const RasterFill& f, int64_t u, int64_t v, int64_t du, int64_t dv, int32_t count, SpanPixel* out) {
  const BitmapFillState& s = f.bits;
  for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
    int64_t x = u >> 16, y = v >> 16;
    // Limited in 64 bits before narrowing, so a far-off position cannot wrap back into range. In a
    // width of 10, 9.5 gives columns 9 and 9, and -0.25 gives 0 and 0.
    int32_t xs[2] = {static_cast<int32_t>(std::clamp<int64_t>(x, 0, s.width - 1)),
                     static_cast<int32_t>(std::clamp<int64_t>(x + 1, 0, s.width - 1))};
    int32_t ys[2] = {static_cast<int32_t>(std::clamp<int64_t>(y, 0, s.height - 1)),
                     static_cast<int32_t>(std::clamp<int64_t>(y + 1, 0, s.height - 1))};
    const uint8_t* w = Weights(u, v);
    SpanPixel sum;
    for (int k = 0; k < 4; ++k) {
      // Bit 0 of k picks the column and bit 1 the row, matching the order of the weights.
      SpanPixel c = FrameColorToSpanPixel(FetchAny(s, xs[k & 1], ys[k >> 1]));
      sum.blueGreen += c.blueGreen * w[k];
      sum.redAlpha += c.redAlpha * w[k];
    }
    out[i] = {(sum.blueGreen >> 3) & 0x00FF00FF, (sum.redAlpha >> 3) & 0x00FF00FF};
  }
}

}  // namespace

// Only the low three bits of each argument count, so 8 reads the same weights as 0.
const uint8_t* BilinearWeights(int fx, int fy) { return kWeights.w[fy & 7][fx & 7]; }

// Returns the colour in frame form, not as a span pixel; the caller must keep column and row
// inside the bitmap.
uint32_t BitmapPixelAt(const BitmapFillState& bits, int32_t column, int32_t row) { return FetchAny(bits, column, row); }

BitmapSampler NearestSampler(int32_t format) {
  switch (format) {
    case kBitmap8Bit: return Nearest<kBitmap8Bit>;
    case kBitmap555: return Nearest<kBitmap555>;
    case kBitmap32: return Nearest<kBitmap32>;
    // The 1-, 2- and 4-bit formats take the clamped sampler, which gives the same pixels for
    // positions inside the bitmap.
    default: return ClampedNearest;
  }
}

// Pass withAlpha for any fill that may be transparent: the form without it writes full alpha.
BitmapSampler BilinearSampler(int32_t format, bool withAlpha) {
  switch (format) {
    case kBitmap8Bit: return withAlpha ? Bilinear<kBitmap8Bit, true> : Bilinear<kBitmap8Bit, false>;
    case kBitmap555: return withAlpha ? Bilinear<kBitmap555, true> : Bilinear<kBitmap555, false>;
    case kBitmap32: return withAlpha ? Bilinear<kBitmap32, true> : Bilinear<kBitmap32, false>;
    default: return ClampedBilinear;
  }
}

// Serves every format, and suits the single pixels of a clipped fill that fall outside its bitmap.
BitmapSampler ClampedSampler(bool smoothing) { return smoothing ? ClampedBilinear : ClampedNearest; }

}  // namespace vimbo
