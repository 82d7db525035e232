// Anti-aliased coverage on plain memory: 4 x 4 samples per pixel, edge
// coordinates in quarter pixels. Expected colours come from the covered
// fraction of each pixel: white * (1 - c) + colour * c, within one unit.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vimbo_render/raster_harness.h"
#include "vimbo/core/player_memory.h"

namespace vimbo::test {
namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The colour a pixel shows when `coverage` of it holds `rgb` over white.
uint32_t Covered(uint32_t rgb, double coverage) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    double c = ((rgb >> shift) & 0xFF) * coverage + 255 * (1 - coverage);
    out |= uint32_t(std::lround(c)) << shift;
  }
  return out;
}

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 1) {
  for (int shift : {16, 8, 0}) {
    int d = std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF));
    if (d > tolerance)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
  }
  return ::testing::AssertionSuccess();
}

TEST(Coverage, PartialPixelsTakeTheirCoveredFraction) {
  struct Case {
    int32_t x0, x1;  // quarter pixels, rows 0 to 8 (two whole pixel rows)
    int32_t pixel;
    double coverage;
  };
  const Case cases[] = {
      {8, 24, 1, 0.0},   // a vertical edge on a pixel boundary leaves the pixel before it untouched
      {8, 24, 2, 1.0},   // and the pixel after it whole
      {8, 24, 6, 0.0},
      {0, 10, 2, 0.5},   // half covered: red at half over white is pink
      {0, 9, 2, 0.25},   // a quarter
      {5, 7, 1, 0.5},    // both edges inside one pixel
  };
  for (const Case& c : cases) {
    RasterHarness h(10, 3);
    h.Begin(true);
    RasterFill* red = h.Solid(kRed, 1);
    h.Add(h.Polygon({{c.x0, 0}, {c.x1, 0}, {c.x1, 8}, {c.x0, 8}}, red), {red});
    h.Paint();
    for (int32_t y : {0, 1}) EXPECT_TRUE(Near(h.At(c.pixel, y), Covered(kRed, c.coverage))) << c.x0 << ".." << c.x1;
    EXPECT_EQ(h.At(c.pixel, 2), kWhite);
  }
}

TEST(Coverage, AVerticalEdgeOnAPixelBoundaryMakesNoPartialPixels) {
  RasterHarness h(12, 4);
  h.Begin(true);
  RasterFill* red = h.Solid(kRed, 1);
  h.Add(h.Polygon({{8, 0}, {32, 0}, {32, 16}, {8, 16}}, red), {red});
  h.Paint();
  EXPECT_EQ(h.Count(kRed), 6 * 4);
  EXPECT_EQ(h.Count(kWhite), 12 * 4 - 6 * 4);
}

TEST(Coverage, APixelTouchedByTwoFillsSumsBoth) {
  RasterHarness h(8, 2);
  h.Begin(true);
  RasterFill* red = h.Solid(kRed, 1);
  RasterFill* blue = h.Solid(kBlue, 2);
  h.Add(h.Polygon({{0, 0}, {10, 0}, {10, 8}, {0, 8}}, red), {red});
  h.Add(h.Polygon({{10, 0}, {20, 0}, {20, 8}, {10, 8}}, blue), {blue});
  h.Paint();
  // Pixel 2: half red, half blue, nothing of the white below.
  EXPECT_TRUE(Near(h.At(2, 0), 0x800080));
  EXPECT_EQ(h.At(1, 0), kRed);
  EXPECT_EQ(h.At(3, 0), kBlue);
}

TEST(Coverage, AFillOnTwoOfFourSubRowsHalfCoversWholePixels) {
  RasterHarness h(10, 2);
  h.Begin(true);
  RasterFill* red = h.Solid(kRed, 1);
  h.Add(h.Polygon({{0, 0}, {40, 0}, {40, 2}, {0, 2}}, red), {red});
  h.Paint();
  for (int32_t x = 0; x < 10; ++x) EXPECT_TRUE(Near(h.At(x, 0), Covered(kRed, 0.5))) << x;
  EXPECT_EQ(h.CountInRow(1, kWhite), 10);
}

TEST(Coverage, ASlopedEdgeShadesItsPixelsByArea) {
  // A triangle with a 45-degree edge: each pixel the edge crosses diagonally
  // is covered by about half (4 x 4 samples: 6 to 10 of 16).
  RasterHarness h(8, 8);
  h.Begin(true);
  RasterFill* red = h.Solid(kRed, 1);
  h.Add(h.Polygon({{0, 0}, {32, 32}, {0, 32}}, red), {red});
  h.Paint();
  for (int32_t i = 1; i < 7; ++i) {
    int green = h.Channel(i, i, 8);
    EXPECT_GE(green, 255 * 6 / 16 - 1) << i;
    EXPECT_LE(green, 255 * 10 / 16 + 1) << i;
    EXPECT_EQ(h.At(i - 1, i), kRed);
    EXPECT_EQ(h.At(i + 1, i), kWhite);
  }
}

TEST(Coverage, ThirteenVisibleFillsKeepTheElevenHighestAndTheLastReached) {
  // A pixel half covered by a stack of 13 transparent fills over an opaque
  // one: a sub-row holds 12 fills, so the twelfth slot ends with the last
  // fill reached, the opaque bottom, and the two transparent fills just
  // above it are left out.
  RasterHarness h(4, 1);
  h.Begin(true);
  std::vector<RasterFill*> stack;
  RasterFill* bottom = h.Solid(0x00FF00, 1);
  h.Add(h.Polygon({{0, 0}, {2, 0}, {2, 4}, {0, 4}}, bottom), {bottom});
  for (int i = 0; i < 13; ++i) {
    // The two lowest transparent fills are strongly blue; the rest faint red.
    RasterFill* f = i < 2 ? h.Solid(kBlue, 2 + i, 200) : h.Solid(kRed, 2 + i, 20);
    h.Add(h.Polygon({{0, 0}, {2, 0}, {2, 4}, {0, 4}}, f), {f});
    stack.push_back(f);
  }
  h.Paint();
  // The kept stack: green, then eleven faint reds over it, at half coverage over white.
  double r = 0, g = 255, b = 0;
  for (int i = 0; i < 11; ++i) {
    double a = 20 / 255.0;
    r = r * (1 - a) + 255 * a;
    g = g * (1 - a);
    b = b * (1 - a);
  }
  uint32_t kept = uint32_t(std::lround(r)) << 16 | uint32_t(std::lround(g)) << 8 | uint32_t(std::lround(b));
  EXPECT_TRUE(Near(h.At(0, 0), Covered(kept, 0.5), 4));
  EXPECT_LT(h.Channel(0, 0, 0), 160);  // the blue fills did not show
}

TEST(Coverage, BlocksThatCannotBeHadLeaveRowsUndrawnAndNothingBroken) {
  RasterHarness h(16, 8);
  RasterFill* red = h.Solid(kRed, 1);
  RasterEdge* box = h.Polygon({{2, 2}, {50, 2}, {50, 30}, {2, 30}}, red);
  h.Begin(true);
  h.Add(box, {red});
  SetPlayerAllocFailAfter(0);  // no active edges, no coverage runs
  h.Paint();
  SetPlayerAllocFailAfter(-1);
  EXPECT_TRUE(h.GuardsIntact());
  EXPECT_EQ(h.Count(kWhite), 16 * 8);
}

}  // namespace
}  // namespace vimbo::test
