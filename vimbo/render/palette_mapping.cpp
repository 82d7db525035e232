/*
 * Turns span pixels into palette indices through an inverse table. MapToPalette picks error
 * diffusion, nearest entry or ordered dither from the context. Diffusion also reads and updates
 * the context's ErrorRows, so a pixel depends on those before it and on the row above, and the
 * caller must call NextRow between pixel rows.
 */
#include "vimbo/render/palette_mapping.h"

#include <algorithm>

namespace vimbo {
namespace {

constexpr uint8_t kPaletteDither[64] = {
    0,  8, 0,  8,  1,  9, 15, 7, 10, 6,  2,  14, 11, 7,  3, 13, 4,  14, 10, 2, 5,  15, 11, 1,
    12, 4, 12, 6,  13, 3, 5,  9, 1,  9,  15, 7,  2,  10, 0, 6,  11, 7,  3,  13, 12, 8,  4, 12,
    5,  15, 9, 1,  6,  14, 10, 0, 13, 3,  11, 5,  14, 2,  4, 8,
};

constexpr uint8_t kDiffusionThreshold[64] = {
    7, 0, 0, 7, 0, 7, 7, 0, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 7, 0, 7, 0, 7, 7, 0, 7, 7, 0, 7, 0, 7, 7,
    7, 0, 7, 0, 0, 7, 0, 7, 0, 7, 0, 7, 7, 0, 7, 0, 7, 7, 0, 7, 0, 7, 0, 0, 0, 7, 7, 0, 7, 0, 7, 7,
};

constexpr uint8_t kBayer4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

inline uint32_t Blue(const SpanPixel& p) { return p.blueGreen & 0xFFFF; }
inline uint32_t Green(const SpanPixel& p) { return p.blueGreen >> 16; }
inline uint32_t Red(const SpanPixel& p) { return p.redAlpha & 0xFFFF; }

// The offset decides how often a channel rounds up: 100 is 6 x 16 + 4, so offsets 12 to 15 give 7
// and the rest 6. Without the cap, 250 + 10 would give 16 and spill into the neighbouring
// channel's key bits.
inline uint32_t DitherCell(uint32_t c, uint32_t d) { return std::min<uint32_t>(15, (c + d) >> 4); }

}  // namespace

uint8_t PaletteDither(int32_t x, int32_t y) { return kPaletteDither[(y & 7) * 8 + (x & 7)]; }
uint8_t DiffusionThreshold(int32_t x, int32_t y) { return kDiffusionThreshold[(y & 7) * 8 + (x & 7)]; }

// The matrix holds 0 to 15, so D = 0 sets every bit and D = 16 none; D = 8 gives the checkerboard
// 0x5A5A.
uint16_t SolidDitherMask(int d) {
  uint16_t mask = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (kBayer4[i * 4 + j] >= d) mask |= static_cast<uint16_t>(1u << (15 - 4 * i - j));
  return mask;
}

uint8_t OrderedIndex(const uint8_t* inverse, uint32_t red, uint32_t green, uint32_t blue, int32_t x, int32_t y) {
  uint32_t d = PaletteDither(x, y);
  return inverse[DitherCell(red, d) << 8 | DitherCell(green, d) << 4 | DitherCell(blue, d)];
}

void MapToPalette(PixelContext& ctx, int32_t x, int32_t count, int32_t y, const SpanPixel* colours, uint8_t* indices) {
  const PaletteCache& palette = *ctx.palette;
  // If Ensure gets no memory, the span falls through to the ordered dither at the end.
  if (ctx.mapping == kMappingErrorDiffusion && ctx.errors && ctx.errors->Ensure(ctx.width + std::abs(ctx.xOffset))) {
    ErrorRows& errors = *ctx.errors;
    for (int32_t i = 0; i < count; ++i) {
      int32_t px = x + i;
      int32_t t = DiffusionThreshold(px, y);
      int32_t* current = errors.Current(px);
      int32_t v[3] = {static_cast<int32_t>(Blue(colours[i])) + current[0], static_cast<int32_t>(Green(colours[i])) + current[1],
                      static_cast<int32_t>(Red(colours[i])) + current[2]};
      // Only the table key is clamped; v keeps the full sum for the error below.
      int cell = std::clamp((v[2] + t) >> 4, 0, 15) << 8 | std::clamp((v[1] + t) >> 4, 0, 15) << 4 |
                 std::clamp((v[0] + t) >> 4, 0, 15);
      uint8_t index = palette.inverse[cell];
      indices[i] = index;
      uint32_t chosen = palette.colors[index];
      int32_t* right = errors.Current(px + 1);
      int32_t* belowLeft = errors.Next(px - 1);
      int32_t* below = errors.Next(px);
      // An error of 10 passes on 5, 2 and 2; the shifts round down, so -3 passes on -2, -1 and -1.
      for (int k = 0; k < 3; ++k) {
        int32_t e = v[k] - static_cast<int32_t>((chosen >> (8 * k)) & 0xFF);
        right[k] += e >> 1;
        belowLeft[k] += e >> 2;
        below[k] += e >> 2;
      }
    }
    return;
  }
  // Span channels have 16 bits, so each is capped to the range NearestIndex takes.
  if (ctx.mapping == kMappingNearest) {
    for (int32_t i = 0; i < count; ++i)
      indices[i] = NearestIndex(palette, std::min<uint32_t>(255, Red(colours[i])), std::min<uint32_t>(255, Green(colours[i])),
                                std::min<uint32_t>(255, Blue(colours[i])));
    return;
  }
  for (int32_t i = 0; i < count; ++i)
    indices[i] = OrderedIndex(palette.inverse, Red(colours[i]), Green(colours[i]), Blue(colours[i]), x + i, y);
}

}  // namespace vimbo
