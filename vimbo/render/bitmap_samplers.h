#pragma once
// Bitmap samplers: nearest and bilinear by bitmap format, and the clamped
// samplers that take any position (clipped bitmaps' edges, single pixels and
// the palette formats 0 to 2). Colours come out as premultiplied span pixels.
//
// Bilinear sampling takes the top 3 bits of each fraction and weights the
// four neighbours with an 8 x 8 table of eighths; inside a repeated bitmap
// the right neighbour of the last column is column 0 and the lower
// neighbour of the last row is row 0.

#include <cstdint>

#include "vimbo/render/raster_types.h"

namespace vimbo {

// The four weights (summing to 8) of sub-position (fx, fy), each 0 to 7, in
// the order (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
const uint8_t* BilinearWeights(int fx, int fy);

// The pixel at (column, row) as a frame colour; both must lie inside the bitmap.
uint32_t BitmapPixelAt(const BitmapFillState& bits, int32_t column, int32_t row);

BitmapSampler NearestSampler(int32_t format);
// Opaque: alpha comes out 255; with alpha: premultiplied neighbours summed.
BitmapSampler BilinearSampler(int32_t format, bool withAlpha);
BitmapSampler ClampedSampler(bool smoothing);

}  // namespace vimbo
