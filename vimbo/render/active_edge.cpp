#include "vimbo/render/active_edge.h"

#include "vimbo/core/fixed_scalar.h"

namespace vimbo {
namespace {

int32_t Round16(int64_t v) { return static_cast<int32_t>((v + 0x8000) >> 16); }

// FixedMul and FixedDiv with their rounding, on 64-bit operands. Operands of
// a row's step fit 64-bit arithmetic, which gives the same results as the
// 128-bit forms at a fraction of their cost (a 128-bit division is a library
// call); only a hostile piece's huge steps take those.
int64_t Mul16(int64_t a, int64_t b) {
  int64_t p64;
  if (!__builtin_mul_overflow(a, b, &p64)) return (p64 >> 16) + ((p64 >> 15) & 1);
  __int128 p = static_cast<__int128>(a) * b;
  return static_cast<int64_t>((p >> 16) + ((p >> 15) & 1));
}
int64_t Div16(int64_t a, int64_t b) {
  if (b == 0) return a >= 0 ? INT32_MAX : INT32_MIN;
  bool negative = (a < 0) != (b < 0);
  int64_t magnitude = a < 0 ? -a : a;
  int64_t d = b < 0 ? -b : b;
  if (magnitude < (int64_t{1} << 37) && d < (int64_t{1} << 53)) {
    // Both fit a double exactly, whose division is several times quicker
    // than an integer one; its quotient is off by at most one, which the
    // remainder corrects.
    int64_t n = magnitude << 16;
    int64_t q = static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
    int64_t r = n - q * d;
    if (r < 0) {
      --q;
      r += d;
    } else if (r >= d) {
      ++q;
      r -= d;
    }
    if (r >= d - r) ++q;  // 2r >= d without overflow
    return negative ? -q : q;
  }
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

}  // namespace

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

void ActiveEdgeState::StepTo(int32_t y) {
  if (isLine) {
    x16 += slope;
    x = Round16(x16);
    return;
  }
  StepCurve(y);
}

void ActiveEdgeState::StepCurve(int32_t y) {
  const int64_t target = static_cast<int64_t>(y) << 16;
  // The steps on locals, stored once: the fields would be written back at
  // every step.
  int64_t px = x16, py = y16, pdx = dx, pdy = dy;
  int32_t left = count;
  int64_t xs = px, ys = py;
  bool stepped = false;
  while (py < target && left >= 0) {
    xs = px;
    ys = py;
    py += pdy >> 8;
    pdy += ddy;
    px += pdx >> 8;
    pdx += ddx;
    --left;
    stepped = true;
  }
  x16 = px;
  y16 = py;
  dx = pdx;
  dy = pdy;
  count = left;
  // Back to the row by linear interpolation over the step that crossed it:
  // the point after it lies up to half a row beyond, which would move every
  // curve's crossings along its path.
  if (!stepped || py == ys) {
    x = Round16(px);
    return;
  }
  x = Round16(px + Div16(Mul16(target - py, px - xs), py - ys));
}

}  // namespace vimbo
