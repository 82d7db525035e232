#pragma once
// Table-driven sine, cosine and arctangent on Fixed degrees. Inputs and
// results always carry 16 fraction bits.

#include <cstdint>

#include "vimbo/core/fixed_types.h"

namespace vimbo {

Fixed FixedSin(Fixed angle);
Fixed FixedCos(Fixed angle);
// Arctangent of a Fixed ratio, Fixed degrees in [-90, 90].
Fixed FixedAtan(Fixed x);
// Angle of the vector (x, y), Fixed degrees in (-180, 180]; the zero vector gives 90.
Fixed FixedAtan2(int32_t y, int32_t x);

// The tables themselves (for checks against an independent computation).
// Sine: sin(k/4 degrees)*2^31 rounded, k = 0..361 (362 entries).
const uint32_t* FixedSinTable();
constexpr int kFixedSinTableSize = 362;
// Arctangent polynomial in 7.25: 11 nodes and 11 Newton coefficients.
const int32_t* FixedAtanNodes();
const int32_t* FixedAtanCoefficients();
constexpr int kFixedAtanTerms = 11;

}  // namespace vimbo
