#pragma once
// Point and vector operations on integer coordinates of any unit.

#include "vimbo/core/fixed_types.h"

namespace vimbo {

FixedPoint PointAdd(FixedPoint p, FixedPoint q);
FixedPoint PointSub(FixedPoint p, FixedPoint q);
// ((p + q) >> 1) per component, rounding toward minus infinity.
FixedPoint PointMidpoint(FixedPoint p, FixedPoint q);
FixedPoint PointScale(FixedPoint p, Fixed f);
// q + t*(p - q): t = 0 gives q, t = 1.0 gives p.
FixedPoint PointLerp(FixedPoint p, FixedPoint q, Fixed t);
bool PointsNear(FixedPoint p, FixedPoint q, int32_t tolerance);
// Euclidean length by a 66-entry table, about one unit exact.
int32_t VectorLength(FixedPoint v);
int32_t PointDistance(FixedPoint p, FixedPoint q);
// ax + ay - min(ax, ay)/2.
int32_t OctagonalLength(FixedPoint v);
// max(|dx|, |dy|) >> 1.
int32_t HalfMaxDistance(FixedPoint p, FixedPoint q);
Fixed VectorAngle(FixedPoint p);
Fixed VectorAngle(FixedPoint p, FixedPoint origin);
FixedPoint PolarPoint(int32_t radius, Fixed angle);
FixedPoint PolarPoint(int32_t radius, Fixed angle, FixedPoint origin);
// Scales v to length `length`; a zero vector stays as it is.
FixedPoint SetVectorLength(FixedPoint v, int32_t length);

// round(sqrt(1 + (k/64)^2) * 2^20) for k = 0..64, the 66th repeating the 65th.
const int32_t* VectorLengthTable();
constexpr int kVectorLengthTableSize = 66;

}  // namespace vimbo
