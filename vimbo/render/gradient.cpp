#include "vimbo/render/gradient.h"

#include <algorithm>

#include "vimbo/core/fixed_matrix.h"
#include "vimbo/core/fixed_point.h"
#include "vimbo/render/color_math.h"
#include "vimbo/render/rasterizer.h"

namespace vimbo {
namespace {

struct SquaresTable {
  uint16_t entries[258];
  SquaresTable() {
    for (int i = 0; i < 258; ++i) entries[i] = i * i >= 65536 ? 0xFFFF : static_cast<uint16_t>(i * i);
  }
};

uint32_t Channel(PackedColor c, int shift) { return (c >> shift) & 0xFF; }

void ColoursOf(const RasterFill& fill, int32_t x0, int32_t count, int32_t y, SpanPixel* out) {
  int32_t indices[kSpanBufferPixels];
  GradientSpanIndices(fill, x0, count, y, indices);
  for (int32_t i = 0; i < count; ++i) out[i] = FrameColorToSpanPixel(fill.ramp[indices[i]]);
}

uint32_t PremultipliedEntry(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (a == 0) {
    r = g = b = 0;
  } else if (a < 255) {
    r = (r * (a + 1)) >> 8;
    g = (g * (a + 1)) >> 8;
    b = (b * (a + 1)) >> 8;
  }
  return a << 24 | r << 16 | g << 8 | b;
}

bool RatiosRise(const GradientPoint* points, int count) {
  for (int i = 1; i < count; ++i)
    if (points[i].ratio <= points[i - 1].ratio) return false;
  return true;
}

// Entries `from` to `to` between (lowerRatio, lower) and (upperRatio, upper):
// each channel is (lower * d + upper * e) / (d + e), d and e the entry's
// distances to the two ratios. The sum moves by upper - lower from one entry
// to the next; divided as a multiply by the span's rounded-up reciprocal,
// exact for sums below 2^24.
void RampSegment(int from, int to, int lowerRatio, int upperRatio, PackedColor lower, PackedColor upper,
                 uint32_t* ramp) {
  const int32_t span = upperRatio - lowerRatio;
  if (span <= 0) {
    for (int i = from; i <= to; ++i)
      ramp[i] = PremultipliedEntry(Channel(lower, 0), Channel(lower, 8), Channel(lower, 16), Channel(lower, 24));
    return;
  }
  const uint64_t reciprocal = ((uint64_t{1} << 32) + static_cast<uint64_t>(span) - 1) / static_cast<uint64_t>(span);
  uint32_t sum[4];
  int32_t step[4];
  for (int k = 0; k < 4; ++k) {
    uint32_t lo = Channel(lower, 8 * k), hi = Channel(upper, 8 * k);
    sum[k] = lo * static_cast<uint32_t>(upperRatio - from) + hi * static_cast<uint32_t>(from - lowerRatio);
    step[k] = static_cast<int32_t>(hi) - static_cast<int32_t>(lo);
  }
  for (int i = from; i <= to; ++i) {
    uint32_t c[4];
    for (int k = 0; k < 4; ++k) {
      c[k] = static_cast<uint32_t>((sum[k] * reciprocal) >> 32);
      sum[k] += static_cast<uint32_t>(step[k]);
    }
    ramp[i] = PremultipliedEntry(c[0], c[1], c[2], c[3]);
  }
}

}  // namespace

const uint16_t* GradientSquares() {
  static const SquaresTable table;
  return table.entries;
}

void BuildGradientRamp(const GradientPoint* points, int count, uint32_t* ramp) {
  // No points at all: a ramp of transparent black, which draws nothing.
  if (count <= 0) {
    std::fill(ramp, ramp + kRampEntries, 0u);
    return;
  }
  if (RatiosRise(points, count)) {
    // Each entry lies in one segment: the first colour up to the first
    // ratio, each pair of points in turn, the last colour after the last.
    RampSegment(0, points[0].ratio, 0, points[0].ratio, points[0].color, points[0].color, ramp);
    for (int n = 1; n < count; ++n)
      RampSegment(points[n - 1].ratio + 1, points[n].ratio, points[n - 1].ratio, points[n].ratio, points[n - 1].color,
                  points[n].color, ramp);
    const GradientPoint& last = points[count - 1];
    RampSegment(last.ratio + 1, kRampEntries - 1, last.ratio, 256, last.color, last.color, ramp);
    return;
  }
  // Ratios that repeat or fall: entry by entry, one point passed at a time.
  // Each segment divides by its span as a multiply by the span's rounded-up
  // reciprocal: exact while sum x span stays below 2^32 (the error is under
  // 1 / span), so for every sum of in-order ratios (spans up to 256).
  constexpr uint32_t kExactBelow = 1u << 24;
  int32_t span = -1;
  uint64_t reciprocal = 0;
  int next = 0;
  int lowerRatio = 0, upperRatio = points[0].ratio;
  PackedColor lower = points[0].color, upper = points[0].color;
  for (int i = 0; i < kRampEntries; ++i) {
    if (i > upperRatio) {
      lowerRatio = upperRatio;
      lower = upper;
      ++next;
      if (next < count) {
        upperRatio = points[next].ratio;
        upper = points[next].color;
      } else {
        upperRatio = 256;
      }
    }
    int32_t d = upperRatio - i, e = i - lowerRatio;
    if (d + e != span) {
      span = d + e;
      reciprocal = span > 0 ? ((uint64_t{1} << 32) + static_cast<uint64_t>(span) - 1) / static_cast<uint64_t>(span) : 0;
    }
    uint32_t c[4];
    for (int k = 0; k < 4; ++k) {
      uint32_t lo = Channel(lower, 8 * k), hi = Channel(upper, 8 * k);
      uint32_t sum = lo * d + hi * e;
      if (span <= 0) c[k] = lo;
      else if (sum < kExactBelow) c[k] = static_cast<uint32_t>((sum * reciprocal) >> 32);
      else c[k] = sum / static_cast<uint32_t>(span);  // ratios out of order wrap the sum
    }
    ramp[i] = PremultipliedEntry(c[0], c[1], c[2], c[3]);
  }
}

int32_t LinearGradientIndex(int32_t gx) {
  if (gx < -0x400000) return 0;
  if (gx >= 0x408000) return 256;
  return (gx >> 15) + 128;
}

int32_t RadialGradientIndex(int32_t gx, int32_t gy) {
  int32_t length = VectorLength({gx, gy});
  if (length >= 0x404000) return 256;
  return length < 0 ? 0 : length >> 14;
}

void GradientSpanIndices(const RasterFill& fill, int32_t x0, int32_t count, int32_t y, int32_t* indices) {
  const FixedMatrix& m = fill.sampling;
  FixedPoint start = MatrixTransformPoint(m, {WrapMul(x0, 256), WrapMul(y, 256)});
  // 64-bit positions: a hostile matrix may step far outside 32 bits along a span.
  int64_t gx = start.x, gy = start.y;
  int64_t stepX = m.a >> 8, stepY = m.b >> 8;
  auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (fill.style != kStyleRadial) {
    for (int32_t i = 0; i < count; ++i, gx += stepX) indices[i] = LinearGradientIndex(clamp32(gx));
    return;
  }
  const uint16_t* squares = GradientSquares();
  int32_t previous = RadialGradientIndex(clamp32(gx), clamp32(gy));
  int32_t change = 0;
  indices[0] = previous;
  for (int32_t i = 1; i < count; ++i) {
    gx += stepX;
    gy += stepY;
    int32_t d = std::clamp(previous + change, 0, 256);
    int64_t u = clamp32(gx) >> 14, v = clamp32(gy) >> 14;
    int64_t g = u * u + v * v;
    while (d > 0 && g < squares[d]) --d;
    while (d <= 255 && squares[d + 1] < g) ++d;
    change = d - previous;
    previous = d;
    indices[i] = d;
  }
}

void PaintGradientSpan(RasterFill& fill, int32_t x0, int32_t x1, int32_t y) { PaintFromSource(ColoursOf, fill, x0, x1, y); }

SpanPixel GradientPixel(const RasterFill& fill, int32_t x, int32_t y) {
  FixedPoint p = MatrixTransformPoint(fill.sampling, {WrapMul(x, 256), WrapMul(y, 256)});
  int32_t index = fill.style == kStyleRadial ? RadialGradientIndex(p.x, p.y) : LinearGradientIndex(p.x);
  return FrameColorToSpanPixel(fill.ramp[index]);
}

void ComposeGradient(RasterFill& fill, SpanPixel* buffer, int32_t x0, int32_t count, int32_t y) {
  ComposeFromSource(ColoursOf, fill, buffer, x0, count, y);
}

}  // namespace vimbo
