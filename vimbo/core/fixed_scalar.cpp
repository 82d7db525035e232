/*
 * Divides the magnitudes in 64 bits and puts the sign back last, so halves round away from zero
 * for both signs.
 */
#include "vimbo/core/fixed_scalar.h"

namespace vimbo {

Fixed FixedDiv(Fixed a, Fixed b) { return FixedDivBits(a, b, 16); }

int32_t FixedDivBits(int32_t a, int32_t b, int n) {
  if (n < 0) n = 0;
  if (n > 31) n = 31;
  bool negative = (a < 0) != (b < 0);
  if (b == 0) return a >= 0 ? INT32_MAX : INT32_MIN;
  uint32_t ua = a == INT32_MIN ? 0x7FFFFFFFu : static_cast<uint32_t>(a < 0 ? -a : a);
  uint32_t ub = b == INT32_MIN ? 0x7FFFFFFFu : static_cast<uint32_t>(b < 0 ? -b : b);
  int32_t saturated = negative ? INT32_MIN : INT32_MAX;
  if (ua / ub >= (uint64_t{1} << (31 - n))) return saturated;
  uint64_t numerator = static_cast<uint64_t>(ua) << n;
  uint64_t q = numerator / ub;
  uint64_t remainder = numerator % ub;
  // 3 / 2 with n = 0 leaves q 1 and remainder 1; 2 * 1 >= 2 lifts q to 2.
  if (2 * remainder >= ub) ++q;
  if (q > 0x7FFFFFFFu) return saturated;
  int32_t result = static_cast<int32_t>(q);
  return negative ? -result : result;
}

}  // namespace vimbo
