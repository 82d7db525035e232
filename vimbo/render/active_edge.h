#pragma once
// An edge crossing the current row: its x on that row, stepped row by row
// (lines by their slope, curves by forward differences). Internal to the rasterizer.

#include <cstdint>

#include "vimbo/render/raster_types.h"

namespace vimbo {

struct ActiveEdgeState {
  int32_t x = 0;        // x on the current row, rounded to raster units
  int32_t lastRow = 0;  // y1: the edge covers rows up to lastRow - 1
  int32_t count = 0;
  bool isLine = false;
  // 16.16 positions and differences, in 64 bits: a hostile piece may be wide.
  int64_t x16 = 0, y16 = 0;
  int64_t slope = 0;
  int64_t dx = 0, ddx = 0, dy = 0, ddy = 0;

  // Sets the edge up at row y (its first row, or the clip's first row below it).
  void SetUp(const RasterEdge& edge, int32_t y);
  // Moves to row y (the next row). Inline: it runs for every edge on every row.
  void StepTo(int32_t y) {
    if (isLine) {
      x16 += slope;
      x = Round16(x16);
      return;
    }
    StepCurve(y);
  }

 private:
  void StepCurve(int32_t y);
  static int32_t Round16(int64_t v) { return static_cast<int32_t>((v + 0x8000) >> 16); }
  // FixedMul and FixedDiv with their rounding, on 64-bit operands. Operands
  // of a row's step fit 64-bit arithmetic, which gives the same results as
  // the 128-bit forms at a fraction of their cost (a 128-bit division is a
  // library call); only a hostile piece's huge steps take the wide forms.
  static int64_t Mul16(int64_t a, int64_t b) {
    int64_t p64;
    if (!__builtin_mul_overflow(a, b, &p64)) return (p64 >> 16) + ((p64 >> 15) & 1);
    return WideMul16(a, b);
  }
  static int64_t Div16(int64_t a, int64_t b);
  static int64_t WideMul16(int64_t a, int64_t b);
  static int64_t WideDiv16(int64_t magnitude, int64_t d, bool negative);
};

inline int64_t ActiveEdgeState::Div16(int64_t a, int64_t b) {
  if (b == 0) return a >= 0 ? INT32_MAX : INT32_MIN;
  bool negative = (a < 0) != (b < 0);
  int64_t magnitude = a < 0 ? -a : a;
  int64_t d = b < 0 ? -b : b;
  if ((magnitude | d) >= (int64_t{1} << 34)) return WideDiv16(magnitude, d, negative);
  // Both fit a double exactly, whose division is several times quicker than
  // an integer one. The quotient v = n / d lies at least 1/2d from any half
  // that it is not exactly on; below 2^50 for n and 2^34 for d, the double's
  // quotient and the half added to it err by less than that together, so
  // the truncated sum is v rounded half away from zero, as the integer form.
  int64_t n = magnitude << 16;
  int64_t q = static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d) + 0.5);
  return negative ? -q : q;
}

inline void ActiveEdgeState::StepCurve(int32_t y) {
  const int64_t target = static_cast<int64_t>(y) << 16;
  // The steps on locals, stored once: the fields would be written back at
  // every step.
  int64_t px = x16, py = y16, pdx = dx, pdy = dy;
  const int32_t first = count;
  int32_t left = first;
  // Two steps a turn, the second taken or not by a mask: a row takes one
  // step or two on most of a curve, and the loop's exit then comes after the
  // same turn either way instead of a varying one that is mispredicted.
  while (py < target && left >= 0) {
    py += pdy >> 8;
    pdy += ddy;
    px += pdx >> 8;
    pdx += ddx;
    --left;
    const int64_t take = -static_cast<int64_t>((py < target) & (left >= 0));
    py += (pdy >> 8) & take;
    pdy += ddy & take;
    px += (pdx >> 8) & take;
    pdx += ddx & take;
    left += static_cast<int32_t>(take);
  }
  x16 = px;
  y16 = py;
  dx = pdx;
  dy = pdy;
  count = left;
  // Back to the row by linear interpolation over the step that crossed it
  // (its start is the last step taken back): the point after it lies up to
  // half a row beyond, which would move every curve's crossings along its path.
  const int64_t ys = py - ((pdy - ddy) >> 8);
  if (left == first || py == ys) {
    x = Round16(px);
    return;
  }
  const int64_t xs = px - ((pdx - ddx) >> 8);
  x = Round16(px + Div16(Mul16(target - py, px - xs), py - ys));
}

}  // namespace vimbo
