#pragma once
// Shared by the bitmap decoder fuzz targets (not a target itself): a decoded
// bitmap sampled as fills do, repeated and clipped, to the nearest pixel and
// bilinearly, 1:1, scaled and turned, so odd sizes reach the samplers too.
#include <cstdint>

#include "vimbo/core/bitmap.h"
#include "vimbo/render/bitmap_fill.h"
#include "vimbo/render/bitmap_samplers.h"

inline void SampleDecodedBitmap(const vimbo::Bitmap& bitmap) {
  using namespace vimbo;
  if (!bitmap.HasPixels()) return;
  const FixedMatrix matrices[] = {
      {0x10000, 0, 0, 0x10000, 0, 0},
      {0x5555, 0, 0, 0x5555, -0x23456, 0x12345},
      {0, -0x10000, 0x10000, 0, 0x70000, -0x8000},
  };
  for (const FixedMatrix& m : matrices) {
    for (int mode = 0; mode < 4; ++mode) {
      RasterFill fill;
      fill.kind = kFillBitmap;
      fill.sampling = m;
      fill.bits = BitmapStateOf(bitmap);
      BitmapFillState& s = fill.bits;
      s.clipped = mode & 1;
      s.smoothing = mode & 2;
      s.sampler = s.smoothing ? BilinearSampler(s.format, bitmap.hasAlpha) : NearestSampler(s.format);
      SpanPixel out[40];
      for (int32_t y = -2; y < 20; y += 3) SampleBitmapSpan(fill, -4, 40, y, out);
      BitmapPixel(fill, 5, 5);
    }
  }
}
