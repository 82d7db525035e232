// A curve's x on a row: the point where its last step crosses the row,
// interpolated over that step and rounded as exact arithmetic rounds it. The
// expected values are worked out here in 128-bit integers; the stepper takes
// a quicker way through floating point for all but huge steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "vimbo/render/active_edge.h"

namespace vimbo {
namespace {

// Rounds p / 2^16 half up (the 16.16 multiply's rule).
__int128 RoundShift16(__int128 p) { return (p >> 16) + ((p >> 15) & 1); }

// n * 2^16 / d for d > 0, rounded half away from zero.
__int128 RoundQuotient16(__int128 n, __int128 d) {
  __int128 magnitude = n < 0 ? -n : n;
  __int128 q = (magnitude << 16) / d;
  if (2 * ((magnitude << 16) % d) >= d) ++q;
  return n < 0 ? -q : q;
}

// One step of (stepX, stepY) from y crosses row `row`: the crossing's x
// from the step's end, in 16.16.
__int128 CrossingOffset(int64_t y, int64_t stepX, int64_t stepY, int32_t row) {
  __int128 py = __int128{y} + stepY;
  return RoundQuotient16(RoundShift16(((__int128{row} << 16) - py) * stepX), stepY);
}

// The crossing's x rounded to a whole unit.
int32_t ExpectedX(int64_t x, int64_t y, int64_t stepX, int64_t stepY, int32_t row) {
  return static_cast<int32_t>((__int128{x} + stepX + CrossingOffset(y, stepX, stepY, row) + 0x8000) >> 16);
}

// A curve state that takes exactly one step of (stepX, stepY) to reach `row`.
ActiveEdgeState OneStep(int64_t x, int64_t y, int64_t stepX, int64_t stepY) {
  ActiveEdgeState s;
  s.isLine = false;
  s.x16 = x;
  s.y16 = y;
  s.dx = stepX * 256;  // a step adds the difference over 256
  s.dy = stepY * 256;
  s.count = 4;
  s.lastRow = INT32_MAX;
  return s;
}

TEST(ActiveEdge, CurveCrossingsRoundAsExactArithmetic) {
  std::mt19937_64 random(47);
  // Step heights and widths from a few units to past where the quick way
  // hands over to the integer one (2^34), widths of either sign.
  const struct {
    int heightBits, widthBits;
  } ranges[] = {{4, 8}, {10, 20}, {17, 24}, {24, 30}, {30, 36}, {34, 38}, {36, 40}};
  for (const auto& range : ranges) {
    for (int i = 0; i < 20000; ++i) {
      int64_t stepY = 1 + static_cast<int64_t>(random() % (uint64_t{1} << range.heightBits));
      int64_t stepX = static_cast<int64_t>(random() % (uint64_t{1} << range.widthBits)) -
                      (int64_t{1} << (range.widthBits - 1));
      int32_t row = static_cast<int32_t>(random() % 2000) - 1000;
      // The step starts short of the row by some part of its height.
      int64_t y = (int64_t{row} << 16) - 1 - static_cast<int64_t>(random() % static_cast<uint64_t>(stepY));
      // The start puts the crossing on a unit's rounding boundary or just
      // short of it, so an offset one off in either direction moves x.
      int64_t boundary = (static_cast<int64_t>(random() % 4000) - 2000) * 65536 - 0x8000;
      int64_t x = boundary - stepX - static_cast<int64_t>(CrossingOffset(y, stepX, stepY, row)) -
                  static_cast<int64_t>(random() % 2);
      ActiveEdgeState s = OneStep(x, y, stepX, stepY);
      s.StepTo(row);
      ASSERT_EQ(s.x, ExpectedX(x, y, stepX, stepY, row))
          << "from (" << x << ", " << y << ") by (" << stepX << ", " << stepY << ") to row " << row;
    }
  }
}

TEST(ActiveEdge, CurveCrossingsOnExactHalvesRoundAwayFromZero) {
  // A step 2^17 high whose row lies an odd number of units short of its end,
  // with a width of an odd number of whole units: the crossing is an exact
  // half of 1/65536 from the step's end, in either direction.
  const int32_t row = 10;
  const int64_t stepY = int64_t{1} << 17;
  for (int64_t units : {1, -1, 3, -3, 255, -32767}) {
    for (int64_t into : {0, 2, 1000, 131070}) {
      for (int64_t x : {int64_t{0}, int64_t{0x7FFF}, int64_t{0x8000}, int64_t{-0x8001}}) {
        const int64_t y = (int64_t{row} << 16) - 1 - into;
        ActiveEdgeState s = OneStep(x, y, units << 16, stepY);
        s.StepTo(row);
        EXPECT_EQ(s.x, ExpectedX(x, y, units << 16, stepY, row)) << units << " units, " << into << " in, from " << x;
      }
    }
  }
}

// The stepper as plainly written: one forward-difference step at a time
// until the row is reached or the steps run out, then back to the row over
// the last step, in 128-bit integers.
struct PlainCurveStepper {
  __int128 px, py, pdx, pdy, ddx, ddy;
  int32_t left;

