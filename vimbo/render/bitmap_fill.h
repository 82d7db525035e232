#pragma once
// Bitmap fills: a shape's fill with a bitmap character, repeated (style
// 0x40) or clipped to its edges (0x41, edge pixels repeating outward),
// sampled to the nearest pixel or bilinearly (high quality, unless the style
// has bit 1 or the bitmap is drawn unscaled), through the colour map of the
// fill's colour transform. Opaque, unsmoothed, untransformed fills on 8-,
// 16- and 32-bit frame buffers are copied straight into the frame buffer.
//
// The fill's sampling matrix maps a device pixel in 16.16 to a bitmap
// position in 16.16; a span is cut into pieces of at most 256 pixels within
// which neither coordinate leaves the bitmap.

#include <cstdint>

#include "vimbo/render/raster_types.h"

namespace vimbo {

class Rasterizer;
struct Bitmap;

// The sampling state of a bitmap's pixels (samplers, colour map and copy left unset).
BitmapFillState BitmapStateOf(const Bitmap& bitmap);

// Sets up the fill's sampling state from its (decoded) bitmap, with `colorMap`
// (a 1025-byte block, or null) as its colour map when the transform has
// flags. False when the bitmap has no pixels: the fill is then left to its
// fallback colour and `colorMap` is not kept.
bool PrepareBitmapFill(Rasterizer& rasterizer, RasterFill& fill, uint8_t* colorMap);

void PaintBitmapSpan(RasterFill& fill, int32_t x0, int32_t x1, int32_t y);
void ComposeBitmap(RasterFill& fill, SpanPixel* buffer, int32_t x0, int32_t count, int32_t y);
// Colours of `count` pixels of row y from x0 on, colour-mapped (the composer's and painter's source).
void SampleBitmapSpan(const RasterFill& fill, int32_t x0, int32_t count, int32_t y, SpanPixel* out);
// The colour at one pixel (anti-aliased coverage).
SpanPixel BitmapPixel(const RasterFill& fill, int32_t x, int32_t y);

// The sampling matrix counts as an unscaled copy: |a| within 0xFFF1..0x10010, b = c = 0.
bool IsUnscaledCopy(const FixedMatrix& sampling);

}  // namespace vimbo
