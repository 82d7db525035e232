#pragma once
// Scalar 16.16 multiply and divide, rounded and saturated bit-exactly.

#include "vimbo/core/fixed_types.h"

namespace vimbo {

// (a*b) >> 16 plus bit 15 of the product (halves toward +inf); low 32 bits, no saturation.
Fixed FixedMul(Fixed a, Fixed b);
// The same with a shift of n bits, 1 <= n <= 32 (32 is used by the matrix inverse).
int32_t FixedMulShift(int32_t a, int32_t b, int n);
// a*65536/b rounded half away from zero, saturating to 0x7FFFFFFF / 0x80000000.
Fixed FixedDiv(Fixed a, Fixed b);
// a*2^n/b with FixedDiv's rounding and saturation, 0 <= n <= 31.
int32_t FixedDivBits(int32_t a, int32_t b, int n);

}  // namespace vimbo
