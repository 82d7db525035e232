#pragma once
// Scalar 16.16 multiply and divide, rounded and saturated bit-exactly.

#include "vimbo/core/fixed_types.h"

namespace vimbo {

// (a*b) >> n plus bit n - 1 of the product (halves toward +inf); low 32
// bits, no saturation; n limited to 1..32 (32 is used by the matrix inverse).
// Inline: every point of every shape is transformed through it.
inline int32_t FixedMulShift(int32_t a, int32_t b, int n) {
  if (n < 1) n = 1;
  if (n > 32) n = 32;
  int64_t product = static_cast<int64_t>(a) * b;
  int64_t result = (product >> n) + ((product >> (n - 1)) & 1);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(result)));
}
// FixedMulShift with a shift of 16.
inline Fixed FixedMul(Fixed a, Fixed b) { return FixedMulShift(a, b, 16); }
// a*65536/b rounded half away from zero, saturating to 0x7FFFFFFF / 0x80000000.
Fixed FixedDiv(Fixed a, Fixed b);
// a*2^n/b with FixedDiv's rounding and saturation, 0 <= n <= 31.
int32_t FixedDivBits(int32_t a, int32_t b, int n);

}  // namespace vimbo