  explicit PlainCurveStepper(const ActiveEdgeState& s)
      : px(s.x16), py(s.y16), pdx(s.dx), pdy(s.dy), ddx(s.ddx), ddy(s.ddy), left(s.count) {}

  int32_t StepTo(int32_t row) {
    const __int128 target = __int128{row} << 16;
    const int32_t first = left;
    while (py < target && left >= 0) {
      py += pdy >> 8;
      pdy += ddy;
      px += pdx >> 8;
      pdx += ddx;
      --left;
    }
    const __int128 ys = py - ((pdy - ddy) >> 8);
    if (left == first || py == ys) return static_cast<int32_t>((px + 0x8000) >> 16);
    const __int128 xs = px - ((pdx - ddx) >> 8);
    const __int128 product = RoundShift16((target - py) * (px - xs));
    const __int128 rise = py - ys;
    const __int128 offset = rise > 0 ? RoundQuotient16(product, rise) : -RoundQuotient16(product, -rise);
    return static_cast<int32_t>((px + offset + 0x8000) >> 16);
  }
};

TEST(ActiveEdge, CurvesTakeAsManyStepsPerRowAsThePlainStepper) {
  // Curves from one row to 256 high, with controls anywhere between their
  // ends: from a step every few rows (steep) to dozens a row (nearly flat).
  std::mt19937 random(4747);
  for (int i = 0; i < 3000; ++i) {
    RasterEdge e;
    e.y0 = static_cast<int16_t>(static_cast<int>(random() % 2000) - 1000);
    e.y1 = static_cast<int16_t>(e.y0 + 1 + static_cast<int>(random() % 256));
    e.cy = static_cast<int16_t>(e.y0 + static_cast<int>(random() % static_cast<uint32_t>(e.y1 - e.y0 + 1)));
    e.x0 = static_cast<int16_t>(static_cast<int>(random() % 4000) - 2000);
    e.cx = static_cast<int16_t>(e.x0 + static_cast<int>(random() % 1001) - 500);
    e.x1 = static_cast<int16_t>(e.cx + static_cast<int>(random() % 1001) - 500);
    e.isLine = 0;
    ActiveEdgeState s;
    s.SetUp(e, e.y0);
    PlainCurveStepper plain(s);
    for (int32_t row = e.y0 + 1; row < e.y1; ++row) {
      s.StepTo(row);
      ASSERT_EQ(s.x, plain.StepTo(row)) << "edge " << i << " (" << e.x0 << ", " << e.y0 << ") (" << e.cx << ", "
                                        << e.cy << ") (" << e.x1 << ", " << e.y1 << ") at row " << row;
      ASSERT_EQ(s.count, plain.left) << "edge " << i << " at row " << row;
    }
  }
}

}  // namespace
}  // namespace vimbo
