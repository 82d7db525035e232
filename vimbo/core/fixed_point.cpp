/*
 * Does point arithmetic on 32-bit coordinates, with wrapping sums and 16.16 factors. Lengths come
 * in three forms: a table-based Euclidean one, a cheaper octagonal one and half of the larger axis
 * distance. Angles and polar points go through the fixed-point trigonometry.
 */
#include "vimbo/core/fixed_point.h"

#include <algorithm>
#include <cmath>

#include "vimbo/core/fixed_scalar.h"
#include "vimbo/core/fixed_trig.h"

namespace vimbo {
namespace {

struct LengthTable {
  int32_t values[kVectorLengthTableSize];
  LengthTable() {
    for (int k = 0; k <= 64; ++k) {
      long double v = std::sqrt(1.0L + (k / 64.0L) * (k / 64.0L)) * 1048576.0L;
      values[k] = static_cast<int32_t>(std::floor(v + 0.5L));
    }
    // A ratio of exactly 1.0 gives index 64, and the interpolation then still reads the entry
    // after it.
    values[65] = values[64];
  }
};

const LengthTable& Lengths() {
  static const LengthTable table;
  return table;
}

// The sum is taken in 64 bits so that it cannot overflow. The shift rounds down: -3 and 0 give -2.
int32_t Midpoint(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) + b) >> 1); }

}  // namespace

const int32_t* VectorLengthTable() { return Lengths().values; }

FixedPoint PointAdd(FixedPoint p, FixedPoint q) { return {WrapAdd(p.x, q.x), WrapAdd(p.y, q.y)}; }
FixedPoint PointSub(FixedPoint p, FixedPoint q) { return {WrapSub(p.x, q.x), WrapSub(p.y, q.y)}; }
FixedPoint PointMidpoint(FixedPoint p, FixedPoint q) { return {Midpoint(p.x, q.x), Midpoint(p.y, q.y)}; }
FixedPoint PointScale(FixedPoint p, Fixed f) { return {FixedMul(f, p.x), FixedMul(f, p.y)}; }

FixedPoint PointLerp(FixedPoint p, FixedPoint q, Fixed t) {
  return {WrapAdd(q.x, FixedMul(t, WrapSub(p.x, q.x))), WrapAdd(q.y, FixedMul(t, WrapSub(p.y, q.y)))};
}

// Tests each axis by itself, so the accepted area is a square and its border counts as near.
bool PointsNear(FixedPoint p, FixedPoint q, int32_t tolerance) {
  return std::llabs(static_cast<int64_t>(p.x) - q.x) <= tolerance && std::llabs(static_cast<int64_t>(p.y) - q.y) <= tolerance;
}

int32_t VectorLength(FixedPoint v) {
  int32_t ax = WrapAbs(v.x), ay = WrapAbs(v.y);
  int32_t big = std::max(ax, ay), small = std::min(ax, ay);
  if (big == 0) return 0;
  // Only a wrapped abs(INT32_MIN) can leave t outside [0, 1.0]; keep the index in the table.
  Fixed t = std::clamp(FixedDiv(small, big), 0, kFixedOne);
  // The top bits of the ratio pick the entry and the low 10 bits weight it against the next. The
  // final shift by 14 takes 20 + 10 fraction bits down to 16. For (300, 400) the ratio is 0.75,
  // the index 48 and the factor 1.25, so the length is 500.
  int i = t >> 10, w = t & 0x3FF;
  const int32_t* table = Lengths().values;
  int64_t s = ((1024 - w) * static_cast<int64_t>(table[i]) + w * static_cast<int64_t>(table[i + 1])) >> 14;
  return FixedMul(big, static_cast<int32_t>(s));
}

int32_t PointDistance(FixedPoint p, FixedPoint q) { return VectorLength(PointSub(p, q)); }

// Exact along the axes and too long elsewhere, by at most about 12 percent: (100, 50) gives 125
// instead of 111.8.
int32_t OctagonalLength(FixedPoint v) {
  int32_t ax = WrapAbs(v.x), ay = WrapAbs(v.y);
  return WrapSub(WrapAdd(ax, ay), std::min(ax, ay) >> 1);
}

int32_t HalfMaxDistance(FixedPoint p, FixedPoint q) {
  int32_t dx = WrapAbs(WrapSub(p.x, q.x)), dy = WrapAbs(WrapSub(p.y, q.y));
  return std::max(dx, dy) >> 1;
}

Fixed VectorAngle(FixedPoint p) { return FixedAtan2(p.y, p.x); }
Fixed VectorAngle(FixedPoint p, FixedPoint origin) { return FixedAtan2(WrapSub(p.y, origin.y), WrapSub(p.x, origin.x)); }

FixedPoint PolarPoint(int32_t radius, Fixed angle) { return {FixedMul(radius, FixedCos(angle)), FixedMul(radius, FixedSin(angle))}; }
FixedPoint PolarPoint(int32_t radius, Fixed angle, FixedPoint origin) { return PointAdd(PolarPoint(radius, angle), origin); }

FixedPoint SetVectorLength(FixedPoint v, int32_t length) {
  int32_t current = VectorLength(v);
  // Guards the division below against a zero length.
  if (current <= 0) return v;
  Fixed f = FixedDiv(length, current);
  return {FixedMul(v.x, f), FixedMul(v.y, f)};
}

}  // namespace vimbo
