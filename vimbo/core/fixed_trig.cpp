#include "vimbo/core/fixed_trig.h"

#include <cmath>

#include "vimbo/core/fixed_scalar.h"

namespace vimbo {
namespace {

constexpr Fixed kDeg90 = 90 * kFixedOne;
constexpr Fixed kDeg180 = 180 * kFixedOne;
constexpr Fixed kDeg270 = 270 * kFixedOne;
constexpr int64_t kDeg360 = int64_t{360} * kFixedOne;

// sin(k/4 degrees)*2^31 for k = 0..361. The core reads entry k+1 with k up to
// 360 (at a zero fraction), so the table has 362 entries; entry 361 follows
// the same formula. Built once from long double, which rounds every entry exactly.
struct SinTable {
  uint32_t values[kFixedSinTableSize];
  SinTable() {
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int k = 0; k < kFixedSinTableSize; ++k) {
      long double v = std::sin(pi * k / 720.0L) * 2147483648.0L;
      values[k] = static_cast<uint32_t>(std::floor(v + 0.5L));
    }
  }
};

const SinTable& Sines() {
  static const SinTable table;
  return table;
}

// Nodes 0, 0.0001, 0.0005, 0.001, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 1 as stored in 7.25.
constexpr int32_t kAtanNodes[kFixedAtanTerms] = {0,       3355,     16777,    33554,    335544,  3355443,
                                                 10066329, 16777216, 23488102, 30198988, 33554432};
// Newton coefficients of atan in degrees times 2^25. The divided differences are
// taken at the stored 7.25 nodes above (not at the decimal values they stand
// for), in 60-digit arithmetic; tests/vimbo/fixed_reference.py recomputes them.
constexpr int32_t kAtanCoefficients[kFixedAtanTerms] = {0,          1922527331, -384493,    -640841711,
                                                        4459923,    381431951,  -104782333, -174283892,
                                                        172293327,  -51674200,  -30085099};

// Sine of g in [0, 90] degrees by linear interpolation between quarter degrees.
Fixed SinCore(Fixed g) {
  const uint32_t* t = Sines().values;
  int k = g >> 14;
  if (k < 0) k = 0;
  if (k > 360) k = 360;
  int32_t f = g - (k << 14);
  int32_t diff = static_cast<int32_t>(t[k + 1] - t[k]);
  uint32_t value = t[k] + static_cast<uint32_t>(FixedMulShift(diff, f, 14));
  return static_cast<Fixed>((value + (1u << 14)) >> 15);
}

Fixed ReduceAngle(Fixed angle) {
  int64_t a = angle % kDeg360;
  if (a < 0) a += kDeg360;
  return static_cast<Fixed>(a);
}

Fixed AtanPolynomial(Fixed e) {
  int32_t x25 = e << 9;
  int32_t d = kAtanCoefficients[10];
  for (int i = 9; i >= 0; --i) d = WrapAdd(FixedMulShift(d, WrapSub(x25, kAtanNodes[i]), 25), kAtanCoefficients[i]);
  return (d + (1 << 8)) >> 9;
}

}  // namespace

const uint32_t* FixedSinTable() { return Sines().values; }
const int32_t* FixedAtanNodes() { return kAtanNodes; }
const int32_t* FixedAtanCoefficients() { return kAtanCoefficients; }

Fixed FixedSin(Fixed angle) {
  Fixed a = ReduceAngle(angle);
  bool negative = a >= kDeg180;
  Fixed g = negative ? a - kDeg180 : a;
  if (g > kDeg90) g = kDeg180 - g;
  Fixed r = SinCore(g);
  return negative ? -r : r;
}

Fixed FixedCos(Fixed angle) {
  Fixed a = ReduceAngle(angle);
  if (a < kDeg90) return SinCore(kDeg90 - a);
  if (a < kDeg270) {
    Fixed g = a - kDeg90;
    if (g > kDeg90) g = kDeg180 - g;
    return -SinCore(g);
  }
  return SinCore(a - kDeg270);
}

Fixed FixedAtan(Fixed x) {
  Fixed e = x == INT32_MIN ? INT32_MAX : (x < 0 ? -x : x);
  Fixed r = e <= kFixedOne ? AtanPolynomial(e) : kDeg90 - AtanPolynomial(FixedDivBits(kFixedOne, e, 16));
  return x < 0 ? -r : r;
}

Fixed FixedAtan2(int32_t y, int32_t x) {
  if (x == 0) return y < 0 ? -kDeg90 : kDeg90;
  Fixed r = FixedAtan(FixedDivBits(y, x, 16));
  if (x < 0) r = y >= 0 ? r + kDeg180 : r - kDeg180;
  return r;
}

}  // namespace vimbo
