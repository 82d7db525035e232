/*
 * Builds, measures and divides quadratic segments given by two anchors and a control point. A line
 * is stored in the same form with its control at the midpoint, so splitting needs no special case,
 * while the measuring calls use isLine to skip the control.
 */
#include "vimbo/core/fixed_curve.h"

#include <algorithm>

#include "vimbo/core/fixed_point.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/fixed_scalar.h"

namespace vimbo {

CurveSegment CurveFromPoints(FixedPoint p0, FixedPoint p1, FixedPoint p2) { return {p0, p1, p2, 0}; }
CurveSegment CurveFromLine(FixedPoint p0, FixedPoint p2) { return {p0, PointMidpoint(p0, p2), p2, 1}; }
CurveSegment CurveReverse(const CurveSegment& s) { return {s.anchor1, s.control, s.anchor0, s.isLine}; }

// The control polygon encloses the curve, so the box can be larger than needed: anchors (0,0) and
// (10,0) with control (5,10) give a top of 10, though the curve peaks at 5.
FixedRect CurveBounds(const CurveSegment& s) {
  FixedRect r = RectFromPoint(s.anchor0);
  r = RectAddPoint(r, s.anchor1);
  if (!s.isLine) r = RectAddPoint(r, s.control);
  return r;
}

int32_t CurveFlatness(const CurveSegment& s) {
  if (s.isLine) return 0;
  FixedPoint m = PointMidpoint(s.anchor0, s.anchor1);
  int32_t dx = WrapAbs(WrapSub(m.x, s.control.x)), dy = WrapAbs(WrapSub(m.y, s.control.y));
  return WrapSub(WrapAdd(dx, dy), std::min(dx, dy) >> 1);
}

CurveHalves CurveSplitHalf(const CurveSegment& s) {
  FixedPoint m01 = PointMidpoint(s.control, s.anchor0);
  FixedPoint m12 = PointMidpoint(s.anchor1, s.control);
  FixedPoint m = PointMidpoint(m12, m01);
  return {{s.anchor0, m01, m, s.isLine}, {m, m12, s.anchor1, s.isLine}};
}

// PointLerp runs from its second argument to its first, hence the later point is passed first.
// Both halves share m, which leaves no gap.
CurveHalves CurveSplitAt(const CurveSegment& s, Fixed t) {
  FixedPoint l01 = PointLerp(s.control, s.anchor0, t);
  FixedPoint l12 = PointLerp(s.anchor1, s.control, t);
  FixedPoint m = PointLerp(l12, l01, t);
  return {{s.anchor0, l01, m, s.isLine}, {m, l12, s.anchor1, s.isLine}};
}

// With the control 40 above the chord's midpoint, h is 20, so a level chord of 60 counts as bent
// (30 < 40) and one of 100 does not (50).
bool CurveIsBent(const CurveSegment& s) {
  if (s.isLine) return false;
  int32_t h = HalfMaxDistance(s.control, PointMidpoint(s.anchor0, s.anchor1));
  return h > 6 && HalfMaxDistance(s.anchor0, s.anchor1) < 2 * static_cast<int64_t>(h);
}

CurveSegment CurveRefit(const CurveSegment& s, FixedPoint p, FixedPoint q) {
  FixedPoint u = PointSub(s.control, s.anchor0);
  FixedPoint v = PointSub(s.control, s.anchor1);
  int32_t oldChord = PointDistance(s.anchor0, s.anchor1);
  Fixed r = oldChord == 0 ? kFixedOne : FixedDiv(PointDistance(p, q), oldChord);
  // The arm is scaled but not turned.
  FixedPoint control = OctagonalLength(u) > OctagonalLength(v) ? PointAdd(p, PointScale(u, r)) : PointAdd(q, PointScale(v, r));
  return {p, control, q, 0};
}

}  // namespace vimbo
