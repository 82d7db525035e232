/*
 * Pins down the rounding, the empty cases and the overflow behaviour of the fixed-point geometry:
 * vectors, rectangles, matrices, curves and morph interpolation. Scalars are 16.16 fixed point, so
 * kFixedOne is 65536, and angles are degrees in the same form. Each test feeds small hand-computed
 * inputs to free functions and shares no state with the others. Where a result comes through a
 * table or several roundings, the check allows a small tolerance instead of an exact match.
 */
#include <gtest/gtest.h>

#include "vimbo/core/fixed_curve.h"
#include "vimbo/core/fixed_matrix.h"
#include "vimbo/core/fixed_point.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/fixed_scalar.h"
#include "vimbo/core/fixed_trig.h"
#include "vimbo/core/morph_lerp.h"

namespace vimbo {
namespace {

TEST(FixedVector, LengthIsSymmetricAndNearExact) {
  EXPECT_NEAR(VectorLength({3, 4}), 5, 1);
  EXPECT_EQ(VectorLength({0, 0}), 0);
  int32_t expected = VectorLength({300, 400});
  // All signs and the swapped axes must give the very same value, not just a near one.
  for (FixedPoint v : {FixedPoint{-300, 400}, {300, -400}, {-300, -400}, {400, 300}, {-400, 300}, {400, -300}, {-400, -300}})
    EXPECT_EQ(VectorLength(v), expected);
  // A wrapped abs must not index outside the table.
  EXPECT_GE(VectorLength({INT32_MIN, 5}), INT32_MIN);
}

TEST(FixedVector, PolarAnglesAndScaling) {
  EXPECT_EQ(PolarPoint(1000, 90 * kFixedOne), (FixedPoint{0, 1000}));
  EXPECT_EQ(PolarPoint(1000, 0, {5, 6}), (FixedPoint{1005, 6}));
  EXPECT_NEAR(VectorAngle({10, 10}), 45 * kFixedOne, 2);
  // The difference of the two points is zero and has no direction; 90 degrees is the fixed answer,
  // the same as FixedAtan2(0, 0).
  EXPECT_EQ(VectorAngle({3, 4}, {3, 4}), 90 * kFixedOne);  // the zero vector
  FixedPoint v = SetVectorLength({300, 400}, 1000);
  EXPECT_NEAR(v.x, 600, 1);
  EXPECT_NEAR(v.y, 800, 1);
  EXPECT_EQ(SetVectorLength({0, 0}, 1000), (FixedPoint{0, 0}));
  // The fraction weighs the first point: 0 gives the second and kFixedOne the first. Lerp further
  // down runs the other way round.
  EXPECT_EQ(PointLerp({100, 100}, {0, 0}, 0), (FixedPoint{0, 0}));
  EXPECT_EQ(PointLerp({100, 100}, {0, 0}, kFixedOne), (FixedPoint{100, 100}));
  EXPECT_EQ(PointMidpoint({-3, 3}, {0, 0}), (FixedPoint{-2, 1}));  // toward minus infinity
  // The larger side plus half the smaller: 4 + 2 / 2 = 5.
  EXPECT_EQ(OctagonalLength({-4, 2}), 5);
  // Half of the larger axis distance, 9 / 2, with the fraction dropped.
  EXPECT_EQ(HalfMaxDistance({0, 0}, {-9, 4}), 4);
  // The limit is inclusive and holds for each axis by itself, so a diagonal of 2 and 2 still
  // passes.
  EXPECT_TRUE(PointsNear({0, 0}, {2, -2}, 2));
  EXPECT_FALSE(PointsNear({0, 0}, {3, 0}, 2));
}

TEST(FixedRectOps, EmptyAndDegenerate) {
  // The empty rectangle is a marker of its own: a union ignores it, and intersecting, insetting or
  // transforming it must leave it empty.
  FixedRect empty = RectEmpty();
  FixedRect a = RectFromCorners(10, 10, 0, 0);
  EXPECT_EQ(a, (FixedRect{0, 10, 0, 10}));
  EXPECT_EQ(RectUnion(empty, a), a);
  EXPECT_EQ(RectUnion(a, empty), a);
  EXPECT_TRUE(RectIsEmpty(RectIntersect(empty, a)));
  EXPECT_TRUE(RectIsEmpty(RectInset(empty, 3)));
  // Ten units wide less six from each side would turn the edges around, so the result is empty.
  EXPECT_TRUE(RectIsEmpty(RectInset(a, 6)));
  EXPECT_EQ(RectInset(a, -2), (FixedRect{-2, 12, -2, 12}));
  FixedRect b{10, 20, 0, 10};
  EXPECT_EQ(RectIntersect(a, b), (FixedRect{10, 10, 0, 10}));  // shared edge: degenerate, not empty
  EXPECT_TRUE(RectsOverlap(a, b));
  EXPECT_FALSE(RectsOverlap(empty, a));
  EXPECT_TRUE(RectIsEmpty(MatrixTransformRect(MatrixScale(2 * kFixedOne, kFixedOne), empty)));
  EXPECT_EQ(RectCorner(a, 0), (FixedPoint{0, 10}));
  EXPECT_EQ(RectCorner(a, 2), (FixedPoint{10, 0}));
  // The edges are given reversed (left 30, right 10) and come back sorted.
  plat::RECT windows{30, 40, 10, 5};
  EXPECT_EQ(RectFromRECT(windows), (FixedRect{10, 30, 5, 40}));
  // The flag picks which y edge becomes top: ymax (40) for false, ymin (5) for true.
  plat::RECT flipped = RectToRECT(RectFromRECT(windows), false);
  EXPECT_EQ(flipped.top, 40);
  EXPECT_EQ(RectToRECT(RectFromRECT(windows), true).top, 5);
  plat::RECT r = RectToRECT(empty, true);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

TEST(FixedMatrixOps, InvertEdgeCases) {
  EXPECT_EQ(MatrixInvert(MatrixIdentity()), MatrixIdentity());
  FixedMatrix half = MatrixInvert(MatrixScale(2 * kFixedOne, 2 * kFixedOne));
  EXPECT_EQ(half.a, kFixedOne / 2);
  EXPECT_EQ(half.d, kFixedOne / 2);
  // The determinant is zero, so there is no inverse; the identity comes back and the translation
  // is dropped too.
  FixedMatrix zero{0, 0, 0, 0, 50, 60};
  EXPECT_EQ(MatrixInvert(zero), MatrixIdentity());
  // Rotation with translation, at a small and at a large scale (the latter
  // takes the 32-bit shift of the determinant).
  for (Fixed scale : {kFixedOne / 3, kFixedOne, 4 * kFixedOne}) {
    Fixed c = FixedMul(scale, FixedCos(30 * kFixedOne)), s = FixedMul(scale, FixedSin(30 * kFixedOne));
    FixedMatrix m{c, s, -s, c, 1234, -567};
    // A matrix times its inverse should be the identity; 16 units of 1/65536 are allowed for
    // rounding.
    FixedMatrix product = MatrixConcat(m, MatrixInvert(m));
    EXPECT_TRUE(MatrixNearlyEqual(product, MatrixIdentity(), 16)) << scale << ": " << product.a << " " << product.b << " "
                                                                << product.c << " " << product.d << " " << product.tx;
  }
  // Entries of 8192.0 and more take the 32-bit shift of the determinant.
  Fixed c = FixedMul(12000 * kFixedOne, FixedCos(30 * kFixedOne)), s = FixedMul(12000 * kFixedOne, FixedSin(30 * kFixedOne));
  FixedMatrix large = MatrixInvert({c, s, -s, c, 0, 0});
  // 0.866 / 12000 * 65536 = 4.73, rounded to 5; for b it is 0.5 / 12000 * 65536 = 2.73, rounded
  // and negated.
  EXPECT_EQ(large.a, 5);  // cos 30 / 12000 in 16.16
  EXPECT_EQ(large.b, -3);
  FixedMatrix huge{INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, 0, 0};
  (void)MatrixInvert(huge);  // wraps, but defined
}

// A scale of 1/65536 would round a width of 1 down to nothing, so it is held at 1; a width of 0
// stays 0.
TEST(FixedMatrixOps, ScaleWidthNeverVanishes) {
  EXPECT_EQ(MatrixScaleWidth(MatrixScale(1, 1), 1), 1);
  EXPECT_EQ(MatrixScaleWidth(MatrixScale(1, 1), 0), 0);
  EXPECT_NEAR(MatrixScaleWidth(MatrixScale(2 * kFixedOne, 2 * kFixedOne), 100), 200, 1);
  EXPECT_TRUE(MatrixIsUpright(MatrixIdentity()));
  EXPECT_FALSE(MatrixIsUpright(MatrixScale(-kFixedOne, kFixedOne)));
}

TEST(FixedCurves, SplitAndTests) {
  CurveSegment c = CurveFromPoints({0, 0}, {100, 200}, {200, 0});
  CurveHalves h = CurveSplitHalf(c);
  // The middle of the curve is (p0 + 2 * control + p1) / 4: x is (0 + 200 + 200) / 4 and y is 400
  // / 4.
  EXPECT_EQ(h.first.anchor1, (FixedPoint{100, 100}));
  EXPECT_EQ(h.first.anchor1, h.second.anchor0);
  CurveHalves at = CurveSplitAt(c, kFixedOne / 2);
  EXPECT_EQ(at.first.anchor1, h.first.anchor1);
  EXPECT_TRUE(CurveIsBent(c));
  CurveSegment line = CurveFromLine({0, 0}, {10, 11});
  // The exact middle is (5, 5.5); the lost half must not make the line count as bent.
  EXPECT_EQ(line.control, (FixedPoint{5, 5}));
  EXPECT_EQ(CurveFlatness(line), 0);
  EXPECT_FALSE(CurveIsBent(line));
  // The bounds take in the control point: y reaches 200 although the curve itself peaks at 100.
  EXPECT_EQ(CurveBounds(c), (FixedRect{0, 200, 0, 200}));
  EXPECT_EQ(CurveBounds(line), (FixedRect{0, 10, 0, 11}));
  // The chord doubles from 200 to 400, so the control point's offset doubles with it.
  CurveSegment refit = CurveRefit(c, {0, 0}, {400, 0});
  EXPECT_EQ(refit.control, (FixedPoint{200, 400}));
  EXPECT_EQ(CurveReverse(c).anchor0, c.anchor1);
}

TEST(MorphLerp, HalvesRoundUpAndEndsAreExact) {
  EXPECT_EQ(Lerp(10, 20, 0x8000), 15);
  EXPECT_EQ(Lerp(10, 11, 0x8000), 11);
  EXPECT_EQ(Lerp(20, 10, 0x8000), 15);
  // b - a wraps to -1, and INT32_MIN - 1 wraps back to INT32_MAX, so the end is still exact.
  EXPECT_EQ(Lerp(INT32_MIN, INT32_MAX, kFixedOne), INT32_MAX - 0);  // b - a wraps
  EXPECT_EQ(PackedColorLerp(0x80FF0102u, 0x01020304u, 0), 0x80FF0102u);
  EXPECT_EQ(PackedColorLerp(0x80FF0102u, 0x01020304u, kFixedOne), 0x01020304u);
  // Each channel is blended by itself: 255 / 2 = 127.5 rounds up to 0x80.
  EXPECT_EQ(PackedColorLerp(0x00000000u, 0xFF0000FFu, 0x8000), 0x80000080u);
  EXPECT_EQ(RectLerp({0, 100, 0, 100}, {0, 200, 0, 300}, 0x8000), (FixedRect{0, 150, 0, 200}));
}

}  // namespace
}  // namespace vimbo
