// Preparing a fill's colour source for the attached format, and the solid
// fills' painters. Gradient painters are in gradient.cpp.
#include <algorithm>
#include <new>

#include "vimbo/render/bitmap_fill.h"
#include "vimbo/render/color_math.h"
#include "vimbo/render/gradient.h"
#include "vimbo/render/rasterizer.h"

namespace vimbo {
namespace {

void PaintSolid(RasterFill& fill, int32_t x0, int32_t x1, int32_t y) {
  Rasterizer& r = *fill.rasterizer;
  r.Ops().fillSolid(r.Context(), r.CurrentRow(), x0, x1, y, fill);
}

// The same colour through the span buffer and the format's writer (dithered).
void PaintSolidThroughBuffer(RasterFill& fill, int32_t x0, int32_t x1, int32_t y) {
  Rasterizer& r = *fill.rasterizer;
  SpanPixel buffer[kSpanBufferPixels];
  // The colour is the same in each piece, so the buffer is filled once, to the length of the
  // longest piece, and written repeatedly. The range stops before x1.
  FillBuffer(buffer, std::min(kSpanBufferPixels, x1 - x0), ToSpanPixel(fill.color));
  for (int32_t x = x0; x < x1; x += kSpanBufferPixels) r.WriteSpan(x, std::min(kSpanBufferPixels, x1 - x), y, buffer);
}

// An opaque colour overwrites the buffer, while a transparent one is blended over what the buffer
// already holds. Position is ignored because the colour is the same everywhere.
void ComposeSolid(RasterFill& fill, SpanPixel* buffer, int32_t, int32_t count, int32_t) {
  if (!fill.transparent) FillBuffer(buffer, count, ToSpanPixel(fill.color));
  else BlendColorOverBuffer(buffer, count, ToSpanPixel(fill.color));
}

// Red sits in the low byte and alpha in the high one: 0x80FF4020 gives red 0x20, green 0x40, blue
// 0xFF, alpha 0x80. The channels are not premultiplied here, so the caller does that.
SplitColor SplitFromMovieColor(PackedColor c) {
  SplitColor s;
  s.red = c & 0xFF;
  s.green = (c >> 8) & 0xFF;
  s.blue = (c >> 16) & 0xFF;
  s.alpha = c >> 24;
  return s;
}

// The fill's colour and transparency must be set before the call, because makePattern runs on the
// finished fill. Overwriting the kind means a gradient or bitmap that fell back here stays solid
// on later preparations, unless its kind is set again.
void PrepareSolid(Rasterizer& r, RasterFill& fill, bool throughBuffer) {
  fill.kind = kFillSolid;
  fill.painter = throughBuffer ? PaintSolidThroughBuffer : PaintSolid;
  fill.composer = ComposeSolid;
  fill.pixelColor = nullptr;
  r.Ops().makePattern(r.Context(), fill);
}

}  // namespace

// Compares the painter rather than the kind, since solids that go through the span buffer have the
// same kind but must answer false.
bool PaintsFormatSolid(const RasterFill& fill) { return fill.painter == PaintSolid; }

void PaintFromSource(SpanSource source, RasterFill& fill, int32_t x0, int32_t x1, int32_t y) {
  Rasterizer& r = *fill.rasterizer;
  SpanPixel buffer[kSpanBufferPixels];
  // The source is given the absolute x of each piece, so colours continue without a seam where one
  // buffer ends and the next begins.
  for (int32_t x = x0; x < x1; x += kSpanBufferPixels) {
    int32_t n = std::min(kSpanBufferPixels, x1 - x);
    source(fill, x, n, y, buffer);
    r.WriteSpan(x, n, y, buffer);
  }
}

void ComposeFromSource(SpanSource source, RasterFill& fill, SpanPixel* buffer, int32_t x0, int32_t count, int32_t y) {
  // An opaque source can write straight into the caller's buffer. Otherwise the colours need a
  // buffer of their own to be blended from, and count must then not exceed kSpanBufferPixels.
  if (!fill.transparent) {
    source(fill, x0, count, y, buffer);
    return;
  }
  SpanPixel colours[kSpanBufferPixels];
  source(fill, x0, count, y, colours);
  BlendBufferOverBuffer(buffer, colours, count);
}

void Rasterizer::PrepareFill(RasterFill& fill) {
  // A prepared fill is left alone, so changes to its points or colour take effect only after
  // ReleaseFill has cleared the flag.
  if (!ops_ || fill.prepared) return;
  fill.rasterizer = this;
  fill.pixelKey = 0x80008000;
  switch (fill.kind) {
    case kFillClip:
      fill.painter = nullptr;
      fill.composer = nullptr;
      break;
    case kFillGradient: {
      // A ramp kept from a released fill with the same points, or a new one.
      uint32_t* ramp = TakeKeptRamp(fill);
      if (!ramp) {
        ramp = static_cast<uint32_t*>(rampPool_.Alloc());
        if (!ramp) {
          // No ramp: the fill paints as its first colour.
          fill.color = fill.pointCount > 0 ? Premultiply(SplitFromMovieColor(fill.points[0].color)) : SplitColor{};
          fill.transparent = fill.color.alpha < 255;
          PrepareSolid(*this, fill, false);
          break;
        }
        BuildGradientRamp(fill.points, fill.pointCount, ramp);
      }
      fill.ramp = ramp;
      // The ramp of a fill without points is all transparent black, so the fill has to blend
      // instead of overwriting what lies below.
      if (fill.pointCount == 0) fill.transparent = 1;
      fill.painter = PaintGradientSpan;
      fill.composer = ComposeGradient;
      fill.pixelColor = GradientPixel;
      break;
    }
    case kFillBitmap: {
      void* map = fill.cxform.flags ? colorMapPool_.Alloc() : nullptr;
      if (!PrepareBitmapFill(*this, fill, static_cast<uint8_t*>(map))) {
        // The map was taken from the pool before the outcome was known, so a failed preparation
        // has to give it back here.
        if (map) colorMapPool_.Free(map);
        // No pixels to sample: the fill shows its fallback colour.
        fill.transparent = fill.color.alpha < 255;
        PrepareSolid(*this, fill, true);
      }
      break;
    }
    default:
      PrepareSolid(*this, fill, false);
      break;
  }
  fill.prepared = 1;
}

namespace {

uint32_t PointsHash(const GradientPoint* points, int count) {
  // Seeding with the count separates lists of different length. The final fold brings high bits
  // into the low ones before the caller reduces the hash to a slot number.
  uint32_t h = 2166136261u ^ static_cast<uint32_t>(count);  // FNV-1a
  for (int i = 0; i < count; ++i) {
    h = (h ^ points[i].ratio) * 16777619u;
    h = (h ^ points[i].color) * 16777619u;
  }
  return h ^ h >> 16;
}

bool SamePoints(const GradientPoint* a, const GradientPoint* b, int count) {
  for (int i = 0; i < count; ++i)
    if (a[i].ratio != b[i].ratio || a[i].color != b[i].color) return false;
  return true;
}

}  // namespace

// A ramp may stand in either of two neighbouring slots, so two gradients
// whose hashes meet do not keep pushing each other out.
uint32_t* Rasterizer::TakeKeptRamp(const RasterFill& fill) {
  // The range check comes before hashing, which reads pointCount entries of the points.
  if (fill.pointCount < 0 || fill.pointCount > kMaxGradientPoints) return nullptr;
  const uint32_t at = PointsHash(fill.points, fill.pointCount) % kKeptRamps;
  // Flipping the lowest bit pairs the slots, so 6 goes with 7 and 7 with 6. The partner stays
  // inside the table only while kKeptRamps is even.
  for (uint32_t k : {at, at ^ 1}) {
    KeptRamp& slot = keptRamps_[k];
    if (!slot.ramp || slot.pointCount != fill.pointCount || !SamePoints(slot.points, fill.points, fill.pointCount))
      continue;
    uint32_t* ramp = slot.ramp;
    // Emptying the slot hands the ramp over to the fill, so a ramp has one owner at a time. A
    // second fill with equal points builds its own.
    slot.ramp = nullptr;
    return ramp;
  }
  return nullptr;
}

void Rasterizer::KeepRamp(RasterFill& fill) {
  if (fill.pointCount < 0 || fill.pointCount > kMaxGradientPoints) {
    rampPool_.Free(fill.ramp);
  } else {
    const uint32_t at = PointsHash(fill.points, fill.pointCount) % kKeptRamps;
    // The hashed slot is used unless it is occupied and its partner is free. With both occupied,
    // the ramp in the hashed slot is freed and replaced.
    KeptRamp& slot = keptRamps_[keptRamps_[at].ramp && !keptRamps_[at ^ 1].ramp ? at ^ 1 : at];
    if (slot.ramp) rampPool_.Free(slot.ramp);
    slot.ramp = fill.ramp;
    slot.pointCount = fill.pointCount;
    // The slot keeps its own copy of the points, so later lookups do not depend on the released
    // fill.
    std::copy(fill.points, fill.points + fill.pointCount, slot.points);
  }
  fill.ramp = nullptr;
}

void Rasterizer::FreeKeptRamps() {
  for (KeptRamp& slot : keptRamps_) {
    rampPool_.Free(slot.ramp);
    slot.ramp = nullptr;
  }
}

// The ramp goes to the kept slots for reuse, while the colour map goes straight back to its pool.
// Both pointers end up null, so a repeated release frees nothing twice.
void Rasterizer::ReleaseFill(RasterFill& fill) {
  if (fill.ramp) KeepRamp(fill);
  if (fill.bits.colorMap) {
    colorMapPool_.Free(fill.bits.colorMap);
    fill.bits.colorMap = nullptr;
  }
  fill.prepared = 0;
}

}  // namespace vimbo
