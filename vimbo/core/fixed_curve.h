#pragma once
// Quadratic curve segments: construction, bounds, flatness, splitting, refit.

#include "vimbo/core/fixed_types.h"

namespace vimbo {

struct CurveHalves {
  CurveSegment first;
  CurveSegment second;
};

CurveSegment CurveFromPoints(FixedPoint p0, FixedPoint p1, FixedPoint p2);
CurveSegment CurveFromLine(FixedPoint p0, FixedPoint p2);
// Anchors swapped; control and isLine kept.
CurveSegment CurveReverse(const CurveSegment& s);
// Anchors' bounds, widened to the control point for curves.
FixedRect CurveBounds(const CurveSegment& s);
// 0 for a line; else the octagonal distance of the control from the chord's midpoint.
int32_t CurveFlatness(const CurveSegment& s);
CurveHalves CurveSplitHalf(const CurveSegment& s);
CurveHalves CurveSplitAt(const CurveSegment& s, Fixed t);
bool CurveIsBent(const CurveSegment& s);
// A curve from p to q whose control copies the longer control arm of s, scaled by the chord ratio.
CurveSegment CurveRefit(const CurveSegment& s, FixedPoint p, FixedPoint q);

}  // namespace vimbo
