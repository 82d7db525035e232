// Colour transforms and gradient ramps against values worked out by hand
// from their integer rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/vimbo_render/raster_harness.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/render/color_math.h"
#include "vimbo/render/gradient.h"

namespace vimbo::test {
namespace {

ColorXform Xform(int16_t mul, int16_t add, int16_t alphaMul = 256, int16_t alphaAdd = 0) {
  ColorXform x;
  x.redMul = x.greenMul = x.blueMul = mul;
  x.redAdd = x.greenAdd = x.blueAdd = add;
  x.alphaMul = alphaMul;
  x.alphaAdd = alphaAdd;
  x.flags = CxformFlags(x);
  return x;
}

TEST(ColorMath, TransformsLimitAndConcatenate) {
  struct Case {
    ColorXform x;
    SplitColor in, out;
  };
  const Case cases[] = {
      // alpha * 128 >> 8: 255 -> 127; the channels stay until premultiplied.
      {Xform(256, 0, 128), {10, 20, 200, 255}, {10, 20, 200, 127}},
      // Adders beyond the range are limited: 200 + 300 -> 255, 200 - 300 -> 0.
      {Xform(256, 300), {200, 200, 200, 255}, {255, 255, 255, 255}},
      {Xform(256, -300), {200, 200, 200, 255}, {0, 0, 0, 255}},
      // 100 * 384 >> 8 = 150, plus 7.
      {Xform(384, 7), {100, 100, 100, 255}, {157, 157, 157, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyCxform(c.x, c.in), c.out);
  // Alpha 127 premultiplied: (127 + 1) * 200 >> 8 = 100, half the channel.
  EXPECT_EQ(Premultiply(ApplyCxform(Xform(256, 0, 128), {10, 20, 200, 255})).red, 100);
  EXPECT_TRUE(CxformCanLowerAlpha(Xform(256, 0, 128)));
  EXPECT_TRUE(CxformCanLowerAlpha(Xform(256, 0, 256, -1)));
  EXPECT_FALSE(CxformCanLowerAlpha(Xform(128, 0)));
  // Outer after inner: mul = 128 * 512 >> 8 = 256, add = 10 + (128 * 20 >> 8) = 20.
  ColorXform both = ConcatCxform(Xform(128, 10), Xform(512, 20));
  EXPECT_EQ(both.redMul, 256);
  EXPECT_EQ(both.redAdd, 20);
  EXPECT_EQ(ConcatCxform(Xform(128, 10), ColorXform{}), Xform(128, 10));
  EXPECT_EQ(ConcatCxform(ColorXform{}, Xform(512, 20)), Xform(512, 20));
  // Products beyond 16 bits are limited, not wrapped.
  EXPECT_EQ(ConcatCxform(Xform(32767, 0), Xform(32767, 0)).redMul, 32767);
}

TEST(GradientRamp, ControlPointsToEntries) {
  uint32_t ramp[kRampEntries];
  // One point: one flat colour (red 0x11, green 0x22, blue 0x33).
  GradientPoint one[] = {{40, PackColor(0x11, 0x22, 0x33)}};
  BuildGradientRamp(one, 1, ramp);
  for (int i : {0, 40, 200, 256}) EXPECT_EQ(ramp[i], 0xFF112233u) << i;
  // Two points with one ratio: a hard step (the entry just after it still the first colour).
  GradientPoint step[] = {{100, PackColor(255, 0, 0)}, {100, PackColor(0, 0, 255)}};
  BuildGradientRamp(step, 2, ramp);
  EXPECT_EQ(ramp[100], 0xFFFF0000u);
  EXPECT_EQ(ramp[101], 0xFFFF0000u);
  EXPECT_EQ(ramp[102], 0xFF0000FFu);
  // Between points: (lower * d + upper * e) / (d + e), then premultiplied:
  // at 64 of 0..128, alpha (255 * 64 + 0 * 64) / 128 = 127, red 200 * 128 >> 8 = 100.
  GradientPoint fade[] = {{0, PackColor(200, 0, 0, 255)}, {128, PackColor(200, 0, 0, 0)}};
  BuildGradientRamp(fade, 2, ramp);
  EXPECT_EQ(ramp[64], 127u << 24 | 100u << 16);
  EXPECT_EQ(ramp[200], 0u);  // alpha 0 is black with alpha 0
  // No points: nothing to draw.
  BuildGradientRamp(nullptr, 0, ramp);
  EXPECT_EQ(ramp[128], 0u);
}

TEST(GradientRamp, EveryEntryOfRisingRatiosIsTheWeightedMeanOfItsTwoPoints) {
  // Random gradients of one to eight points with rising ratios (0 and 255
  // among them), every entry against (lower * d + upper * e) / (d + e),
  // premultiplied, with the first colour before the first ratio and the
  // last after the last.
  uint32_t seed = 47;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int trial = 0; trial < 300; ++trial) {
    GradientPoint points[kMaxGradientPoints];
    const int count = 1 + static_cast<int>(next() % kMaxGradientPoints);
    std::vector<int> ratios;
    while (static_cast<int>(ratios.size()) < count) {
      int r = trial % 3 == 0 && ratios.empty() ? 0 : trial % 3 == 1 && ratios.empty() ? 255 : int(next() % 256);
      if (std::find(ratios.begin(), ratios.end(), r) == ratios.end()) ratios.push_back(r);
    }
    std::sort(ratios.begin(), ratios.end());
    for (int i = 0; i < count; ++i) {
      uint32_t alpha = next() % 3 == 0 ? 255 : next() % 256;
      points[i] = {static_cast<uint8_t>(ratios[i]), PackColor(next() & 0xFF, next() & 0xFF, next() & 0xFF, alpha)};
    }
    uint32_t ramp[kRampEntries];
    BuildGradientRamp(points, count, ramp);
    for (int i = 0; i < kRampEntries; ++i) {
      int upper = 0;
      while (upper < count && points[upper].ratio < i) ++upper;
      const GradientPoint& lo = points[upper == 0 ? 0 : upper - 1];
      const GradientPoint& hi = points[upper == count ? count - 1 : upper];
      int lowerRatio = upper == 0 ? 0 : lo.ratio, upperRatio = upper == count ? 256 : hi.ratio;
      uint32_t c[4];
      for (int k = 0; k < 4; ++k) {
        uint32_t a = (lo.color >> (8 * k)) & 0xFF, b = (hi.color >> (8 * k)) & 0xFF;
        int d = upperRatio - i, e = i - lowerRatio;
        c[k] = d + e == 0 ? a : (a * d + b * e) / (d + e);
      }
      uint32_t alpha = c[3];
      for (int k = 0; k < 3; ++k) c[k] = alpha == 0 ? 0 : alpha == 255 ? c[k] : c[k] * (alpha + 1) >> 8;
      ASSERT_EQ(ramp[i], alpha << 24 | c[0] << 16 | c[1] << 8 | c[2]) << "trial " << trial << " entry " << i;
    }
  }
}

TEST(GradientRamp, LinearIndexSpansTheGradientSquare) {
  // Gradient space in 1/256 twips: -16384 twips is entry 0, +16384 entry 256.
  struct Case {
    int32_t gx;
    int32_t index;
  };
  for (Case c : {Case{-0x400001, 0}, Case{-0x400000, 0}, Case{0, 128}, Case{0x3FFFFF, 255}, Case{0x400000, 256},
                 Case{0x7FFFFFFF, 256}})
    EXPECT_EQ(LinearGradientIndex(c.gx), c.index) << c.gx;
  EXPECT_EQ(RadialGradientIndex(0x400000, 0), 256);
  EXPECT_EQ(RadialGradientIndex(0x200000, 0), 128);
}

TEST(GradientRamp, WithoutARampBlockAFillPaintsItsFirstColour) {
  RasterHarness h(10, 4);
  h.Begin();
  RasterFill* warm = h.Solid(0, 1);
  h.Add(h.Polygon({{0, 0}, {10, 0}, {10, 4}, {0, 4}}, warm), {warm});
  h.Paint();  // the pools have their first chunks now
  h.raster.BeginPaint();
  RasterFill* gradient = h.Solid(0, 2);
  gradient->kind = kFillGradient;
  gradient->style = kStyleLinear;
  gradient->pointCount = 2;
  gradient->points[0] = {0, PackColor(0, 0xAA, 0)};
  gradient->points[1] = {255, PackColor(0, 0, 0xAA)};
  SetPlayerAllocFailAfter(0);
  h.Add(h.Polygon({{0, 0}, {10, 0}, {10, 4}, {0, 4}}, gradient), {gradient});
  h.Paint();
  SetPlayerAllocFailAfter(-1);
  EXPECT_EQ(h.Count(0x00AA00), 40);
}

TEST(GradientRamp, AReleasedRampServesOnlyAFillWithTheSamePoints) {
  RasterHarness h(10, 4);
  h.Begin();
  auto gradient = [&](uint32_t blue, uint32_t green = 0xAA) {
    RasterFill* f = h.Solid(0, 1);
    f->kind = kFillGradient;
    f->style = kStyleLinear;
    f->pointCount = 2;
    f->points[0] = {0, PackColor(0, green, 0)};
    f->points[1] = {255, PackColor(0, 0, blue)};
    h.raster.PrepareFill(*f);
    return f;
  };
  auto expected = [](const RasterFill& f) {
    std::vector<uint32_t> ramp(kRampEntries);
    BuildGradientRamp(f.points, f.pointCount, ramp.data());
    return ramp;
  };
  auto rampOf = [](const RasterFill& f) { return std::vector<uint32_t>(f.ramp, f.ramp + kRampEntries); };
  RasterFill* first = gradient(0xAA);
  const uint32_t* firstRamp = first->ramp;
  h.raster.ReleaseFill(*first);
  // Other points (a thousand, so some share the kept ramp's slot): their own ramps.
  std::vector<RasterFill*> others;
  for (uint32_t green = 0; green < 4; ++green)
    for (uint32_t blue = 0; blue < 250; ++blue) {
      others.push_back(gradient(blue, green));
      ASSERT_EQ(rampOf(*others.back()), expected(*others.back())) << green << " " << blue;
    }
  // The same points: the kept ramp, once; a second such fill builds its own.
  RasterFill* again = gradient(0xAA);
  RasterFill* twin = gradient(0xAA);
  EXPECT_EQ(again->ramp, firstRamp);
  EXPECT_NE(twin->ramp, firstRamp);
  EXPECT_EQ(rampOf(*again), expected(*again));
  EXPECT_EQ(rampOf(*twin), expected(*twin));
  for (RasterFill* f : others) h.raster.ReleaseFill(*f);
  for (RasterFill* f : {again, twin}) h.raster.ReleaseFill(*f);
}

}  // namespace
}  // namespace vimbo::test
