#include "vimbo/render/bitmap_fill.h"

#include <algorithm>
#include <cstdlib>

#include "vimbo/core/bitmap.h"
#include "vimbo/core/character_entry.h"
#include "vimbo/render/bitmap_copy.h"
#include "vimbo/render/bitmap_samplers.h"
#include "vimbo/render/color_map.h"
#include "vimbo/render/color_math.h"
#include "vimbo/render/palette_cache.h"
#include "vimbo/render/rasterizer.h"

namespace vimbo {
namespace {

struct Position {
  int64_t u = 0, v = 0;
};

// Where device pixel (x, y) samples the bitmap. Pixels are sampled at their
// centres: at their corners, a bitmap drawn at its own size would fall
// exactly on its pixels' edges, and the last bit of the fixed-point matrix
// (the view's scale is never exact) would move the whole picture by a pixel.
// Bilinear samples weigh the pixels around the centre, so they start half a
// bitmap pixel up and left.
Position PositionOf(const RasterFill& fill, int32_t x, int32_t y) {
  const FixedMatrix& m = fill.sampling;
  int64_t half = fill.bits.smoothing ? 0x8000 : 0;
  return {int64_t{m.a} * x + int64_t{m.c} * y + m.tx + (int64_t{m.a} + m.c) / 2 - half,
          int64_t{m.b} * x + int64_t{m.d} * y + m.ty + (int64_t{m.b} + m.d) / 2 - half};
}

int64_t FlooredRemainder(int64_t v, int64_t size) {
  int64_t r = v % size;
  return r < 0 ? r + size : r;
}

// How many pixels from position p (inside [0, size), or (0, size] for a
// negative step) stay inside the bitmap along one axis; a step of 0 never
// leaves it (a bitmap turned by 90 degrees keeps one coordinate).
int64_t PieceLimit(int64_t p, int64_t step, int64_t size) {
  if (step > 0) return (size + step - p - 1) / step;
  if (step < 0) return (p - step - 1) / -step;
  return INT64_MAX;
}

// Brings a repeated coordinate into [0, size) for a positive or zero step
// and into (0, size] for a negative one.
int64_t Wrap(int64_t p, int64_t step, int64_t size) {
  p = FlooredRemainder(p, size);
  if (step < 0 && p == 0) p = size;
  return p;
}

bool Inside(const Position& p, int64_t width, int64_t height) { return p.u >= 0 && p.u < width && p.v >= 0 && p.v < height; }

// Walks a span [a, b) of row y: pixels outside a clipped bitmap go one by one
// to `single` (position given), pieces inside go to `piece` (x, count, start).
template <typename Single, typename Piece>
void WalkSpan(const RasterFill& fill, int32_t a, int32_t b, int32_t y, Single&& single, Piece&& piece) {
  const BitmapFillState& s = fill.bits;
  int64_t du = fill.sampling.a, dv = fill.sampling.b;
  int64_t sizeU = int64_t{s.width} << 16, sizeV = int64_t{s.height} << 16;
  Position p = PositionOf(fill, a, y);
  if (s.clipped) {
    // Bilinear samples reach one pixel right and down, so smoothing keeps a pixel's margin.
    int64_t limitU = int64_t{s.width - (s.smoothing ? 1 : 0)} << 16;
    int64_t limitV = int64_t{s.height - (s.smoothing ? 1 : 0)} << 16;
    while (a < b && !Inside(p, limitU, limitV)) {
      single(a, p);
      ++a;
      p.u += du;
      p.v += dv;
    }
    while (b > a) {
      Position last{p.u + du * (b - 1 - a), p.v + dv * (b - 1 - a)};
      if (Inside(last, limitU, limitV)) break;
      single(b - 1, last);
      --b;
    }
  }
  while (a < b) {
    p.u = Wrap(p.u, du, sizeU);
    p.v = Wrap(p.v, dv, sizeV);
    // A coordinate at exactly the size (negative steps) is column or row 0 of
    // the next repetition: that one pixel is sampled there, never past the bitmap.
    if (p.u == sizeU || p.v == sizeV) {
      Position at{p.u == sizeU ? 0 : p.u, p.v == sizeV ? 0 : p.v};
      piece(a, 1, at);
      ++a;
      p.u += du;
      p.v += dv;
      continue;
    }
    int64_t n = std::min<int64_t>({kSpanBufferPixels, b - a, PieceLimit(p.u, du, sizeU), PieceLimit(p.v, dv, sizeV)});
    n = std::max<int64_t>(n, 1);
    piece(a, static_cast<int32_t>(n), p);
    a += static_cast<int32_t>(n);
    p.u += du * n;
    p.v += dv * n;
  }
}

SpanPixel ClampedPixel(const RasterFill& fill, const Position& p) {
  SpanPixel c;
  ClampedSampler(fill.bits.smoothing)(fill, p.u, p.v, 0, 0, 1, &c);
  return c;
}

}  // namespace

bool IsUnscaledCopy(const FixedMatrix& m) {
  int32_t a = WrapAbs(m.a);
  return a >= 0xFFF1 && a <= 0x10010 && m.b == 0 && m.c == 0;
}

BitmapFillState BitmapStateOf(const Bitmap& b) {
  BitmapFillState s;
  s.pixels = b.pixels;
  s.rowBytes = b.rowBytes;
  s.colors = b.Colors();
  s.colorCount = b.ColorCount();
  s.width = b.width;
  s.height = b.height;
  s.format = b.format;
  return s;
}

bool PrepareBitmapFill(Rasterizer& r, RasterFill& fill, uint8_t* colorMap) {
  fill.bits = BitmapFillState{};
  if (!fill.bitmap || !fill.bitmap->bitmap.HasPixels()) return false;
  const Bitmap& b = fill.bitmap->bitmap;
  fill.bits = BitmapStateOf(b);
  BitmapFillState& s = fill.bits;
  s.inverse = r.Target().palette ? r.Target().palette->inverse : nullptr;
  s.clipped = fill.style & 1;
  if (b.hasAlpha) fill.transparent = 1;
  if (fill.cxform.flags && colorMap) {
    BuildColorMap(fill.cxform, fill.transparent, colorMap);
    s.colorMap = colorMap;
  }
  s.smoothing = r.smoothing && !(fill.style & 2) && !IsUnscaledCopy(fill.sampling);
  bool palette = s.format < kBitmap8Bit;
  if (s.smoothing) s.sampler = palette ? ClampedSampler(true) : BilinearSampler(s.format, fill.transparent);
  else s.sampler = NearestSampler(s.format);
  int frame = r.Target().format;
  bool diffusing = frame == kFormat8Bit && r.paletteMapping == kMappingErrorDiffusion;
  if (!s.smoothing && !s.colorMap && !fill.transparent && !diffusing) s.copy = DirectBitmapCopy(frame, s.format);
  fill.kind = kFillBitmap;
  fill.painter = PaintBitmapSpan;
  fill.composer = ComposeBitmap;
  fill.pixelColor = BitmapPixel;
  return true;
}

void SampleBitmapSpan(const RasterFill& fill, int32_t x0, int32_t count, int32_t y, SpanPixel* out) {
  const BitmapFillState& s = fill.bits;
  int64_t du = fill.sampling.a, dv = fill.sampling.b;
  WalkSpan(
      fill, x0, x0 + count, y, [&](int32_t x, const Position& p) { out[x - x0] = ClampedPixel(fill, p); },
      [&](int32_t x, int32_t n, const Position& p) { s.sampler(fill, p.u, p.v, du, dv, n, out + (x - x0)); });
  if (s.colorMap) ApplyColorMap(s.colorMap, out, count);
}

void PaintBitmapSpan(RasterFill& fill, int32_t x0, int32_t x1, int32_t y) {
  Rasterizer& r = *fill.rasterizer;
  const BitmapFillState& s = fill.bits;
  if (s.copy) {
    uint8_t* row = r.CurrentRow();
    WalkSpan(
        fill, x0, x1, y,
        [&](int32_t x, const Position& p) {
          SpanPixel c = ClampedPixel(fill, p);
          r.WriteSpan(x, 1, y, &c);
        },
        [&](int32_t x, int32_t n, const Position& p) { s.copy(fill, row, x, n, y, p.u, p.v); });
    return;
  }
  PaintFromSource(SampleBitmapSpan, fill, x0, x1, y);
}

void ComposeBitmap(RasterFill& fill, SpanPixel* buffer, int32_t x0, int32_t count, int32_t y) {
  ComposeFromSource(SampleBitmapSpan, fill, buffer, x0, count, y);
}

SpanPixel BitmapPixel(const RasterFill& fill, int32_t x, int32_t y) {
  const BitmapFillState& s = fill.bits;
  Position p = PositionOf(fill, x, y);
  SpanPixel c;
  if (s.clipped) {
    c = ClampedPixel(fill, p);
  } else {
    p.u = FlooredRemainder(p.u, int64_t{s.width} << 16);
    p.v = FlooredRemainder(p.v, int64_t{s.height} << 16);
    s.sampler(fill, p.u, p.v, 0, 0, 1, &c);
  }
  return s.colorMap ? ApplyColorMap(s.colorMap, c) : c;
}

}  // namespace vimbo
