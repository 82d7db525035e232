#include "vimbo/render/active_edge.h"

#include "vimbo/core/fixed_scalar.h"

namespace vimbo {

int64_t ActiveEdgeState::WideMul16(int64_t a, int64_t b) {
  __int128 p = static_cast<__int128>(a) * b;
  return static_cast<int64_t>((p >> 16) + ((p >> 15) & 1));
}

int64_t ActiveEdgeState::WideDiv16(int64_t magnitude, int64_t d, bool negative) {
  if (magnitude < (int64_t{1} << 47)) {
    int64_t n = magnitude << 16;
    int64_t q = n / d, r = n % d;
    if (r >= d - r) ++q;
    return negative ? -q : q;
  }
  __int128 n = static_cast<__int128>(magnitude) << 16;
  __int128 q = n / d;
  if (2 * (n % d) >= d) ++q;
  return static_cast<int64_t>(negative ? -q : q);
}

void ActiveEdgeState::SetUp(const RasterEdge& e, int32_t y) {
  lastRow = e.y1;
  isLine = e.isLine;
  int32_t height = e.y1 - e.y0;
  if (isLine) {
    slope = (static_cast<int64_t>(e.x1 - e.x0) << 16) / height;
    x16 = static_cast<int64_t>(e.x0) << 16;
    if (y > e.y0) x16 += (y - e.y0) * slope;
    x = Round16(x16);
    return;
  }
  int32_t n = 2 * height;
  int32_t h = (1 << 24) / n;
  int64_t q = FixedMulShift(h, h, 24);
  // The first forward difference of B(t) = p0 + 2t(c - p0) + t^2 a over a
  // step of 1/n is 2(c - p0)/n + a/n^2: without the a/n^2 every step falls
  // short by it and the curve drifts a t / n off its path.
  int64_t ax = int64_t{e.x0} + e.x1 - 2 * int64_t{e.cx}, ay = int64_t{e.y0} + e.y1 - 2 * int64_t{e.cy};
  dx = 2 * int64_t{e.cx - e.x0} * h + ax * q;
  ddx = 2 * ax * q;
  dy = 2 * int64_t{e.cy - e.y0} * h + ay * q;
  ddy = 2 * ay * q;
  x16 = static_cast<int64_t>(e.x0) << 16;
  y16 = static_cast<int64_t>(e.y0) << 16;
  count = n;
  x = e.x0;
  if (y > e.y0) StepCurve(y);
}

}  // namespace vimbo
