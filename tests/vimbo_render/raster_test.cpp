// The rasterizer, edge builder and stroker on plain memory: crossing rules,
// stacking, clipping, curve splitting and far clipping, strips and dots,
// and the bounds a hostile shape runs into.
#include <gtest/gtest.h>

#include "tests/vimbo_render/raster_harness.h"
#include "vimbo/core/fixed_curve.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/render/edge_stroker.h"

namespace vimbo::test {
namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

TEST(Rasterizer, EdgesCoverRowsY0ToY1MinusOneAndHorizontalEdgesNothing) {
  RasterHarness h(20, 20);
  h.Begin();
  RasterFill* red = h.Solid(kRed, 1);
  RasterFill* blue = h.Solid(kBlue, 2);
  // Two rectangles stacked at y = 5: they share no row.
  h.Add(h.Polygon({{2, 0}, {12, 0}, {12, 5}, {2, 5}}, red), {red});
  h.Add(h.Polygon({{2, 5}, {12, 5}, {12, 9}, {2, 9}}, blue), {blue});
  h.Paint();
  EXPECT_EQ(h.CountInRow(4, kRed), 10);
  EXPECT_EQ(h.CountInRow(5, kBlue), 10);
  EXPECT_EQ(h.CountInRow(5, kRed), 0);
  EXPECT_EQ(h.CountInRow(9, kBlue), 0);
  EXPECT_EQ(h.At(12, 2), RasterHarness::kClear);  // x1 is outside
}

TEST(Rasterizer, RulesAndStacking) {
  RasterHarness h(30, 10);
  h.Begin();
  RasterFill* red = h.Solid(kRed, 1);
  RasterFill* blue = h.Solid(kBlue, 2);
  // Rule 0 with the same fill on both sides toggles it twice: no boundary.
  RasterEdge* same = h.Edges({CurveFromLine({5, 0}, {5, 10})}, red, red, kRuleTwoSided);
  RasterEdge* box = h.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, red);
  for (RasterEdge* e = box; e; e = e->next)
    if (!e->next) {
      e->next = same;
      break;
    }
  h.Add(box, {red});
  // An opaque blue box above hides the red one where they overlap.
  h.Add(h.Polygon({{8, 0}, {20, 0}, {20, 10}, {8, 10}}, blue), {blue});
  h.Paint();
  EXPECT_EQ(h.CountInRow(3, kRed), 8);
  EXPECT_EQ(h.CountInRow(3, kBlue), 12);
  // Non-zero winding: two nested contours the same way round fill the inner one too.
  RasterHarness w(20, 20);
  w.Begin();
  RasterFill* green = w.Solid(kGreen, 1);
  RasterEdge* outer = w.Polygon({{0, 0}, {16, 0}, {16, 16}, {0, 16}}, green, kRuleWinding);
  RasterEdge* inner = w.Polygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}}, green, kRuleWinding);
  for (RasterEdge* e = outer; e; e = e->next)
    if (!e->next) {
      e->next = inner;
      break;
    }
  w.Add(outer, {green});
  w.Paint();
  EXPECT_EQ(w.CountInRow(8, kGreen), 16);
}

TEST(Rasterizer, AClipFillOnlyLetsItsClippedFillsShowInsideIt) {
  RasterHarness h(30, 10);
  h.Begin();
  RasterFill* clip = h.Solid(0, 0);
  clip->kind = kFillClip;
  clip->transparent = 1;
  RasterFill* red = h.Solid(kRed, 1);
  h.Add(h.Polygon({{0, 0}, {30, 0}, {30, 10}, {0, 10}}, red), {red}, clip);
  h.Add(h.Polygon({{10, 0}, {20, 0}, {20, 10}, {10, 10}}, clip), {clip}, ClipChainEnd());
  h.Paint();
  EXPECT_EQ(h.CountInRow(5, kRed), 10);
  EXPECT_EQ(h.At(9, 5), RasterHarness::kClear);
  EXPECT_EQ(h.At(10, 5), kRed);
}

TEST(Rasterizer, TransparentFillsBlendWithTwoFiftySixMinusAlpha) {
  RasterHarness h(10, 4);
  h.Begin();
  RasterFill* blue = h.Solid(kBlue, 1);
  RasterFill* red = h.Solid(kRed, 2, 128);  // premultiplied: 129 * 255 >> 8 = 128
  h.Add(h.Polygon({{0, 0}, {10, 0}, {10, 4}, {0, 4}}, blue), {blue});
  h.Add(h.Polygon({{0, 0}, {10, 0}, {10, 4}, {0, 4}}, red), {red});
  h.Paint();
  // blue: 255 * (256 - 128) >> 8 = 127; red: 0 * 128 >> 8 + 128.
  EXPECT_EQ(h.At(3, 1), 0x80007Fu);
}

