// Preparing a fill's colour source for the attached format, and the solid
// fills' painters. Gradient painters are in gradient.cpp.
#include <algorithm>
#include <new>

#include "vimbo/render/color_math.h"
#include "vimbo/render/gradient.h"
#include "vimbo/render/rasterizer.h"

namespace vimbo {
namespace {

void PaintSolid(RasterFill& fill, int32_t x0, int32_t x1, int32_t y) {
  Rasterizer& r = *fill.rasterizer;
  r.Ops().fillSolid(r.CurrentRow(), x0, x1, y, fill);
}

// The same colour through the span buffer and the format's writer (dithered).
void PaintSolidThroughBuffer(RasterFill& fill, int32_t x0, int32_t x1, int32_t y) {
  Rasterizer& r = *fill.rasterizer;
  SpanPixel buffer[kSpanBufferPixels];
  FillBuffer(buffer, std::min(kSpanBufferPixels, x1 - x0), ToSpanPixel(fill.color));
  for (int32_t x = x0; x < x1; x += kSpanBufferPixels) r.Ops().writeSpan(r.CurrentRow(), x, std::min(kSpanBufferPixels, x1 - x), y, buffer);
}

void ComposeSolid(RasterFill& fill, SpanPixel* buffer, int32_t, int32_t count, int32_t) {
  if (!fill.transparent) FillBuffer(buffer, count, ToSpanPixel(fill.color));
  else BlendColorOverBuffer(buffer, count, ToSpanPixel(fill.color));
}

SplitColor SplitFromMovieColor(PackedColor c) {
  SplitColor s;
  s.red = c & 0xFF;
  s.green = (c >> 8) & 0xFF;
  s.blue = (c >> 16) & 0xFF;
  s.alpha = c >> 24;
  return s;
}

void PrepareSolid(Rasterizer& r, RasterFill& fill, bool throughBuffer) {
  fill.kind = kFillSolid;
  fill.painter = throughBuffer ? PaintSolidThroughBuffer : PaintSolid;
  fill.composer = ComposeSolid;
  r.Ops().makePattern(fill);
}

}  // namespace

void Rasterizer::PrepareFill(RasterFill& fill) {
  if (!ops_ || fill.prepared) return;
  fill.rasterizer = this;
  switch (fill.kind) {
    case kFillClip:
      fill.painter = nullptr;
      fill.composer = nullptr;
      break;
    case kFillGradient: {
      void* block = rampPool_.Alloc();
      if (!block) {
        // No ramp: the fill paints as its first colour.
        fill.color = fill.pointCount > 0 ? Premultiply(SplitFromMovieColor(fill.points[0].color)) : SplitColor{};
        fill.transparent = fill.color.alpha < 255;
        PrepareSolid(*this, fill, false);
        break;
      }
      fill.ramp = static_cast<uint32_t*>(block);
      BuildGradientRamp(fill.points, fill.pointCount, fill.ramp);
      if (fill.pointCount == 0) fill.transparent = 1;
      fill.painter = PaintGradientSpan;
      fill.composer = ComposeGradient;
      break;
    }
    case kFillBitmap:
      // Bitmaps are sampled by the bitmap code; until then the fill shows its
      // fallback colour through the span buffer.
      PrepareSolid(*this, fill, true);
      fill.kind = kFillBitmap;
      break;
    default:
      PrepareSolid(*this, fill, false);
      break;
  }
  fill.prepared = 1;
}

void Rasterizer::ReleaseFill(RasterFill& fill) {
  if (fill.ramp) {
    rampPool_.Free(fill.ramp);
    fill.ramp = nullptr;
  }
  fill.prepared = 0;
}

}  // namespace vimbo
