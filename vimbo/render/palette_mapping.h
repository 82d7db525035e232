#pragma once
// Colours to palette indices: the plain inverse-table lookup, the ordered
// 8 x 8 palette dither of normal quality and the error diffusion of high
// quality, and the 4 x 4 masks that mix two palette entries for solid fills.

#include <cstdint>

#include "vimbo/render/palette_cache.h"
#include "vimbo/render/pixel_format.h"

namespace vimbo {

// The palette dither matrix value of (x, y), 0 to 15.
uint8_t PaletteDither(int32_t x, int32_t y);
// The diffusion threshold of (x, y), 0 or 7.
uint8_t DiffusionThreshold(int32_t x, int32_t y);
// Mask D (0 to 16) of the solid dither: bit 15 - 4i - j set where the 4 x 4
// Bayer matrix holds a value of at least D at row i, column j.
uint16_t SolidDitherMask(int d);

// The plain inverse-table entry of a colour (channels 0 to 255).
inline uint8_t NearestIndex(const PaletteCache& palette, uint32_t red, uint32_t green, uint32_t blue) {
  return palette.inverse[InverseCell(red, green, blue)];
}
// The ordered-dither index of a colour at (x, y) through an inverse table.
uint8_t OrderedIndex(const uint8_t* inverse, uint32_t red, uint32_t green, uint32_t blue, int32_t x, int32_t y);

// Indices of `count` span pixels of row y from x on, by the context's mapping.
void MapToPalette(PixelContext& ctx, int32_t x, int32_t count, int32_t y, const SpanPixel* colours, uint8_t* indices);

}  // namespace vimbo