TEST(Rasterizer, FillsEnteringAndLeavingUnderAnOpaqueFillShowOnlyWhereNothingHidesThem) {
  // Bottom to top: blue [0, 36); green [5, 15) and [26, 32); one object with
  // red [10, 20) and cyan [18, 24) of the same style number (red, listed
  // first, stays above where they meet); a half-transparent red [0, 36)
  // over all. Green and blue leave under an opaque fill, red leaves with
  // cyan under it, and after cyan the second green shows over blue again.
  for (bool antialias : {false, true}) {
    SCOPED_TRACE(antialias ? "anti-aliased" : "aliased");
    const int32_t u = antialias ? 4 : 1;
    RasterHarness h(40, 4);
    h.Begin(antialias);
    auto boxes = [&](std::vector<std::pair<int32_t, RasterFill*>> sides) {
      RasterEdge* first = nullptr;
      RasterEdge** tail = &first;
      for (size_t i = 0; i + 1 < sides.size(); i += 2) {
        int32_t x0 = sides[i].first * u, x1 = sides[i + 1].first * u;
        *tail = h.Polygon({{x0, 0}, {x1, 0}, {x1, 4 * u}, {x0, 4 * u}}, sides[i].second);
        while (*tail) tail = &(*tail)->next;
      }
      return first;
    };
    RasterFill* blue = h.Solid(kBlue, 1);
    RasterFill* green = h.Solid(kGreen, 1);
    RasterFill* red = h.Solid(kRed, 1);
    RasterFill* cyan = h.Solid(0x00FFFF, 1);
    RasterFill* veil = h.Solid(kRed, 1, 128);
    h.Add(boxes({{0, blue}, {36, blue}}), {blue});
    h.Add(boxes({{5, green}, {15, green}, {26, green}, {32, green}}), {green});
    h.Add(boxes({{10, red}, {20, red}, {18, cyan}, {24, cyan}}), {red, cyan});
    h.Add(boxes({{0, veil}, {36, veil}}), {veil});
    h.Paint();
    // Under the veil a channel keeps 128/256 of itself, red gains 128.
    constexpr uint32_t kVeiledBlue = 0x80007F, kVeiledGreen = 0x807F00, kVeiledCyan = 0x807F7F;
    struct Run {
      int32_t x0, x1;
      uint32_t rgb;
    };
    for (Run r : {Run{0, 5, kVeiledBlue}, Run{5, 10, kVeiledGreen}, Run{10, 20, 0xFF0000}, Run{20, 24, kVeiledCyan},
                  Run{24, 26, kVeiledBlue}, Run{26, 32, kVeiledGreen}, Run{32, 36, kVeiledBlue},
                  Run{36, 40, RasterHarness::kClear}})
      for (int32_t x = r.x0; x < r.x1; ++x) EXPECT_EQ(h.At(x, 2), r.rgb) << "x " << x;
  }
}

TEST(Rasterizer, AFillEntersAtItsStackingPlaceWhenAFillHasComeBetweenSinceTheRowAbove) {
  // Bottom to top: green [5, 20) on rows 0 to 3, yellow [0, 30) from row 1,
  // red [0, 10) on every row. On row 0 green enters right under red; from
  // row 1 yellow stands between them, so where red ends yellow shows, not green.
  for (bool antialias : {false, true}) {
    SCOPED_TRACE(antialias ? "anti-aliased" : "aliased");
    const int32_t u = antialias ? 4 : 1;
    RasterHarness h(32, 4);
    h.Begin(antialias);
    auto box = [&](int32_t x0, int32_t x1, int32_t y0, RasterFill* fill) {
      return h.Polygon({{x0 * u, y0 * u}, {x1 * u, y0 * u}, {x1 * u, 4 * u}, {x0 * u, 4 * u}}, fill);
    };
    RasterFill* green = h.Solid(kGreen, 1);
    RasterFill* yellow = h.Solid(0xFFFF00, 1);
    RasterFill* red = h.Solid(kRed, 1);
    h.Add(box(5, 20, 0, green), {green});
    h.Add(box(0, 30, 1, yellow), {yellow});
    h.Add(box(0, 10, 0, red), {red});
    h.Paint();
    for (int32_t x = 0; x < 32; ++x) {
      const uint32_t first = x < 10 ? 0xFF0000 : x < 20 ? 0x00FF00 : RasterHarness::kClear;
      const uint32_t below = x < 10 ? 0xFF0000 : x < 30 ? 0xFFFF00 : RasterHarness::kClear;
      EXPECT_EQ(h.At(x, 0), first) << "x " << x;
      for (int32_t y = 1; y < 4; ++y) EXPECT_EQ(h.At(x, y), below) << "x " << x << " y " << y;
    }
  }
}

