// The software blitter: scaling steps, mirroring, clipping and the three
// pixel modes, with the expected source pixels worked out from the stepping
// rules; a golden image of every mode.
#include <gtest/gtest.h>

#include <vector>

#include "GfxFixture.h"
#include "duvo/gfx/BlitSpans.h"

namespace {

using gfxtest::makeCanvas;
using gfxtest::rowOf;

// A source whose row y holds 1 + x + 10 * y.
std::unique_ptr<WinOffscreenCanvas> numbered(int w, int h) {
  auto c = makeCanvas(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c->Row(y)[x] = static_cast<uint8_t>(1 + x + 10 * y);
  return c;
}

TEST(Blit, HorizontalStepsAsTheAccumulatorsGive) {
  struct Case {
    int sw, dw, flags;
    std::vector<int> row;  // destination x = 10 .. 10 + dw - 1
  };
  const Case cases[] = {
      {5, 2, 0, {1, 3}},                  // shrink 2.5: step 2, remainder 1 -> source 0 and 2
      {2, 5, 0, {1, 1, 1, 2, 2}},         // stretch: pixel 0 three times, pixel 1 twice
      {4, 4, kMirrorHorizontal, {4, 3, 2, 1}},
      {7, 3, 0, {1, 3, 5}},               // step 2, remainder 1, accumulator 3: 0, 2, 4
      {3, 7, kMirrorHorizontal, {3, 3, 2, 2, 1, 1, 1}},
      // step 1, remainder 2, accumulator 4: it reaches 0 exactly at the second
      // pixel (the source jumps by 2 there), then again at the fourth: 0, 1, 3, 4
      {6, 4, 0, {1, 2, 4, 5}},
  };
  for (const Case& c : cases) {
    auto src = numbered(8, 1);
    auto dst = makeCanvas(24, 1);
    const xRect from(0, 0, static_cast<int16_t>(c.sw), 1), to(10, 0, static_cast<int16_t>(10 + c.dw), 1);
    dst->TransparentBlit(&to, src.get(), &from, nullptr, c.flags);
    EXPECT_EQ(rowOf(*dst, 0, 10, 10 + c.dw), c.row) << c.sw << " -> " << c.dw << " flags " << c.flags;
    EXPECT_EQ(gfxtest::pixel(*dst, 9, 0), 0);
    EXPECT_EQ(gfxtest::pixel(*dst, 10 + c.dw, 0), 0);
  }
}

TEST(Blit, ClippedSourceEdgeMovesTheDestinationByTheScale) {
  // 2x enlarging of an 8-pixel row whose left 3 pixels lie outside the clip.
  for (int flags : {0, kMirrorHorizontal}) {
    auto src = numbered(8, 1);
    auto dst = makeCanvas(40, 1);
    const xRect from(0, 0, 8, 1), to(10, 0, 26, 1), clip(3, 0, 8, 1);
    dst->TransparentBlit(&to, src.get(), &from, &clip, flags);
    std::vector<int> written;
    int first = -1, last = -1;
    for (int x = 0; x < 40; ++x)
      if (gfxtest::pixel(*dst, x, 0)) {
        if (first < 0) first = x;
        last = x;
      }
    if (flags == 0) {
      EXPECT_EQ(first, 16) << "left edge moved by 6";
      EXPECT_EQ(last, 25);
      EXPECT_EQ(gfxtest::pixel(*dst, 16, 0), 4);
    } else {
      EXPECT_EQ(first, 10);
      EXPECT_EQ(last, 19) << "right edge moved by -6";
      EXPECT_EQ(gfxtest::pixel(*dst, 19, 0), 4);
    }
  }
}

TEST(Blit, ModesAndTransparency) {
  auto src = makeCanvas(4, 1);
  const uint8_t pattern[4] = {0, 5, 0, 9};
  for (int x = 0; x < 4; ++x) src->Row(0)[x] = pattern[x];
  const xRect from(0, 0, 4, 1), to(0, 0, 4, 1);

  auto transparent = makeCanvas(4, 1, 200);
  transparent->TransparentBlit(&to, src.get(), &from, nullptr, 0);
  EXPECT_EQ(rowOf(*transparent, 0, 0, 4), (std::vector<int>{200, 5, 200, 9}));

  auto mask = makeCanvas(4, 1, 200);
  mask->MaskFillBlit(&to, src.get(), &from, nullptr, 7, 0);
  EXPECT_EQ(rowOf(*mask, 0, 0, 4), (std::vector<int>{200, 7, 200, 7}));

  // Blend: every source pixel, zero included, looks up table[s * 256 + d].
  std::vector<uint8_t> table(65536);
  for (int s = 0; s < 256; ++s)
    for (int d = 0; d < 256; ++d) table[static_cast<size_t>(s) * 256 + d] = static_cast<uint8_t>(s + d + 1);
  auto blend = makeCanvas(4, 1, 100);
  blend->Blit(&to, src.get(), &from, nullptr, 0, 0, table.data(), kBlitModeBlend);
  EXPECT_EQ(rowOf(*blend, 0, 0, 4), (std::vector<int>{101, 106, 101, 110}));

  // Without a table, or with an unknown mode, nothing is drawn.
  auto none = makeCanvas(4, 1, 100);
  none->Blit(&to, src.get(), &from, nullptr, 0, 0, nullptr, kBlitModeBlend);
  none->Blit(&to, src.get(), &from, nullptr, 0, 0, table.data(), 3);
  EXPECT_EQ(rowOf(*none, 0, 0, 4), (std::vector<int>{100, 100, 100, 100}));
}

// Plain transparent and mask rows are taken many pixels at a time: rows of
// every length around the steps, from either offset, put a pixel exactly
// where the source is not 0 and leave every other pixel, beside the row too.
TEST(Blit, PlainRowsPutExactlyTheSetPixelsAtEveryLength) {
  constexpr int kSrcWidth = 220, kBackground = 200, kMaskColour = 7;
  auto src = makeCanvas(kSrcWidth, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < kSrcWidth; ++x)
      src->Row(y)[x] = ((x / 5 + y) % 3 == 0 || x % 7 == 1) ? 0 : static_cast<uint8_t>(1 + (x * 13 + y) % 250);
  for (const bool mask : {false, true})
    for (const int width : {1, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 127, 128, 130, 200})
      for (const int srcX : {0, 3})
        for (const int destX : {0, 5}) {
          auto dst = makeCanvas(destX + width + 4, 2, kBackground);
          const xRect from(static_cast<int16_t>(srcX), 0, static_cast<int16_t>(srcX + width), 2);
          const xRect to(static_cast<int16_t>(destX), 0, static_cast<int16_t>(destX + width), 2);
          if (mask) dst->MaskFillBlit(&to, src.get(), &from, nullptr, kMaskColour, 0);
          else dst->TransparentBlit(&to, src.get(), &from, nullptr, 0);
          for (int y = 0; y < 2; ++y)
            for (int x = 0; x < destX + width + 4; ++x) {
              int expected = kBackground;
              if (x >= destX && x < destX + width) {
                const int s = src->Row(y)[x - destX + srcX];
                if (s != 0) expected = mask ? kMaskColour : s;
              }
              ASSERT_EQ(dst->Row(y)[x], expected) << (mask ? "mask" : "transparent") << " width " << width << " from "
                                                  << srcX << " to " << destX << ", pixel " << x << "," << y;
            }
        }
}

TEST(Blit, DegenerateAndOutsideRectanglesDoNothing) {
  auto src = numbered(8, 8);
  auto dst = makeCanvas(16, 16, 50);
  const xRect from(0, 0, 8, 8), empty(3, 3, 3, 9), outside(20, 20, 28, 28), negative(-30, -30, -22, -22);
  dst->TransparentBlit(&outside, src.get(), &from, nullptr, 0);
  dst->TransparentBlit(&negative, src.get(), &from, nullptr, 0);
  dst->TransparentBlit(&from, src.get(), &empty, nullptr, 0);
  dst->TransparentBlit(&empty, src.get(), &from, nullptr, 0);
  const xRect farSource(100, 100, 120, 120);
  dst->TransparentBlit(&from, src.get(), &farSource, nullptr, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(gfxtest::pixel(*dst, x, y), 50);
}

TEST(Blit, ClippingNeverReadsOutsideTheSource) {
  // Rounded clip amounts on both sides of a shrinking, mirrored blit: ASan
  // watches the reads; every written pixel is a source pixel.
  auto src = numbered(7, 7);
  auto dst = makeCanvas(9, 9);
  for (int flags = 0; flags < 4; ++flags)
    for (int d = 1; d <= 20; ++d) {
      const xRect from(-3, -2, 9, 11), to(-2, -1, static_cast<int16_t>(d - 2), static_cast<int16_t>(d + 1));
      dst->TransparentBlit(&to, src.get(), &from, nullptr, flags);
    }
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const int v = gfxtest::pixel(*dst, x, y);
      EXPECT_TRUE(v == 0 || (v % 10 >= 1 && v % 10 <= 7 && v / 10 <= 6)) << v;
    }
}

TEST(ScaledRows, EnlargingTwiceDrawsEachSourceRowIntoTwoRows) {
  auto dst = makeCanvas(8, 8);
  std::vector<uint8_t> row(4);
  xScaledRowState state;
  const xRect to(0, 0, 4, 8);
  int16_t n = dst->BeginScaledRows(&to, &dst->Bounds(), 4, 4, 0, row.data(), &state);
  EXPECT_EQ(n, 1);
  int source = 0, drawCalls = 0;
  while (n > 0) {
    source += n - 1;
    for (int x = 0; x < 4; ++x) row[static_cast<size_t>(x)] = static_cast<uint8_t>(10 * (source + 1) + x);
    ++source;
    n = dst->DrawScaledRow(&state);
    ++drawCalls;
  }
  EXPECT_EQ(drawCalls, 5) << "four rows, then -1";
  for (int y = 0; y < 8; ++y) EXPECT_EQ(gfxtest::pixel(*dst, 0, y), 10 * (y / 2 + 1)) << y;

  // A clipped top starts further down the source: rows 0-3 of an 8-row
  // destination of a 4-row source lie above the clip -> source row 2 first.
  auto clipped = makeCanvas(8, 8);
  const xRect clip(0, 4, 8, 8);
  EXPECT_EQ(clipped->BeginScaledRows(&to, &clip, 4, 4, 0, row.data(), &state), 3);
  EXPECT_EQ(clipped->BeginScaledRows(&to, &clip, 0, 4, 0, row.data(), &state), 0) << "zero-size source";
  const xRect away(20, 20, 24, 28);
  EXPECT_EQ(clipped->BeginScaledRows(&away, nullptr, 4, 4, 0, row.data(), &state), 0);
}

TEST(BlitGolden, EveryModeScaledAndMirrored) {
  // A 12 x 8 source with a transparent hole, drawn in the three modes, each
  // plain, shrunk, stretched and mirrored both ways.
  auto src = makeCanvas(12, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      src->Row(y)[x] = (x >= 4 && x < 8 && y >= 2 && y < 6) ? 0 : static_cast<uint8_t>(10 + 17 * x + 3 * y);
  auto dst = makeCanvas(120, 72, 236);
  std::vector<uint8_t> table(65536);
  for (int s = 0; s < 256; ++s)
    for (int d = 0; d < 256; ++d) table[static_cast<size_t>(s) * 256 + d] = static_cast<uint8_t>(s ? s ^ 0x40 : d);
  const xRect from(0, 0, 12, 8);
  const int modes[3] = {kBlitModeMask, kBlitModeBlend, kBlitModeTransparent};
  const xRect sizes[4] = {xRect(0, 0, 12, 8), xRect(0, 0, 7, 5), xRect(0, 0, 22, 14), xRect(0, 0, 12, 8)};
  for (int m = 0; m < 3; ++m)
    for (int s = 0; s < 4; ++s) {
      xRect to = sizes[s];
      to = xRect(static_cast<int16_t>(4 + 28 * s), static_cast<int16_t>(4 + 24 * m),
                 static_cast<int16_t>(4 + 28 * s + to.Width()), static_cast<int16_t>(4 + 24 * m + to.Height()));
      dst->Blit(&to, src.get(), &from, nullptr, 249, s == 3 ? 3 : (s == 2 ? 1 : 0), table.data(), modes[m]);
    }
  gfxtest::expectGolden("blit-modes", *dst);
}

}  // namespace