TEST(EdgeBuilder, CurvesNearTheirAnchorsStayWholeFartherOnesSplit) {
  struct Case {
    int32_t controlY;
    int edges;
  };
  for (Case c : {Case{-2, 1}, Case{-3, 2}, Case{5, 1}}) {
    RasterHarness h(10, 10);
    RasterFill* red = h.Solid(kRed, 1);
    RasterEdge* e = h.Edges({CurveFromPoints({0, 0}, {5, c.controlY}, {10, 8})}, red, nullptr, kRuleOneSided);
    int n = 0;
    for (; e; e = e->next) ++n;
    EXPECT_EQ(n, c.edges) << c.controlY;
  }
}

TEST(EdgeBuilder, FarPiecesAreClippedBoundedAndClamped) {
  // A shape reaching far left still fills the rows to the right of its far piece.
  RasterHarness h(40, 10);
  h.Begin();
  RasterFill* red = h.Solid(kRed, 1);
  h.Add(h.Edges({CurveFromLine({-100000, 0}, {20, 0}), CurveFromLine({20, 0}, {20, 10}),
                 CurveFromLine({20, 10}, {-100000, 10}), CurveFromLine({-100000, 10}, {-100000, 0})},
                red, nullptr, kRuleOneSided, true),
        {red});
  h.Paint();
  EXPECT_EQ(h.CountInRow(5, kRed), 20);
  // A curve whose control lies a billion units away: a bounded number of
  // edges, every one inside the 16-bit range.
  RasterHarness g(40, 10);
  RasterFill* blue = g.Solid(kBlue, 1);
  RasterEdge* e = g.Edges({CurveFromPoints({0, 0}, {1000000000, 5}, {30, 10})}, blue, nullptr, kRuleOneSided, true);
  EXPECT_LE(g.EdgesMade(), 2 * (EdgeBuilder::kMaxFarSplits + 1));
  for (; e; e = e->next) {
    EXPECT_GE(e->x0, -32000);
    EXPECT_LE(e->cx, 32000);
  }
}

TEST(Rasterizer, ABucketTableThatCannotGrowDrawsNothing) {
  RasterHarness h(20, 20);
  RasterFill* red = h.Solid(kRed, 1);
  RasterEdge* box = h.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, red);
  SetPlayerAllocFailAfter(0);
  h.Begin();
  h.Add(box, {red});
  h.Paint();
  SetPlayerAllocFailAfter(-1);
  EXPECT_EQ(h.Count(kRed), 0);
}

TEST(Rasterizer, SpansNeverWritePastTheRow) {
  RasterHarness h(16, 8);
  h.Begin();
  RasterFill* red = h.Solid(kRed, 1);
  RasterFill* blue = h.Solid(kBlue, 2, 100);
  h.Add(h.Polygon({{-50, -3}, {300, -3}, {300, 40}, {-50, 40}}, red), {red});
  h.Add(h.Polygon({{-50, -3}, {300, -3}, {300, 40}, {-50, 40}}, blue), {blue});
  h.Paint();
  EXPECT_TRUE(h.GuardsIntact());
  EXPECT_EQ(h.Count(RasterHarness::kClear), 0);
}

// Strips along the minor axis and dots, as the stroker makes them.
struct StrokeRun : RasterHarness {
  StrokeRun() : RasterHarness(20, 12) {
    Begin();
    fill = Solid(kBlue, 1);
  }
  void Stroke(int32_t width, const std::vector<CurveSegment>& segments) {
    RasterEdge* list = nullptr;
    EdgeStroker stroker(*this, &list);
    stroker.BeginStroke(width, fill);
    for (const auto& s : segments) stroker.AddSegment(s);
    stroker.EndStroke();
    Add(list, {fill});
    Paint();
  }
  RasterFill* fill;
};

TEST(EdgeStroker, ThinStripsAndDots) {
  // A horizontal 1-unit line from (0, 5) to (10, 5) fills row 5 from x = 0 to 9.
  StrokeRun one;
  one.Stroke(1, {CurveFromLine({0, 5}, {10, 5})});
  EXPECT_EQ(one.CountInRow(5, kBlue), 10);
  EXPECT_EQ(one.Count(kBlue), 10);
  EXPECT_EQ(one.At(0, 5), kBlue);
  // A 2-unit line is centred on the path; a 3-unit one has its extra unit on the right of travel.
  StrokeRun two;
  two.Stroke(2, {CurveFromLine({0, 5}, {10, 5})});
  EXPECT_EQ(two.CountInRow(4, kBlue) + two.CountInRow(5, kBlue), 20);
  StrokeRun three;
  three.Stroke(3, {CurveFromLine({0, 5}, {10, 5})});
  EXPECT_EQ(three.CountInRow(4, kBlue) + three.CountInRow(5, kBlue) + three.CountInRow(6, kBlue), 30);
  EXPECT_EQ(three.CountInRow(6, kBlue), 10);  // travelling right, its right is below
  // Width 0 is drawn at the minimum width.
  StrokeRun zero;
  zero.Stroke(0, {CurveFromLine({2, 2}, {2, 9})});
  EXPECT_EQ(zero.Count(kBlue), 7);
  // A path of one point draws a square dot of the line's width.
  StrokeRun dot;
  dot.Stroke(3, {CurveFromLine({6, 6}, {6, 6})});
  EXPECT_EQ(dot.Count(kBlue), 9);
}

// Anti-aliased (quarter-pixel units): every line is at least a pixel wide,
// and a straight axis-parallel line of 1, 2 or 3 pixels longer than 3 pixels
// lands on the pixel grid (odd widths centred on a pixel, 2 pixels on a
// pixel edge); a shorter one stays where it is.
TEST(EdgeStroker, AntialiasedLinesHaveAMinimumWidthAndLongOnesSnapToPixels) {
  struct Case {
    int32_t width;      // quarter pixels
    bool vertical;
    int32_t at, length;  // the line's x (or y) and length, quarter pixels
    std::vector<int> whole;    // pixel columns (rows) covered wholly
    std::vector<int> partial;  // pixel columns (rows) covered in part
    std::vector<int> clear;    // and untouched
  };
  const Case cases[] = {
      {1, true, 42, 40, {10}, {}, {9, 11}},            // drawn 4 wide, on pixel column 10
      {0, true, 42, 40, {10}, {}, {9, 11}},
      {4, true, 41, 40, {10}, {}, {9, 11}},            // longer than 12: moved to 42
      {4, true, 41, 13, {10}, {}, {9, 11}},
      {4, true, 41, 12, {}, {9, 10}, {11}},            // 12 or less: left at 41, over two columns
      {8, true, 41, 40, {9, 10}, {}, {8, 11}},         // 2 pixels: onto the edge at 40
      {12, true, 45, 40, {10, 11, 12}, {}, {9, 13}},   // 3 pixels: centred on column 11
      {6, true, 43, 40, {10}, {11}, {9}},              // other widths are not moved
      {4, false, 21, 40, {5}, {}, {4, 6}},             // a horizontal line: onto row 5's centre
      {4, false, 21, 13, {5}, {}, {4, 6}},
      {4, false, 21, 12, {}, {4, 5}, {6}},
  };
  for (const Case& c : cases) {
    StrokeRun run;
    run.Begin(true);
    run.fill = run.Solid(kBlue, 1);
    RasterEdge* list = nullptr;
    EdgeStroker stroker(run, &list);
    stroker.antialias = true;
    stroker.BeginStroke(c.width, run.fill);
    // The line runs through the middle of the bench, clear of its edges.
    const int32_t from = c.vertical ? 24 : 16;
    FixedPoint a = c.vertical ? FixedPoint{c.at, from} : FixedPoint{from, c.at};
    FixedPoint b = c.vertical ? FixedPoint{c.at, from + c.length} : FixedPoint{from + c.length, c.at};
    stroker.AddSegment(CurveFromLine(a, b));
    stroker.EndStroke();
    run.Add(list, {run.fill});
    run.Paint();
    // A pixel across the line's middle, in the column (row) named.
    const int32_t middle = (from + c.length / 2) / 4;
    auto at = [&](int k) { return c.vertical ? run.At(k, middle) : run.At(middle, k); };
    for (int k : c.whole) EXPECT_EQ(at(k), kBlue) << "width " << c.width << " at " << c.at << " length " << c.length << ": " << k;
    for (int k : c.partial) {
      EXPECT_NE(at(k), kBlue) << "width " << c.width << " at " << c.at << " length " << c.length << ": " << k;
      EXPECT_NE(at(k), RasterHarness::kClear & 0xFFFFFF) << "width " << c.width << " at " << c.at << ": " << k;
    }
    for (int k : c.clear) EXPECT_EQ(at(k), RasterHarness::kClear & 0xFFFFFF) << "width " << c.width << " at " << c.at << ": " << k;
  }
}

}  // namespace
}  // namespace vimbo::test
